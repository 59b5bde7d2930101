// The sweep mesh keeps its assembled polygons while the segments hold, and its output mesh shares
// the last mesh it built while the polygons and UV assignment stay: whatever changes between two
// frames, the result must be the one a fresh assembly or build from the same input gives, and a
// mesh handed out earlier must not change.
#include "SweepFixtures.h"
#include "sweep/SweepMesh.h"

#include <maya/MDataHandle.h>
#include <maya/MFloatArray.h>
#include <maya/MFnMesh.h>
#include <maya/MIntArray.h>
#include <maya/MPointArray.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using namespace sweeptest;

namespace {

// A strip of three quads over eight points, with one UV per point and a ninth UV unused. The
// lists are written here rather than by assemble(), so the mesh is told.
void fillStrip(SweepMesh& mesh)
{
    // The fill below appends, and the tests call it again on a mesh already filled, so what is
    // there must go first.
    mesh.clear();
    mesh.facesChanged();
    // Step i adds points 2i and 2i + 1, the lower and upper end of one rung, so the four steps
    // give the eight points the quads index.
    for (int i = 0; i < 4; ++i) {
        mesh.points.append(MPoint(i, 0.0, 0.0));
        mesh.points.append(MPoint(i, 1.0, 0.25 * i));
    }
    mesh.vertexCount = 8;
    mesh.polygonCount = 3;
    for (int f = 0; f < 3; ++f) {
        mesh.polygonCounts.append(4);
        // Quad f starts at point 2f and runs round its two rungs: f = 1 gives a = 2 and the
        // corners 2, 4, 5, 3. The UV ids repeat the same numbers, as point k has UV k.
        const int a = 2 * f;
        for (int v : {a, a + 2, a + 3, a + 1})
            mesh.polygonConnects.append(v);
        mesh.uvCounts.append(4);
        for (int v : {a, a + 2, a + 3, a + 1})
            mesh.uvIds.append(v);
    }
    // Ids 0 to 7 are taken by the corners above. UV 8 belongs to no corner, which lets a change
    // touch a value that no polygon uses.
    for (int k = 0; k < 9; ++k) {
        mesh.uValues.append(0.1f * k);
        mesh.vValues.append(0.05f * k);
    }
}

// Plain == would take 0.0 and -0.0 for equal and a NaN as different from itself. Comparing the
// bytes tells the two zeros apart and lets a NaN match the same NaN. Floats passed in widen to
// double exactly, so the test holds for UVs too.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Everything a reader of the mesh can see, compared bit for bit.
void expectSameMesh(const MObject& made, const MObject& fresh, const std::string& what)
{
    SCOPED_TRACE(what);
    MFnMesh a(made), b(fresh);
    // The counts are asserted because the loops below index both meshes by the length of one. A
    // failed assert leaves this helper but not the test that called it.
    ASSERT_EQ(a.numVertices(), b.numVertices());
    ASSERT_EQ(a.numPolygons(), b.numPolygons());
    ASSERT_EQ(a.numEdges(), b.numEdges());
    MPointArray pa, pb;
    a.getPoints(pa);
    b.getPoints(pb);
    for (unsigned i = 0; i < pa.length(); ++i)
        EXPECT_TRUE(sameBits(pa[i].x, pb[i].x) && sameBits(pa[i].y, pb[i].y) && sameBits(pa[i].z, pb[i].z))
            << "point " << i;
    // Corners are compared by position, so a polygon that starts at another corner counts as
    // different even if it has the same outline.
    for (int f = 0; f < a.numPolygons(); ++f) {
        MIntArray va, vb;
        a.getPolygonVertices(f, va);
        b.getPolygonVertices(f, vb);
        ASSERT_EQ(va.length(), vb.length()) << "polygon " << f;
        for (unsigned c = 0; c < va.length(); ++c)
            EXPECT_EQ(va[c], vb[c]) << "polygon " << f << " corner " << c;
    }
    // Edge numbers and directions are compared as well, because a reader may refer to an edge by
    // its index. The same polygons with edges numbered otherwise would fail here.
    for (int e = 0; e < a.numEdges(); ++e) {
        int ea[2], eb[2];
        a.getEdgeVertices(e, ea);
        b.getEdgeVertices(e, eb);
        EXPECT_TRUE(ea[0] == eb[0] && ea[1] == eb[1]) << "edge " << e;
    }
    MFloatArray ua, va, ub, vb;
    a.getUVs(ua, va);
    b.getUVs(ub, vb);
    ASSERT_EQ(ua.length(), ub.length());
    ASSERT_EQ(va.length(), vb.length());
    for (unsigned k = 0; k < ua.length(); ++k)
        EXPECT_TRUE(sameBits(ua[k], ub[k]) && sameBits(va[k], vb[k])) << "uv " << k;
    // The counts have one entry per polygon and the ids one per corner that has a UV, run together
    // in one list. The two lengths can therefore differ and are checked apart.
    MIntArray ca, ia, cb, ib;
    a.getAssignedUVs(ca, ia);
    b.getAssignedUVs(cb, ib);
    ASSERT_EQ(ca.length(), cb.length());
    ASSERT_EQ(ia.length(), ib.length());
    for (unsigned f = 0; f < ca.length(); ++f)
        EXPECT_EQ(ca[f], cb[f]) << "uv count " << f;
    for (unsigned k = 0; k < ia.length(); ++k)
        EXPECT_EQ(ia[k], ib[k]) << "uv id " << k;
}

// One edit of a filled strip. It is applied to a mesh that has already built once and to one that
// has not, so it must depend on nothing but the mesh it is given.
struct Change {
    const char* what;
    std::function<void(SweepMesh&)> apply;
};

} // namespace

