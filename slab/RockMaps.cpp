// The per-piece maps (rigid, sticky, release) and the per-sample cracks map, read from an image
// file or sampled from a shading network. Light values flag a piece; dark values mark a crack.
#include "slab/Rock.h"

#include <maya/MFloatMatrix.h>
#include <maya/MFloatPoint.h>
#include <maya/MImage.h>
#include <maya/MRenderUtil.h>

#include <algorithm>
#include <cstdio>

// Averages the first three bytes of each pixel into one grey from 0 to 1, stored row after row as
// pixelIndex counts them. Bytes 255, 255, 0 give 510 / 765, about 0.67. On failure `grey` is left
// as it was, but the sizes may already have been written.
bool Rock::readMapImage(const MString& file, std::vector<float>& grey, unsigned& width, unsigned& height)
{
    MImage image;
    if (!image.readFromFile(file, MImage::kByte) || !image.getSize(width, height) || !image.pixels())
        return false;
    const unsigned char* px = image.pixels();
    grey.resize(static_cast<size_t>(width) * height);
    // Pixels are four bytes apart; the fourth byte takes no part in the grey.
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = static_cast<float>(px[4 * i] + px[4 * i + 1] + px[4 * i + 2]) / 765.0f;
    image.release();
    return true;
}

// The pixel under (u, v), or -1 outside the image. A sample on the far border of the domain
// (u = uMax or v = vMax) belongs to the last column or row, not to the next row or past the end.
int Rock::pixelIndex(double u, double v, unsigned width, unsigned height) const
{
    const double fu = (u - uMin) / uRange, fv = (v - vMin) / vRange;
    // Written as a negated test so that a NaN, such as 0 / 0 from an empty range, is also turned
    // away before the casts below.
    if (!(fu >= 0.0 && fu <= 1.0 && fv >= 0.0 && fv <= 1.0) || width == 0 || height == 0)
        return -1;
    // In a 4 by 4 image, fu = 0.5 and fv = 1 give column 2 and row 4, pulled back to 3, so index
    // 14.
    const unsigned column = std::min(static_cast<unsigned>(fu * width), width - 1);
    const unsigned row = std::min(static_cast<unsigned>(fv * height), height - 1);
    return static_cast<int>(row * width + column);
}

// Takes u and v already scaled to 0..1 and points in world space, one of each per sample. True
// promises at least one colour per sample, so callers index `colours` without checking its length.
bool Rock::sampleMap(const MString& node, const MFloatArray& us, const MFloatArray& vs,
                     const MFloatPointArray& points, MFloatVectorArray& colours)
{
    MFloatMatrix camera;
    MFloatVectorArray transparencies;
    // The sampling call takes non-const pointers, so it is given copies of the caller's arrays.
    MFloatArray u(us), v(vs);
    MFloatPointArray pts(points), refs(points);
    const MStatus st =
        MRenderUtil::sampleShadingNetwork(node + ".outColor", static_cast<int>(us.length()), false, false, camera,
                                          &pts, &u, &v, nullptr, &refs, nullptr, nullptr, nullptr, colours,
                                          transparencies);
    return st && colours.length() >= us.length();
}

