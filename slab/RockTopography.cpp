// Relief on the slab pieces: four layers (upper caps, lower caps, fracture walls, border walls),
// each with a Before and an After value per point, blended into a height per point that the
// RockMesh adds along the normal when it places the pieces.
#include "slab/Rock.h"

#include <maya/MFloatMatrix.h>
#include <maya/MFloatPoint.h>
#include <maya/MImage.h>
#include <maya/MRenderUtil.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

const int kUpperBit = 1, kLowerBit = 2, kInnerBit = 4, kOuterBit = 8;

float topoValue(double grey, double gamma, double threshold)
{
    if (gamma != 1.0 && grey > 0.0)
        grey = std::pow(grey, 1.0 / gamma);
    return static_cast<float>(grey - threshold);
}

} // namespace

void Rock::resetTopography()
{
    for (int i = 1; i <= pieceCount; ++i) {
        RockPiece& p = rockMesh->piece(i);
        if (!p.live())
            continue;
        p.topoMask.setLength(p.pointCount);
        for (unsigned k = 0; k < p.pointCount; ++k)
            p.topoMask[k] = 0;
        unsigned corner = 0;
        for (unsigned f = 0; f < p.polygonCount; ++f) {
            const int bit = 1 << p.faceTypes[f];
            for (int c = 0; c < p.polygonCounts[f]; ++c, ++corner)
                p.topoMask[static_cast<unsigned>(p.polygonConnects[corner])] |= bit;
        }
        for (unsigned k = 0; k < p.pointCount; ++k) {
            int& m = p.topoMask[k];
            if ((m & kOuterBit) && (m & kInnerBit))
                m &= 11;
            if (m & (kUpperBit | kLowerBit))
                m &= 3;
        }
    }
}

void Rock::readTopoFile(short& option, const MString& file, const MString& mapNode, double gamma, double threshold,
                        bool before, bool upper)
{
    if (option == 3) {
        MImage image;
        unsigned W = 0, H = 0;
        if (!image.readFromFile(file, MImage::kByte) || !image.getSize(W, H) || !image.pixels()) {
            std::printf("ERROR: Can't open Topo File: %s\n", file.asChar());
            option = 0;
            return;
        }
        const unsigned char* px = image.pixels();
        const unsigned long long bytes = 4ull * W * H;
        for (int i = 1; i <= pieceCount; ++i) {
            RockPiece& p = rockMesh->piece(i);
            if (!p.live())
                continue;
            MFloatArray& values = before ? p.topoBefore : p.topoAfter;
            for (unsigned j = 0; j < static_cast<unsigned>(p.upperCount); ++j) {
                const double column = std::trunc((p.uArray[j] - uMin) / cellSizeU / vertexCountU * W);
                const double row = std::trunc((p.vArray[j] - vMin) / cellSizeV / vertexCountV * H);
                const double o = 4.0 * (row * W + column);
                const unsigned index = upper ? j : j + static_cast<unsigned>(p.upperCount);
                if (!(o >= 0.0) || o >= static_cast<double>(bytes)) {
                    std::printf("out of bounds \n");
                    values[index] = 0.0f;
                    continue;
                }
                const size_t b = static_cast<size_t>(o);
                values[index] = topoValue((px[b] + px[b + 1] + px[b + 2]) / 765.0, gamma, threshold);
            }
        }
        return;
    }
    if (option != 1 && option != 2)
        return;
    const auto caps = [](const RockPiece& p, unsigned& first, unsigned& last) {
        first = 0;
        last = static_cast<unsigned>(p.upperCount);
    };
    const auto onSource = [this](const RockPiece& p, unsigned j) {
        MPoint wp;
        sourceFn.getPointAtParam(p.uArray[j], p.vArray[j], wp, MSpace::kWorld);
        return wp;
    };
    const auto store = [&](RockPiece& p, unsigned j, float value) {
        (before ? p.topoBefore : p.topoAfter)[upper ? j : j + static_cast<unsigned>(p.upperCount)] = value;
    };
    if (!sampleTopoPoints(mapNode, gamma, threshold, caps, onSource, store))
        option = 0;
}

