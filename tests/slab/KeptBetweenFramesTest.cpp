// What slab pieces keep from frame to frame (the springs and rest shape of Soft Quads, the
// source's frame at each piece's centre) must follow every input it was measured from: each
// case below changes one input between two frames and compares the step, bit for bit, with a
// twin slab whose pieces measure everything afresh.
#include "SlabRig.h"

#include "foundation/SameBits.h"

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

using namespace slabtest;

namespace {

// A curved control surface: the rest lengths depend on the normal offset and the thickness,
// which they would not on a plane.
MObject bentSurface(double lift = 0.0, const MDoubleArray& knotsU = openKnots(5, 3))
{
    return surfaceData(5, 5, 3, 3, knotsU, openKnots(5, 3), [lift](int i, int j) {
        return MPoint(2.5 * i, 2.5 * j, 0.4 * (i - 2) * (i - 2) + 0.25 * j * j + lift * std::sin(0.9 * i + 0.5 * j));
    });
}

// Nine 2 x 2 box pieces (Soft Quads with relaxed caps unless told), built and stepped once on
// a stretched target; cracks open where the cracks target stands more than 1 away from the
// source.
struct SoftRig : Rig {
    MObject cracksData = bentSurface();
    std::unique_ptr<Surface> cracks = model(cracksData);
    double time = 1.0;
    explicit SoftRig(short meshType = 2) : Rig([] { return bentSurface(); })
    {
        Rock& r = *rock;
        r.cellCountU = r.cellCountV = 6;
        r.boxSizeU = r.boxSizeV = 2;
        r.meshType = meshType;
        r.normalOffset = 0.1;
        r.thickness = 0.5;
        r.relaxUpper = 3;
        r.relaxLower = 2;
        r.cracksFlag = true;
        r.cracksMap.option = 1;
        r.crackThreshold = 1.0;
        r.crackUpperAmount = 0.02;
        r.crackLowerAmount = 0.01;
        r.targetSurfaces[3] = cracks.get();
        r.previousTime = MTime(1.0, MTime::uiUnit());
        r.reset();
        next();
    }
    // The next frame, on a target stretched a little further.
    void next()
    {
        time += 1.0;
        moveDeform([](const MPoint& q) { return MVector(0.03 * q.x, 0.0, 0.02 * q.y); });
        rock->currentTime = MTime(time, MTime::uiUnit());
        rock->step();
        rock->shiftFrame(rock->currentTime);
    }
    void crackGap(double z)
    {
        moveSurface(cracksData, [z](const MPoint&) { return MVector(0.0, 0.0, z); });
    }
    void forgetWhatPiecesKeep()
    {
        for (int i = 1; i <= mesh->pieceCount; ++i) {
            piece(i).softRest.kept = false;
            piece(i).sourceFrame.kept = false;
        }
    }
};

void expectSamePoint(const MPoint& a, const MPoint& b, const std::string& what)
{
    EXPECT_TRUE(bitsOf(a.x) == bitsOf(b.x) && bitsOf(a.y) == bitsOf(b.y) && bitsOf(a.z) == bitsOf(b.z))
        << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") against (" << b.x << ", " << b.y << ", " << b.z
        << ")";
}

// The springs, their rest lengths, the placed points and the output mesh of two slabs agree
// bit for bit.
void expectSameStep(SoftRig& kept, SoftRig& fresh)
{
    ASSERT_EQ(kept.mesh->pieceCount, fresh.mesh->pieceCount);
    for (int i = 1; i <= kept.mesh->pieceCount; ++i) {
        const RockPiece& a = kept.piece(i);
        const RockPiece& b = fresh.piece(i);
        ASSERT_EQ(a.springStarts.length(), b.springStarts.length()) << "piece " << i;
        ASSERT_EQ(a.springLengths.length(), b.springLengths.length()) << "piece " << i;
        for (unsigned s = 0; s < a.springStarts.length(); ++s) {
            EXPECT_EQ(a.springStarts[s], b.springStarts[s]) << "piece " << i << " spring " << s;
            EXPECT_EQ(a.springEnds[s], b.springEnds[s]) << "piece " << i << " spring " << s;
            EXPECT_EQ(bitsOf(a.springLengths[s]), bitsOf(b.springLengths[s]))
                << "piece " << i << " spring " << s << ": " << a.springLengths[s] << " against " << b.springLengths[s];
        }
        ASSERT_EQ(a.currentPoints.length(), b.currentPoints.length()) << "piece " << i;
        for (unsigned k = 0; k < a.currentPoints.length(); ++k)
            expectSamePoint(a.currentPoints[k], b.currentPoints[k],
                            "piece " + std::to_string(i) + " point " + std::to_string(k));
    }
    ASSERT_EQ(kept.mesh->points.length(), fresh.mesh->points.length());
    for (unsigned k = 0; k < kept.mesh->points.length(); ++k)
        expectSamePoint(kept.mesh->points[k], fresh.mesh->points[k], "output point " + std::to_string(k));
}

// Moves every upper point of piece 1 to where its neighbour along the cap stands: the cap
// takes other UVs, as an opening crack gives it, without a change of topology.
void shiftUpperUVs(SoftRig& rig)
{
    RockPiece& p = rig.piece(1);
    for (unsigned k = 0; k < static_cast<unsigned>(p.upperCount); ++k)
        p.uArray[k] += 0.01f * static_cast<float>(k % 3);
}

struct Case {
    const char* what;
    std::function<void(SoftRig&)> change;
};

// Changes of the source surface, which every piece reads its rest shape from.
std::vector<Case> sourceChanges()
{
    return {
        {"nothing changes", [](SoftRig&) {}},
        {"source CVs moved in place",
         [](SoftRig& rig) {
             Rig::moveSurface(rig.sourceData, [](const MPoint& q) { return MVector(0.0, 0.0, 0.05 * q.x * q.y); });
         }},
        {"source bound to another knot vector",
         [](SoftRig& rig) {
             rig.sourceData = bentSurface(0.0, knots({0, 0, 0, 0.5, 2, 2, 2}));
             rig.source->object = rig.sourceData;
             rig.source->nurbsSurfaceFn.setObject(rig.sourceData);
         }},
        {"another source model of another shape",
         [](SoftRig& rig) {
             rig.sourceData = bentSurface(0.3);
             rig.source = model(rig.sourceData);
             rig.rock->sourceSurface = rig.source.get();
         }},
    };
}

void expectChangesFollowed(const std::vector<Case>& cases, short meshType)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoftRig kept(meshType), fresh(meshType);
        c.change(kept);
        c.change(fresh);
        fresh.forgetWhatPiecesKeep();
        kept.next();
        fresh.next();
        expectSameStep(kept, fresh);
    }
}

} // namespace