// For each change one mesh is built, changed and built again, while another is filled, changed and
// built for the first time. Status and output must agree, so an input the fresh mesh refuses must
// be refused by the kept one too.
TEST(KeptSweepMesh, EachOutputIsWhatAFreshBuildGives)
{
    // Changes that write the polygon or UV-assignment lists say so, as a caller writing them must.
    const Change changes[] = {
        {"nothing", [](SweepMesh&) {}},
        {"points moved", [](SweepMesh& m) { m.points[5] = MPoint(2.5, 1.5, -0.75); }},
        {"UV values moved", [](SweepMesh& m) { m.uValues[3] = 0.9f; m.vValues[6] = -0.5f; }},
        {"only the last U moved", [](SweepMesh& m) { m.uValues[8] = 0.25f; }},
        {"only the first V moved", [](SweepMesh& m) { m.vValues[0] = 0.5f; }},
        {"only the sign of a zero U changed", [](SweepMesh& m) { m.uValues[0] = -0.0f; }},
        {"a corner moved to another point",
         [](SweepMesh& m) {
             // Entries 4 to 7 belong to the second quad, 2, 4, 5, 3. Entry 5 is its second corner,
             // which goes from point 4 to point 7 while the list lengths stay the same.
             m.polygonConnects[5] = 7;
             m.facesChanged();
         }},
        {"a polygon dropped",
         [](SweepMesh& m) {
             // The count and the four lists shrink together: two quads of four corners leave 8
             // connects and 8 UV ids.
             m.polygonCount = 2;
             m.polygonCounts.setLength(2);
             m.polygonConnects.setLength(8);
             m.uvCounts.setLength(2);
             m.uvIds.setLength(8);
             m.facesChanged();
         }},
        {"a polygon dropped, unsaid",
         [](SweepMesh& m) {
             // The same cut without facesChanged(). The count and the shorter lists are then the
             // one sign the kept mesh has that its polygons differ.
             m.polygonCount = 2;
             m.polygonCounts.setLength(2);
             m.polygonConnects.setLength(8);
             m.uvCounts.setLength(2);
             m.uvIds.setLength(8);
         }},
        {"a point added", [](SweepMesh& m) { m.points.append(MPoint(9, 9, 9)); m.vertexCount = 9; }},
        {"a point appended but not counted", [](SweepMesh& m) { m.points.append(MPoint(9, 9, 9)); }},
        {"a polygon count that disagrees with the lists", [](SweepMesh& m) { m.polygonCount = 2; }},
        {"a UV count that disagrees with the ids",
         [](SweepMesh& m) {
             // The counts become 4, 0, 4 and add up to 8, while the list still holds 12 ids.
             m.uvCounts[1] = 0;
             m.facesChanged();
         }},
        {"another UV on a corner",
         [](SweepMesh& m) {
             // The third corner of the first quad goes from UV 3 to UV 8, which no corner used
             // before. The numbers of ids and UVs do not change.
             m.uvIds[2] = 8;
             m.facesChanged();
         }},
        {"a polygon without UVs",
         [](SweepMesh& m) {
             // Here the ids follow the count: entries 4 to 7, the middle quad's, are left out, so
             // the 8 that remain match the counts 4, 0, 4.
             m.uvCounts[1] = 0;
             MIntArray ids;
             for (unsigned k = 0; k < m.uvIds.length(); ++k)
                 if (k < 4 || k >= 8)
                     ids.append(m.uvIds[k]);
             m.uvIds = ids;
             m.facesChanged();
         }},
        {"one UV more", [](SweepMesh& m) { m.uValues.append(0.5f); m.vValues.append(0.5f); }},
        {"a used UV gone", [](SweepMesh& m) { m.uValues.setLength(7); m.vValues.setLength(7); }},
        {"U and V of different lengths", [](SweepMesh& m) { m.uValues.setLength(8); }},
        {"a point too far for single precision", [](SweepMesh& m) { m.points[2] = MPoint(1e39, 0.0, 0.0); }},
        {"a point not a number", [](SweepMesh& m) { m.points[2].y = std::nan(""); }},
        {"a point whose coordinates fit single precision but not their sum",
         [](SweepMesh& m) { m.points[2] = MPoint(3e38, -3e38, 3e38); }},
    };
    for (const Change& change : changes) {
        SweepMesh kept{MDataHandle()};
        fillStrip(kept);
        const MObject first = kept.createWithUVs();
        // Without a good first build there would be nothing to keep, and the comparison below
        // would say nothing about reuse.
        ASSERT_EQ(kept.status, MS::kSuccess);
        // getPoints copies the points out, so this record stays as it was even if a later build
        // were to write into the first mesh.
        MPointArray firstPoints;
        MFnMesh(first).getPoints(firstPoints);

        change.apply(kept);
        const MObject second = kept.createWithUVs();

        SweepMesh fresh{MDataHandle()};
        fillStrip(fresh);
        change.apply(fresh);
        const MObject expected = fresh.createWithUVs();
        SCOPED_TRACE(change.what);
        // The two statuses are compared with each other rather than with success, since the list
        // holds inputs that a build may refuse.
        EXPECT_EQ(kept.status, fresh.status);
        expectSameMesh(second, expected, "after the change");
        // Even when nothing changed, the second call must hand out an object of its own: the data
        // may be shared, the object may not.
        EXPECT_NE(first, second);

        // The mesh handed out first is as it was.
        MPointArray nowFirst;
        MFnMesh(first).getPoints(nowFirst);
        ASSERT_EQ(nowFirst.length(), firstPoints.length());
        for (unsigned i = 0; i < nowFirst.length(); ++i)
            EXPECT_TRUE(nowFirst[i] == firstPoints[i]) << "first mesh, point " << i;

        // Back to the start: once refused or rebuilt, the mesh still follows its arrays.
        fillStrip(kept);
        fillStrip(fresh);
        expectSameMesh(kept.createWithUVs(), fresh.createWithUVs(), "back to the strip");
    }
}