// Samples the map once over the chosen points of every live piece, in piece and point order,
// and stores each sample's value; says so and stores nothing when the map cannot be sampled.
template <typename Range, typename Position, typename Store>
bool Rock::sampleTopoPoints(const MString& mapNode, double gamma, double threshold, Range range, Position position,
                            Store store)
{
    MFloatArray us, vs;
    MFloatPointArray points;
    unsigned first = 0, last = 0;
    for (int i = 1; i <= pieceCount; ++i) {
        RockPiece& p = rockMesh->piece(i);
        if (!p.live())
            continue;
        range(p, first, last);
        for (unsigned n = first; n < last; ++n) {
            us.append(p.uArray[n]);
            vs.append(p.vArray[n]);
            const MPoint q = position(p, n);
            points.append(MFloatPoint(static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z)));
        }
    }
    if (us.length() == 0)
        return true;
    MFloatVectorArray colours;
    if (!sampleMap(mapNode, us, vs, points, colours)) {
        std::printf("Error sampling Topo Map \n");
        return false;
    }
    unsigned s = 0;
    for (int i = 1; i <= pieceCount; ++i) {
        RockPiece& p = rockMesh->piece(i);
        if (!p.live())
            continue;
        range(p, first, last);
        for (unsigned n = first; n < last; ++n, ++s) {
            const MFloatVector& c = colours[s];
            store(p, n, topoValue((c.x + c.y + c.z) / 3.0, gamma, threshold));
        }
    }
    return true;
}

void Rock::readTopoMap(short& option, const MString& mapNode, double gamma, double threshold, bool before,
                       bool inner)
{
    if (option != 1 && option != 2)
        return;
    const int bit = inner ? kInnerBit : kOuterBit;
    const auto sides = [](const RockPiece& p, unsigned& first, unsigned& last) {
        first = static_cast<unsigned>(p.capPointCount);
        last = p.pointCount;
    };
    const auto atRest = [](const RockPiece& p, unsigned n) { return p.points[n]; };
    const auto store = [&](RockPiece& p, unsigned n, float value) {
        if (p.topoMask[n] & bit)
            (before ? p.topoBefore : p.topoAfter)[n] = value;
    };
    if (!sampleTopoPoints(mapNode, gamma, threshold, sides, atRest, store))
        option = 0;
}

void Rock::applyTopoRamp(int bit, TopoLayer& layer)
{
    addTopoRamp(bit, layer, true, true);
}

void Rock::addTopoRamp(int bit, TopoLayer& layer, bool toBefore, bool toAfter)
{
    if (!layer.rampSampleFlag)
        return;
    std::vector<float> profile;
    bool haveProfile = false;
    for (int i = 1; i <= pieceCount && !haveProfile; ++i) {
        RockPiece& p = rockMesh->piece(i);
        if (!p.live() || p.pointCount == static_cast<unsigned>(p.capPointCount))
            continue;
        for (int k = 0; k < p.columnSegments - 1; ++k) {
            const double depth = p.surfaceCoords[static_cast<unsigned>(p.capPointCount + k)].z;
            profile.push_back(static_cast<float>(layer.ramp.evaluateRamp(static_cast<float>(depth)) * layer.rampScale));
        }
        haveProfile = true;
    }
    if (!haveProfile)
        return;
    // Border walls are recognised by their outline vertex lying on the edge of the surface's own
    // parameter domain.
    const float lowU = static_cast<float>(uMin), highU = static_cast<float>(uMax);
    const float lowV = static_cast<float>(vMin), highV = static_cast<float>(vMax);
    for (int i = 1; i <= pieceCount; ++i) {
        RockPiece& p = rockMesh->piece(i);
        if (!p.live() || p.pointCount == static_cast<unsigned>(p.capPointCount))
            continue;
        unsigned b = static_cast<unsigned>(p.capPointCount);
        for (unsigned j = 0; j < p.outlineVertexPoints.length(); ++j) {
            const float u = p.outlineU[j], v = p.outlineV[j];
            const bool onBorder = ((layer.borderFlags & 1) && u >= highU) || ((layer.borderFlags & 2) && u <= lowU) ||
                                  ((layer.borderFlags & 4) && v >= highV) || ((layer.borderFlags & 8) && v <= lowV);
            for (int k = 0; k < p.columnSegments - 1 && b < p.pointCount; ++k, ++b) {
                const bool add = bit == kOuterBit ? (p.topoMask[b] & kOuterBit) && onBorder
                                                  : (p.topoMask[b] & kInnerBit) != 0;
                if (!add || static_cast<size_t>(k) >= profile.size())
                    continue;
                if (toBefore)
                    p.topoBefore[b] += profile[static_cast<size_t>(k)];
                if (toAfter)
                    p.topoAfter[b] += profile[static_cast<size_t>(k)];
            }
        }
    }
}

ZqModel* Rock::topoControl(const TopoLayer& layer) const
{
    static const int slot[4] = {0, 1, 3, 2}; // deform, pressure, cracks, secondary
    if (layer.blendControl < 0 || layer.blendControl > 3)
        return targetSurfaces[0];
    return targetSurfaces[slot[layer.blendControl]];
}