TEST(SlabKeptFrames, SoftSpringsFollowEveryInputTheyWereMeasuredFrom)
{
    std::vector<Case> cases = sourceChanges();
    const Case own[] = {
        {"normal offset", [](SoftRig& rig) { rig.rock->normalOffset = 0.3; }},
        {"thickness", [](SoftRig& rig) { rig.rock->thickness = 0.8; }},
        {"upper cap UVs of one piece", shiftUpperUVs},
        {"lower cap UV of one point",
         [](SoftRig& rig) {
             RockPiece& p = rig.piece(5);
             p.vArray[static_cast<unsigned>(p.upperCount) + 2] += 0.02f;
         }},
        {"corners of an upper face turned",
         [](SoftRig& rig) {
             RockPiece& p = rig.piece(2);
             const int first = p.polygonConnects[0];
             const unsigned count = static_cast<unsigned>(p.polygonCounts[0]);
             for (unsigned c = 0; c + 1 < count; ++c)
                 p.polygonConnects[c] = p.polygonConnects[c + 1];
             p.polygonConnects[count - 1] = first;
         }},
        {"an upper quad cut to a triangle",
         [](SoftRig& rig) {
             RockPiece& p = rig.piece(3);
             const unsigned last = static_cast<unsigned>(p.upperFaceCount - 1);
             ASSERT_EQ(p.polygonCounts[last], 4);
             p.polygonCounts[last] = 3;
         }},
        {"fewer upper faces", [](SoftRig& rig) { rig.piece(4).upperFaceCount -= 1; }},
        {"cracks open a little wider",
         [](SoftRig& rig) {
             rig.crackGap(1.5);
             rig.next();
             rig.crackGap(0.4);
         }},
    };
    cases.insert(cases.end(), std::begin(own), std::end(own));
    expectChangesFollowed(cases, 2);
}

