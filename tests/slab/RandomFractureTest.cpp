// Random fracture images, seeded: whatever the image, every piece is meshed or left out on its
// own, each cap covers exactly the area of its outline, the host takes every frame's mesh and no
// mesher makes a point that is not a number, and a rewound play repeats the first.
#include "SlabRig.h"

#include <maya/MFnMesh.h>

#include <cmath>
#include <functional>
#include <random>
#include <sstream>
#include <unistd.h>

using namespace slabtest;

namespace {

// Sanitizer builds run the same properties over fewer images.
#if defined(__SANITIZE_ADDRESS__)
const unsigned kImages = 12;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
const unsigned kImages = 12;
#else
const unsigned kImages = 200;
#endif
#else
const unsigned kImages = 200;
#endif

const int kWidth = 40, kHeight = 32;

// Blobs of every size: coarse random values, smoothly interpolated, with a fine random grain so
// that outlines get thin necks, lone cells and diagonal contacts.
std::vector<int> randomImage(unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int step = 2 + static_cast<int>(seed % 5);
    const int cw = kWidth / step + 2, ch = kHeight / step + 2;
    std::vector<double> coarse(static_cast<size_t>(cw * ch));
    for (double& c : coarse)
        c = unit(gen);
    const double grain = 0.15 + 0.35 * unit(gen);
    std::vector<int> grey(static_cast<size_t>(kWidth * kHeight));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double fx = static_cast<double>(x) / step, fy = static_cast<double>(y) / step;
            const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
            const double tx = fx - ix, ty = fy - iy;
            auto at = [&](int i, int j) { return coarse[static_cast<size_t>(j * cw + i)]; };
            const double v = (at(ix, iy) * (1 - tx) + at(ix + 1, iy) * tx) * (1 - ty) +
                             (at(ix, iy + 1) * (1 - tx) + at(ix + 1, iy + 1) * tx) * ty;
            const double mixed = (1 - grain) * v + grain * unit(gen);
            grey[static_cast<size_t>(y * kWidth + x)] = mixed > 0.5 ? 255 : 0;
        }
    return grey;
}

std::string imageFile(unsigned seed)
{
    const std::vector<int> grey = randomImage(seed);
    return writeGreyImage("random_" + std::to_string(getpid()), kWidth, kHeight, [&](unsigned x, unsigned y) {
        return grey[y * kWidth + x];
    });
}

// A slab over a random fracture image with its deform target at rest; the target can then be
// lifted at its (10, 10) corner, which lifts the plate by height · uv.
struct Build {
    Rig rig;
    std::string printed;
    Build(const std::string& file, short meshType)
    {
        Rock& r = *rig.rock;
        r.fractureOption = 2;
        r.fractureFile = MString(file.c_str());
        r.meshType = meshType;
        r.thickness = 0.5;
        r.relaxUpper = r.relaxLower = 2;
        r.debrisFlag = true;
        r.tensile = 1.0;
        r.debrisDamping = 1.0;
        r.debrisInheritedMot = 1.0;
        r.secDebrisSnapAmt = 1;
        r.secDebrisWidth = 0.1;
        r.secDebrisLength = 0.2;
        r.secDebrisDamping = 1.0;
        randomDebris(r);
        rewind();
    }
    // What the node does at the start frame: the rebuild takes the node's time as the previous.
    void rewind()
    {
        rig.rock->previousTime = MTime(1.0, MTime::uiUnit());
        printed = captured([&] { rig.rock->reset(); });
    }
    void lift(double height)
    {
        rig.moveDeform([=](const MPoint& q) { return q.x == 10.0 && q.y == 10.0 ? MVector(0, 0, height) : MVector(); });
    }
    // One frame as the node runs it: the deform target's transform moves along X, the step,
    // the outputs published, the frame shifted.
    void frame(double t, const std::function<void()>& publish = [] {})
    {
        Rock& r = *rig.rock;
        MTransformationMatrix move;
        move.setTranslation(MVector(0.5 * t, 0.0, 0.0), MSpace::kTransform);
        r.transform = move;
        r.currentTime = MTime(t, MTime::uiUnit());
        r.step();
        publish();
        r.shiftFrame(r.currentTime);
    }
};