template <typename Rule>
void Rock::applyTopoHeights(short layerIndex, TopoLayer& layer, bool needsControl, Rule rule)
{
    static const int bits[4] = {kUpperBit, kLowerBit, kInnerBit, kOuterBit};
    const int bit = bits[layerIndex];
    ZqModel* control = needsControl ? topoControl(layer) : nullptr;
    for (int i = 1; i <= pieceCount; ++i) {
        RockPiece& p = rockMesh->piece(i);
        if (!p.live())
            continue;
        unsigned first = 0, last = p.pointCount;
        if (layerIndex == 0)
            last = static_cast<unsigned>(p.upperCount);
        else if (layerIndex == 1) {
            first = static_cast<unsigned>(p.upperCount);
            last = static_cast<unsigned>(p.capPointCount);
        } else
            first = static_cast<unsigned>(p.capPointCount);
        for (unsigned n = first; n < last; ++n) {
            if (!(p.topoMask[n] & bit))
                continue;
            const double B = p.topoBefore[n] * layer.beforeScale + layer.beforeOffset;
            const double A = p.topoAfter[n] * layer.afterScale + layer.afterOffset;
            double l = 0.0;
            if (control) {
                const double u = p.uArray[n], v = p.vArray[n];
                l = control->pointAtParam(u, v, 0.0, MSpace::kObject)
                        .distanceTo(sourceSurface->pointAtParam(u, v, 0.0, MSpace::kObject));
            }
            p.topoHeight[n] = rule(B, A, l);
        }
    }
}

void Rock::applyTopoSingle(bool before, short layerIndex, TopoLayer& layer)
{
    applyTopoHeights(layerIndex, layer, false, [before](double B, double A, double) { return before ? B : A; });
}

void Rock::applyTopoControlledAdd(short layerIndex, TopoLayer& layer)
{
    applyTopoHeights(layerIndex, layer, true, [](double B, double A, double l) { return B + A * l; });
}

void Rock::applyTopoControlledSwap(short layerIndex, TopoLayer& layer)
{
    applyTopoHeights(layerIndex, layer, true,
                     [](double B, double A, double l) { return l < 1.0 ? (1.0 - l) * B + A * l * l : A * l * l; });
}

void Rock::updateLayerHeights(short layerIndex, TopoLayer& layer, bool side)
{
    static const char* const names[4] = {"Upper", "Lower", "Inner", "Outer"};
    if ((layer.blendMode == 3 || layer.blendMode == 4) && !topoControl(layer)) {
        warn(std::string("Topo ") + names[layerIndex] + ": the blend control surface is not connected, topography off");
        layer.blendMode = 0;
    }
    switch (layer.blendMode) {
    case 0:
        if (side && layer.rampSampleFlag)
            applyTopoSingle(true, layerIndex, layer);
        break;
    case 1:
        if (layer.beforeOption != 0)
            applyTopoSingle(true, layerIndex, layer);
        else
            layer.blendMode = 0;
        break;
    case 2:
        if (layer.afterOption != 0)
            applyTopoSingle(false, layerIndex, layer);
        else
            layer.blendMode = 0;
        break;
    case 3:
        applyTopoControlledAdd(layerIndex, layer);
        break;
    case 4:
        applyTopoControlledSwap(layerIndex, layer);
        break;
    default:
        layer.blendMode = 0;
        break;
    }
}

void Rock::updateTopography()
{
    for (bool upper : {true, false}) {
        TopoLayer& layer = upper ? topoUpper : topoLower;
        if (layer.beforeOption == 2)
            readTopoFile(layer.beforeOption, layer.beforeFile, layer.beforeMap, layer.beforeGamma,
                         layer.beforeThreshold, true, upper);
        if (layer.afterOption == 2)
            readTopoFile(layer.afterOption, layer.afterFile, layer.afterMap, layer.afterGamma, layer.afterThreshold,
                         false, upper);
    }
    for (bool inner : {true, false}) {
        TopoLayer& layer = inner ? topoInner : topoOuter;
        if (layer.blendMode == 0)
            continue;
        // The ramp profile goes onto the values just read again, and only onto those: values
        // that were not re-read already carry it from the build.
        const bool rereadBefore = layer.beforeOption == 2, rereadAfter = layer.afterOption == 2;
        if (rereadBefore)
            readTopoMap(layer.beforeOption, layer.beforeMap, layer.beforeGamma, layer.beforeThreshold, true, inner);
        if (rereadAfter)
            readTopoMap(layer.afterOption, layer.afterMap, layer.afterGamma, layer.afterThreshold, false, inner);
        if (rereadBefore || rereadAfter)
            addTopoRamp(inner ? kInnerBit : kOuterBit, layer, rereadBefore && layer.beforeOption == 2,
                        rereadAfter && layer.afterOption == 2);
    }
    updateLayerHeights(0, topoUpper, false);
    updateLayerHeights(1, topoLower, false);
    updateLayerHeights(2, topoInner, true);
    updateLayerHeights(3, topoOuter, true);
}