namespace {

MFloatPoint floatPoint(const MPoint& p)
{
    return MFloatPoint(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

} // namespace

// Collects the live pieces, then sets flags by the map's option: 1 flags them all, 3 reads an
// image, 2 samples a network. The branches only ever write 1, so a flag returns to 0 only through
// `clearFirst`.
void Rock::readPieceMap(MapSource& map, MIntArray& flags, const char* fileMessage, const char* mapMessage,
                        bool clearFirst, bool disableOnFailure)
{
    // Clearing comes before the option is looked at, so an option that matches no branch, or a map
    // that fails to read, leaves every flag at 0.
    if (clearFirst)
        for (unsigned i = 0; i < flags.length(); ++i)
            flags[i] = 0;
    std::vector<int> live;
    // Pieces count from 1, and the second bound keeps the later writes inside `flags`.
    for (int i = 1; i <= pieceCount && i < static_cast<int>(flags.length()); ++i)
        if (rockMesh->piece(i).live())
            live.push_back(i);
    if (map.option == 1) {
        for (int i : live)
            flags[static_cast<unsigned>(i)] = 1;
        return;
    }
    if (map.option == 3) {
        std::vector<float> grey;
        unsigned w = 0, h = 0;
        if (!readMapImage(map.file, grey, w, h)) {
            std::printf("%s%s\n", fileMessage, map.file.asChar());
            // Option 0 matches no branch, so a failed map is not tried or reported again while the
            // option stays 0.
            if (disableOnFailure)
                map.option = 0;
            return;
        }
        for (int i : live) {
            const MVector& c = pieceCentres[static_cast<unsigned>(i)];
            const int index = pixelIndex(c.x, c.y, w, h);
            if (index < 0) {
                std::printf("out of bounds \n");
                continue;
            }
            // The limit itself does not flag: a uniform grey of 128 (0.502) does, 127 (0.498) does
            // not.
            if (grey[static_cast<size_t>(index)] > 0.5f)
                flags[static_cast<unsigned>(i)] = 1;
        }
        return;
    }
    // Option 4 samples the network too, but only for maps that are switched off on failure.
    if (map.option == 2 || (map.option == 4 && disableOnFailure)) {
        MFloatArray us, vs;
        MFloatPointArray points;
        for (int i : live) {
            const MVector& c = pieceCentres[static_cast<unsigned>(i)];
            // The network gets u and v scaled to 0..1, while the surface below is evaluated at the
            // raw parameters. With uMin 2 and uRange 4, a centre at 3 is sampled at 0.25.
            us.append(static_cast<float>((c.x - uMin) / uRange));
            vs.append(static_cast<float>((c.y - vMin) / vRange));
            MPoint wp;
            sourceFn.getPointAtParam(c.x, c.y, wp, MSpace::kWorld);
            points.append(floatPoint(wp));
        }
        MFloatVectorArray colours;
        if (!sampleMap(map.node, us, vs, points, colours)) {
            std::printf("%s", mapMessage);
            if (disableOnFailure)
                map.option = 0;
            return;
        }
        // Colour k belongs to live[k], because the samples were appended in that order.
        for (size_t k = 0; k < live.size(); ++k) {
            const MFloatVector& col = colours[static_cast<unsigned>(k)];
            if ((col.x + col.y + col.z) / 3.0f > 0.5f)
                flags[static_cast<unsigned>(live[k])] = 1;
        }
    }
}

// Flags from earlier calls stay set, and a failure keeps the option, so the next call tries the
// map again.
void Rock::readRigidMap()
{
    readPieceMap(rigidMap, rigidFlags, "ERROR: Can't open Rigid File: ", "Error sampling Rigid Map \n", false, false);
}

void Rock::readStickyMap()
{
    readPieceMap(stickyMap, stickyFlags, "ERROR: Can't open Sticky File: ", "Error sampling Sticky Map \n", true,
                 true);
}

void Rock::readReleaseMap()
{
    readPieceMap(releaseMap, releaseFlags, "ERROR: Can't open Release File: ", "Error sampling Release Map \n",
                 true, true);
}

// Sets bits in each live piece's crackBits, where bit j stands for outline sample j. Bits are
// never cleared here, so marks already present remain, and a failed read changes neither bits nor
// option.
void Rock::readCracksMap()
{
    std::vector<int> live;
    // Pieces without crackBits are left out here because the loops below dereference it unchecked.
    for (int i = 1; i <= pieceCount; ++i)
        if (rockMesh->piece(i).live() && rockMesh->piece(i).crackBits)
            live.push_back(i);
    if (cracksMap.option == 1) {
        for (int i : live) {
            BitArray& bits = *rockMesh->piece(i).crackBits;
            for (std::uint32_t j = 0; j < bits.bitCount(); ++j)
                bits.set(j, true);
        }
        return;
    }
    if (cracksMap.option == 3) {
        std::vector<float> grey;
        unsigned w = 0, h = 0;
        if (!readMapImage(cracksMap.file, grey, w, h)) {
            std::printf("ERROR: Can't open Cracks File: %s\n", cracksMap.file.asChar());
            return;
        }
        for (int i : live) {
            RockPiece& p = rockMesh->piece(i);
            for (std::uint32_t j = 0; j < p.crackBits->bitCount(); ++j) {
                const int index = pixelIndex(p.outlineU[j], p.outlineV[j], w, h);
                if (index < 0) {
                    std::printf("out of bounds \n");
                    continue;
                }
                // Opposite sense to the piece maps: dark marks, and a grey of exactly 0.5 does
                // not.
                if (grey[static_cast<size_t>(index)] < 0.5f)
                    p.crackBits->set(j, true);
            }
        }
        return;
    }
    if (cracksMap.option == 2) {
        MFloatArray us, vs;
        MFloatPointArray points;
        for (int i : live) {
            RockPiece& p = rockMesh->piece(i);
            for (std::uint32_t j = 0; j < p.crackBits->bitCount(); ++j) {
                us.append(static_cast<float>((p.outlineU[j] - uMin) / uRange));
                vs.append(static_cast<float>((p.outlineV[j] - vMin) / vRange));
                MPoint wp;
                sourceFn.getPointAtParam(p.outlineU[j], p.outlineV[j], wp, MSpace::kWorld);
                points.append(floatPoint(wp));
            }
        }
        MFloatVectorArray colours;
        if (!sampleMap(cracksMap.node, us, vs, points, colours)) {
            std::printf("Error sampling cracks Map \n");
            return;
        }
        // k runs on across pieces: if the first has 3 bits, it uses colours 0 to 2 and the next
        // starts at 3. This loop must therefore visit pieces and bits exactly as the gathering
        // loop did.
        unsigned k = 0;
        for (int i : live) {
            RockPiece& p = rockMesh->piece(i);
            for (std::uint32_t j = 0; j < p.crackBits->bitCount(); ++j, ++k) {
                const MFloatVector& col = colours[k];
                if ((col.x + col.y + col.z) / 3.0f < 0.5f)
                    p.crackBits->set(j, true);
            }
        }
    }
}
