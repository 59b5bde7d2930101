// A mesh copied into mesh data is a mesh of its own: whatever is changed on the copy or on the
// source afterwards (points, edge smoothing, UVs, normals), the other keeps what it held.
#include "dg/Graph.h"

#include <maya/MFloatArray.h>
#include <maya/MFnGeometryData.h>
#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MFnSingleIndexedComponent.h>
#include <maya/MFloatVectorArray.h>
#include <maya/MIntArray.h>
#include <maya/MPointArray.h>
#include <maya/MVector.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Two quads side by side with UVs: 6 points, 7 edges.
MObject twoQuads()
{
    MPointArray points;
    const double p[6][3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
    for (const auto& q : p)
        points.append(MPoint(q[0], q[1], q[2]));
    MIntArray counts, connects, uvIds;
    for (int c : {4, 4})
        counts.append(c);
    // The quads share the side from vertex 1 to vertex 4. It is the second side of the first quad
    // and so edge 1, the one whose smoothing is changed below.
    for (int v : {0, 1, 4, 3, 1, 2, 5, 4})
        connects.append(v);
    MObject data = MFnMeshData().create();
    MFnMesh fn;
    fn.create(6, 2, points, counts, connects, data);
    MFloatArray u, v;
    for (int i = 0; i < 6; ++i) {
        // i % 3 is the column and i / 3 the row, so u is 0, 0.5 or 1 and v is 0 or 1; point 5 gets
        // (1, 1).
        u.append(0.5f * float(i % 3));
        v.append(float(i / 3));
    }
    fn.setUVs(u, v);
    // The same numbers as the vertices, so each point has one UV shared by both faces.
    for (int i : {0, 1, 4, 3, 1, 2, 5, 4})
        uvIds.append(i);
    fn.assignUVs(counts, uvIds);
    return data;
}

// Points, smoothing, UVs and vertex normals of a mesh, in one list of numbers.
std::vector<double> contents(const MObject& mesh)
{
    MFnMesh fn(mesh);
    std::vector<double> out;
    MPointArray p;
    fn.getPoints(p);
    for (unsigned i = 0; i < p.length(); ++i)
        out.insert(out.end(), {p[i].x, p[i].y, p[i].z});
    // Smoothing is stored as 1 or 0 so that it fits in the same list as the coordinates.
    for (int e = 0; e < fn.numEdges(); ++e)
        out.push_back(fn.isEdgeSmooth(e) ? 1 : 0);
    MFloatArray u, v;
    fn.getUVs(u, v);
    for (unsigned i = 0; i < u.length(); ++i)
        out.insert(out.end(), {u[i], v[i]});
    MFloatVectorArray n;
    fn.getNormals(n);
    for (unsigned i = 0; i < n.length(); ++i)
        out.insert(out.end(), {n[i].x, n[i].y, n[i].z});
    // Compared exactly by the caller; a single differing value anywhere makes two lists unequal.
    return out;
}

class MeshCopy : public ::testing::Test {
protected:
    void SetUp() override { kx::dg::Graph::instance().newScene(); }
};

TEST_F(MeshCopy, ChangesToTheCopyOrTheSourceStayWithIt)
{
    // Each change must touch something that contents lists, or the check that it took will fail.
    const std::pair<const char*, std::function<void(MFnMesh&)>> changes[] = {
        {"a point", [](MFnMesh& fn) { fn.setPoint(4, MPoint(1, 1, 3)); }},
        {"the points", [](MFnMesh& fn) {
             MPointArray p;
             // Reads, alters and writes back the whole array, a different route from the single
             // setPoint above.
             fn.getPoints(p);
             p[0].z = -2;
             fn.setPoints(p);
         }},
        {"an edge's smoothing", [](MFnMesh& fn) { fn.setEdgeSmoothing(1, false); }},
        {"the UVs", [](MFnMesh& fn) {
             // Neither 0.25 as u nor 0.75 as v occurs in twoQuads, so all six UVs change.
             MFloatArray u(6, 0.25f), v(6, 0.75f);
             fn.setUVs(u, v);
         }},
        {"a face-vertex normal", [](MFnMesh& fn) {
             // The mesh lies flat in the xy plane, so a normal along x is sure to differ from the
             // one it replaces.
             MVector n(1, 0, 0);
             fn.setFaceVertexNormal(n, 0, 1);
         }},
    };
    for (const auto& change : changes) {
        // A new source and copy are built for both directions, so no change carries over into the
        // next case.
        for (const bool changeCopy : {true, false}) {
            const MObject source = twoQuads();
            // Added before the copy is made, so that there is a group to carry across.
            MFnGeometryData(source).addObjectGroup(3);
            const std::vector<double> before = contents(source);
            MObject copy = MFnMeshData().create();
            MFnMesh().copy(source, copy);
            // Both must agree before the edit, or the comparison afterwards would prove nothing.
            EXPECT_EQ(contents(copy), before) << change.first;
            EXPECT_TRUE(MFnGeometryData(copy).hasObjectGroup(3)) << "groups go with the copy";

            MFnMesh changed(changeCopy ? copy : source);
            change.second(changed);
            const MObject& other = changeCopy ? source : copy;
            const MObject& edited = changeCopy ? copy : source;
            EXPECT_EQ(contents(other), before) << change.first << (changeCopy ? " on the copy" : " on the source");
            // Without this, a change that had no effect would pass the check above.
            EXPECT_NE(contents(edited), before) << change.first << " took";
        }
    }
}

} // namespace