TEST(SlabKeptFrames, RigidPiecesFollowTheSourceAndTheirCentre)
{
    std::vector<Case> cases = sourceChanges();
    cases.push_back({"centre of one piece", [](SoftRig& rig) { rig.piece(4).centreUV.x += 0.05; }});
    for (short meshType : {short(0), short(1)}) {
        SCOPED_TRACE(meshType == 0 ? "Simple" : "Hard Quads");
        expectChangesFollowed(cases, meshType);
    }
}

TEST(SlabKeptFrames, SoftRestLengthsAreTheDistancesOnTheSource)
{
    // What the springs keep is what the rest shape measures: after a source change, a crack
    // opening and a new offset, every rest length is the distance of its two points placed on
    // the source as it stands now.
    SoftRig rig;
    rig.crackGap(1.6);
    rig.next();
    Rig::moveSurface(rig.sourceData, [](const MPoint& q) { return MVector(0.0, 0.0, 0.02 * q.x); });
    rig.rock->normalOffset = 0.2;
    rig.crackGap(0.3);
    rig.next();
    Rock& r = *rig.rock;
    int live = 0;
    bool anyOpen = false;
    for (int i = 1; i <= rig.mesh->pieceCount; ++i) {
        const RockPiece& p = rig.piece(i);
        if (!p.live())
            continue;
        ++live;
        // Four quads per cap: 12 edges and 8 diagonals per cap.
        ASSERT_EQ(p.springStarts.length(), 2u * (12 + 8)) << "piece " << i;
        auto rest = [&](int k) {
            const unsigned uk = static_cast<unsigned>(k);
            const MPoint P = rig.source->pointAtParam(p.uArray[uk], p.vArray[uk], 0.0, MSpace::kObject);
            const MVector N = rig.source->normalAt(p.uArray[uk], p.vArray[uk], MSpace::kObject);
            return k < p.upperCount ? P + N * r.normalOffset : P - N * r.thickness + N * r.normalOffset;
        };
        for (unsigned s = 0; s < p.springStarts.length(); ++s)
            EXPECT_EQ(bitsOf(p.springLengths[s]), bitsOf(rest(p.springStarts[s]).distanceTo(rest(p.springEnds[s]))))
                << "piece " << i << " spring " << s;
        for (unsigned j = 0; p.crackOpenBits && j < p.crackOpenBits->bitCount(); ++j)
            anyOpen = anyOpen || p.crackOpenBits->test(j);
    }
    EXPECT_EQ(live, 9);
    EXPECT_TRUE(anyOpen) << "cracks opened and moved cap UVs";
}