namespace {

// Eight rings of a closed square (or an open three-point) profile cut into segments of 3, 2 and
// 3 rings, every cap on.
void cutIntoThree(Rig& rig, bool closed)
{
    // The closed case leaves the profile the rig came with.
    if (!closed)
        rig.profile = polyline({MPoint(-1, 0, 0), MPoint(0, 1, 0), MPoint(1, 0, 0)});
    rig.engine.CapOption = 0;
    rig.engine.CapTopFlag = rig.engine.CapBottomFlag = rig.engine.CapInteriorFlag = true;
    // Seven spans give the eight rings.
    rig.path = straightPath(7);
    rig.start();
    rig.engine.countCracks();
    rig.engine.buildCap();
    rig.engine.ArrayCut.clear();
    // A cut names the last ring of its segment: 2 and 4 give rings 0 to 2, 3 to 4 and 5 to 7.
    rig.engine.ArrayCut.append(2);
    rig.engine.ArrayCut.append(4);
    rig.engine.arrayCuts();
}

// The assembly steps of a frame's break test.
void assembleFrame(Rig& rig)
{
    // The order matters: assemble() comes last, as it writes the lists the tests compare. Border
    // faces are marked for a closed profile only.
    rig.mesh.compactVertices();
    if (rig.engine.profileClosed)
        rig.mesh.markBorderFaces();
    rig.mesh.assemble();
}

// A length mismatch ends this helper alone, so the caller goes on to compare the other lists and
// one failure does not hide the rest.
void expectSameInts(const MIntArray& a, const MIntArray& b, const char* what)
{
    ASSERT_EQ(a.length(), b.length()) << what;
    for (unsigned i = 0; i < a.length(); ++i)
        EXPECT_EQ(a[i], b[i]) << what << " " << i;
}

void expectSamePoints(const MPointArray& a, const MPointArray& b, const char* what)
{
    ASSERT_EQ(a.length(), b.length()) << what;
    for (unsigned i = 0; i < a.length(); ++i)
        EXPECT_TRUE(sameBits(a[i].x, b[i].x) && sameBits(a[i].y, b[i].y) && sameBits(a[i].z, b[i].z))
            << what << " " << i;
}

// Compares the mesh's own arrays, among them the rest points, the vertex map and the face ids,
// flags and types, which expectSameMesh does not look at.
void expectSameAssembly(const SweepMesh& a, const SweepMesh& b)
{
    EXPECT_EQ(a.vertexCount, b.vertexCount);
    EXPECT_EQ(a.polygonCount, b.polygonCount);
    expectSamePoints(a.points, b.points, "point");
    expectSamePoints(a.referencePoints, b.referencePoints, "rest point");
    expectSameInts(a.vertexMap, b.vertexMap, "vertex map");
    expectSameInts(a.polygonCounts, b.polygonCounts, "polygon count");
    expectSameInts(a.polygonConnects, b.polygonConnects, "polygon connect");
    expectSameInts(a.uvCounts, b.uvCounts, "uv count");
    expectSameInts(a.uvIds, b.uvIds, "uv id");
    expectSameInts(a.faceIds, b.faceIds, "face id");
    expectSameInts(a.faceFlags, b.faceFlags, "face flag");
    expectSameInts(a.faceTypes, b.faceTypes, "face type");
}

// The change gets the whole rig, as some edit the engine's cuts and others the records. Record 0
// is the whole sweep; records 1 to 3 are the segments.
struct SegmentChange {
    const char* what;
    std::function<void(Rig&)> apply;
};

} // namespace