bool finite(const MPoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The frame's output mesh is taken by the host, holds only numbers, and the per-face records
// describe it; while any piece is live it is not empty.
void expectMeshSet(Build& b, const std::string& what)
{
    RockMesh& m = *b.rig.mesh;
    int live = 0;
    for (int i = 1; i <= m.pieceCount; ++i)
        live += m.piece(i).live() || m.piece(i).released;
    for (int k = 0; k < m.numPoints; ++k)
        if (!finite(m.points[static_cast<unsigned>(k)])) {
            ADD_FAILURE() << what << ": point " << k << " is not a number";
            break;
        }
    MObject mesh = m.createOutput();
    const int faces = mesh.isNull() ? -1 : MFnMesh(mesh).numPolygons();
    EXPECT_EQ(faces, m.numPolygons) << what << ": the host refused the mesh";
    EXPECT_EQ(static_cast<int>(m.faceIds().length()), faces) << what;
    EXPECT_EQ(static_cast<int>(m.restPoints().length()), m.numPoints) << what;
    if (live > 0) {
        EXPECT_GT(faces, 0) << what << ": " << live << " pieces and an empty mesh";
    }
}

} // namespace

TEST(SlabRandomFracture, EveryPieceIsMeshedOverItsOutline)
{
    for (unsigned seed = 1; seed <= kImages; ++seed) {
        const std::string file = imageFile(seed);
        for (short meshType : {short(0), short(1), short(2)}) {
            std::ostringstream what;
            what << "seed " << seed << ", mesh type " << meshType;
            Build b(file, meshType);
            Rock& r = *b.rig.rock;
            ASSERT_GT(r.pieceCount, 2) << what.str();
            for (int i = 1; i < r.pieceCount; ++i) {
                const RockPiece& p = b.rig.piece(i);
                // A piece with cells is meshed, or left out with a message saying why.
                if (!p.live()) {
                    if (r.pieceCellCounts[static_cast<unsigned>(i)] > 0 &&
                        b.printed.find("piece " + std::to_string(i) + " ") == std::string::npos)
                        ADD_FAILURE() << what.str() << ", piece " << i << " is left out without a word";
                    continue;
                }
                if (meshType == 2)
                    continue;
                const double cap = capArea(r, p), outline = outlineArea(r, p);
                if (std::fabs(cap - outline) > 1e-6)
                    ADD_FAILURE() << what.str() << ", piece " << i << ": the cap covers " << cap
                                  << " cells, the outline " << outline;
            }
            b.frame(1.0);
            expectMeshSet(b, what.str() + ", start frame");
            b.lift(2.0 + seed % 3);
            b.frame(2.0);
            expectMeshSet(b, what.str() + ", lifted");
        }
    }
}

TEST(SlabRandomFracture, ARewoundPlayRepeatsTheFirst)
{
    // Lifted before the start, some pieces are released at the start frame, more on later frames.
    int releasing = 0;
    for (unsigned seed = 1; seed <= kImages; seed += 4) {
        const short meshType = static_cast<short>((seed / 4) % 3);
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", mesh type " << meshType);
        Build b(imageFile(seed), meshType);
        b.lift(2.0);
        b.rewind();
        struct Frame {
            std::vector<double> debris, mesh;
        };
        auto play = [&] {
            std::vector<Frame> frames;
            for (int f = 1; f <= 3; ++f) {
                Frame fr;
                b.frame(f, [&] {
                    const DebrisData& d = b.rig.rock->debris;
                    for (unsigned k = 0; k < d.velocities.length(); ++k)
                        for (const MVector& v : {d.velocities[k], d.positions[k], d.angularVelocities[k]})
                            fr.debris.insert(fr.debris.end(), {v.x, v.y, v.z});
                    for (int k = 0; k < b.rig.mesh->numPoints; ++k) {
                        const MPoint& q = b.rig.mesh->points[static_cast<unsigned>(k)];
                        fr.mesh.insert(fr.mesh.end(), {q.x, q.y, q.z});
                    }
                });
                frames.push_back(fr);
                b.lift(0.5);
            }
            return frames;
        };
        const std::vector<Frame> first = play();
        b.lift(-1.5); // back to the lift the first play started from
        b.rewind();
        const std::vector<Frame> again = play();
        for (size_t f = 0; f < first.size(); ++f) {
            EXPECT_EQ(first[f].debris, again[f].debris) << "frame " << f + 1;
            EXPECT_EQ(first[f].mesh, again[f].mesh) << "frame " << f + 1;
        }
        releasing += !(first[0].debris.empty() && first[1].debris.empty() && first[2].debris.empty());
    }
    EXPECT_GT(releasing, 0) << "some plays release debris";
}