namespace {

// Nine bevelled 2 x 2 box pieces with shared vertices: upper, lower and side points all carry
// keys, and neighbours weld along their common walls.
struct WeldRig : Rig {
    WeldRig()
    {
        Rock& r = *rock;
        r.cellCountU = r.cellCountV = 6;
        r.boxSizeU = r.boxSizeV = 2;
        r.thickness = 0.5;
        r.bevelSegments = 1;
        r.bevelOffset = 0.1;
        r.edgeSegments = 1;
        r.useSharedVertices = true;
        r.reset();
    }
    void assemble() { mesh->assembleSharedOutput(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f); }
};

template <typename Array>
void expectSameArray(const Array& a, const Array& b, const char* what)
{
    ASSERT_EQ(a.length(), b.length()) << what;
    for (unsigned k = 0; k < a.length(); ++k)
        EXPECT_EQ(a[k], b[k]) << what << " " << k;
}

// Two shared layouts agree in every output array, bit for bit.
void expectSameLayout(RockMesh& a, RockMesh& b)
{
    EXPECT_EQ(a.numPoints, b.numPoints);
    EXPECT_EQ(a.numPolygons, b.numPolygons);
    ASSERT_EQ(a.points.length(), b.points.length());
    const MPointArray restA = a.restPoints(), restB = b.restPoints();
    ASSERT_EQ(restA.length(), restB.length());
    for (unsigned k = 0; k < a.points.length(); ++k) {
        expectSamePoint(a.points[k], b.points[k], "output point " + std::to_string(k));
        expectSamePoint(restA[k], restB[k], "rest point " + std::to_string(k));
    }
    expectSameArray(a.polygonCounts, b.polygonCounts, "polygon count");
    expectSameArray(a.polygonConnects, b.polygonConnects, "polygon connect");
    expectSameArray(a.uvIds, b.uvIds, "UV id");
    expectSameArray(a.faceCapFlags(), b.faceCapFlags(), "cap flag");
}

} // namespace

TEST(SlabKeptFrames, WeldedPointsFollowTheKeysThePiecesAndTheirCounts)
{
    // Each change is made between two layouts of one slab, and before the first layout of its
    // twin, which therefore welds from nothing kept.
    struct WeldCase {
        const char* what;
        std::function<void(WeldRig&)> change;
    };
    const WeldCase cases[] = {
        {"nothing changes", [](WeldRig&) {}},
        {"an outline point unshared, upper and lower",
         [](WeldRig& rig) {
             RockPiece& p = rig.piece(5);
             const unsigned upper = static_cast<unsigned>(p.outlineVertexPoints[1]);
             p.sharedKeys[upper] = -1;
             p.sharedKeys[upper + static_cast<unsigned>(p.upperCount)] = -1;
         }},
        {"a side point unshared", [](WeldRig& rig) { rig.piece(2).sharedKeys[rig.piece(2).pointCount - 1] = -1; }},
        {"a key taken from another point",
         [](WeldRig& rig) {
             RockPiece& p = rig.piece(4);
             p.sharedKeys[static_cast<unsigned>(p.outlineVertexPoints[0])] =
                 p.sharedKeys[static_cast<unsigned>(p.outlineVertexPoints[2])];
         }},
        {"keys shorter than the points",
         [](WeldRig& rig) { rig.piece(6).sharedKeys.setLength(rig.piece(6).pointCount - 3); }},
        {"lower points counted as side points", [](WeldRig& rig) { rig.piece(8).capPointCount -= 2; }},
        {"upper points counted as lower points", [](WeldRig& rig) { rig.piece(8).upperCount -= 2; }},
        {"a piece released, laid out once more and left out", [](WeldRig& rig) { rig.piece(5).released = true; }},
        {"a piece removed", [](WeldRig& rig) { rig.piece(3).removed = true; }},
        {"the last piece removed",
         [](WeldRig& rig) {
             int last = rig.mesh->pieceCount;
             while (!rig.piece(last).live())
                 --last;
             rig.piece(last).removed = true;
         }},
    };
    for (const WeldCase& c : cases) {
        SCOPED_TRACE(c.what);
        WeldRig kept, fresh;
        kept.assemble();
        const MIntArray before = kept.mesh->polygonConnects;
        c.change(kept);
        c.change(fresh);
        kept.assemble();
        fresh.assemble();
        expectSameLayout(*kept.mesh, *fresh.mesh);
        kept.assemble();
        fresh.assemble();
        expectSameLayout(*kept.mesh, *fresh.mesh);
        bool same = before.length() == kept.mesh->polygonConnects.length();
        for (unsigned k = 0; same && k < before.length(); ++k)
            same = before[k] == kept.mesh->polygonConnects[k];
        EXPECT_EQ(same, std::string(c.what) == "nothing changes") << "the change lays the points out otherwise";
    }
}