// None of these changes calls facesChanged(), so the assembly has to find out from the segments
// themselves whether what it kept still holds.
TEST(KeptSweepMesh, AssemblyFollowsTheSegments)
{
    const SegmentChange changes[] = {
        {"nothing", [](Rig&) {}},
        {"the middle segment breaks", [](Rig& r) { r.mesh.record(2).broken = true; }},
        {"both outer segments break", [](Rig& r) { r.mesh.record(1).broken = r.mesh.record(3).broken = true; }},
        {"cut again elsewhere",
         [](Rig& r) {
             // By the same rule as before, cuts at 4 and 6 give segments of 5, 2 and 1 rings. The
             // old cuts are cleared first, or they would stay in the list.
             r.engine.ArrayCut.clear();
             r.engine.ArrayCut.append(4);
             r.engine.ArrayCut.append(6);
             r.engine.arrayCuts();
         }},
        {"a face flag changed", [](Rig& r) { r.mesh.record(1).faceFlags[0] = 0; }},
        {"a face added to a segment",
         [](Rig& r) {
             // One triangle goes into each list the segment keeps: a count of 3 and three entries
             // for points and for UVs, and one entry each for id, type and flag, so that the lists
             // stay in step.
             SweepSegment& s = r.mesh.record(1);
             s.polygonCounts.append(3);
             s.uvCounts.append(3);
             for (int k : {0, 1, 2}) {
                 s.polygonConnects.append(k);
                 s.uvIds.append(k);
             }
             s.faceIds.append(99);
             s.faceTypes.append(0);
             s.faceFlags.append(1);
         }},
        {"a point added to a segment's vertex list",
         [](Rig& r) {
             // The index added is that of the last point of the whole sweep, so it is in range.
             SweepSegment& s = r.mesh.record(2);
             s.vertexList.append(static_cast<int>(r.mesh.record(0).points.length()) - 1);
         }},
        {"the whole sweep has another point", [](Rig& r) { r.mesh.record(0).points.append(MPoint(5, 5, 5)); }},
        {"fewer rest points", [](Rig& r) { r.mesh.record(0).restPoints.setLength(3); }},
        {"rest points stored again where the points moved",
         [](Rig& r) {
             // The points move before the rest points are stored; the other way round, the old
             // positions would be stored again.
             MPointArray& points = r.mesh.record(0).points;
             for (unsigned i = 0; i < points.length(); ++i)
                 points[i].x += 1.0;
             r.mesh.storeRestPoints();
         }},
    };
    // Both profiles are run because assembleFrame takes an extra step for a closed one.
    for (bool closed : {true, false}) {
        for (const SegmentChange& change : changes) {
            SCOPED_TRACE(std::string(change.what) + (closed ? ", closed profile" : ", open profile"));
            Rig kept;
            cutIntoThree(kept, closed);
            assembleFrame(kept);
            // The result is not needed. The call makes the output mesh build once from the old
            // assembly, so that the later build has something it could wrongly reuse.
            kept.mesh.createWithUVs();
            change.apply(kept);
            assembleFrame(kept);

            Rig fresh;
            cutIntoThree(fresh, closed);
            // The change comes after the same cuts but before the first assembly, so this rig
            // never assembles the old state.
            change.apply(fresh);
            assembleFrame(fresh);
            expectSameAssembly(kept.mesh, fresh.mesh);
            // The output mesh follows what the assembly wrote.
            expectSameMesh(kept.mesh.createWithUVs(), fresh.mesh.createWithUVs(), "output mesh");
        }
    }
}

namespace {

void expectSameFloats(const MFloatArray& a, const MFloatArray& b, const char* what)
{
    ASSERT_EQ(a.length(), b.length()) << what;
    for (unsigned i = 0; i < a.length(); ++i) {
        // The const subscript returns a value, which has no address to give to memcmp, hence the
        // two locals.
        const float x = a[i], y = b[i];
        EXPECT_TRUE(std::memcmp(&x, &y, sizeof(float)) == 0) << what << " " << i;
    }
}

struct TextureChange {
    const char* what;
    std::function<void(ZqSweep&)> set;     // before the cuts (a fresh rig) or after (a kept one)
    bool relayout;                         // the change takes effect through a new texture layout
    bool tilted = true;                    // the bottom end tilted from the start
};

} // namespace

// The kept rig builds its segment points under the old settings and then meets the change; the
// fresh rig has the new settings before it starts. The texture values and points of the whole
// sweep must come out the same.
TEST(KeptSweepMesh, RingTextureFollowsTheLayout)
{
    const TextureChange changes[] = {
        {"nothing", [](ZqSweep&) {}, false},
        {"U stretched", [](ZqSweep& e) { e.TexULength = 2.5f; }, true},
        {"U stretched, no end tilt", [](ZqSweep& e) { e.TexULength = 2.5f; }, true, false},
        {"V stretched", [](ZqSweep& e) { e.TexVLength = 3.0f; }, true},
        {"the end tilted further", [](ZqSweep& e) { e.RotBtmHorizontal = 35.0; }, true},
        {"the end tilt off", [](ZqSweep& e) { e.RotEndFlag = false; }, false},
    };
    for (const TextureChange& change : changes) {
        SCOPED_TRACE(change.what);
        // Must run before change.set on either rig: afterwards it would put 35 degrees back to 20
        // and turn a cleared end flag on again. It also comes before the cuts, as these start the
        // engine.
        const auto tilt = [&](Rig& rig) {
            rig.engine.RotEndFlag = change.tilted;
            rig.engine.RotBtmHorizontal = 20.0;
        };
        Rig kept;
        tilt(kept);
        cutIntoThree(kept, true);
        kept.engine.buildSegmentPoints();
        change.set(kept.engine);
        // A layout setting reaches the kept rig's texture through this recomputation, made after
        // the rings are swept with the new value. Switching the end tilt off goes without it and
        // must show after the ordinary sweep below.
        if (change.relayout) {
            kept.engine.sweepVertices();
            kept.engine.computeTextureUVs();
        }
        kept.engine.sweepVertices();
        kept.engine.buildSegmentPoints();

        Rig fresh;
        tilt(fresh);
        change.set(fresh.engine);
        cutIntoThree(fresh, true);
        fresh.engine.sweepVertices();
        fresh.engine.buildSegmentPoints();

        // Compared bit for bit, with no tolerance, so a texture value left over from the old
        // layout shows even when it is very close.
        expectSameFloats(kept.mesh.record(0).u, fresh.mesh.record(0).u, "u");
        expectSameFloats(kept.mesh.record(0).v, fresh.mesh.record(0).v, "v");
        expectSamePoints(kept.mesh.record(0).points, fresh.mesh.record(0).points, "point");
    }
}
