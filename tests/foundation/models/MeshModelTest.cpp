// The mesh model and the two mesh builders over host meshes.
#include "ModelProbe.h"

#include "foundation/DebrisData.h"
#include "foundation/FloatMeshBuilder.h"
#include "foundation/Mesh.h"
#include "foundation/MeshBuilder.h"

#include <maya/MFloatPointArray.h>
#include <maya/MFnMesh.h>

#include <cmath>

namespace {

class MeshScene : public ModelScene {
protected:
    // Reads the mesh back from the plug, so a test sees what was set on the output, not what a
    // builder returned.
    MFnMesh outputMesh()
    {
        MObject data;
        EXPECT_TRUE(plug(KxModelProbe::outMesh).getValue(data));
        return MFnMesh(data);
    }
};

// The result is true on failure, the reverse of an MStatus, and the text is printed in that case
// alone. A new object starts with a successful status.
TEST(QuarbObject, CheckStatusReportsOnlyFailures)
{
    QuarbObject o;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(o.checkStatus("quiet"));
    o.status = MS::kFailure;
    EXPECT_TRUE(o.checkStatus("loud: "));
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed.find("quiet"), std::string::npos);
    EXPECT_NE(printed.find("loud: "), std::string::npos);
}

// A Mesh reads vertices, but the parameter queries tried here give neutral answers: the origin, a
// zero vector or false, with the output arguments left as they were.
TEST_F(MeshScene, AMeshReadsItsVerticesInWorldSpaceAndKeepsTheInterfaceDefaults)
{
    // Two divisions across and one along give 3 x 2 = 6 vertices, with x from -1 to 1.
    ok("polyPlane -w 2 -h 2 -sx 2 -sy 1 -n sheet");
    ok("setAttr sheet.translateX 10");
    // worldMesh is the shape in world space, so the move of 10 puts x between 9 and 11.
    // Object-space points would start at -1 and fail the check below.
    ok("connectAttr sheetShape.worldMesh[0] probe.inMesh");
    inCompute([](MDataBlock& block) {
        Mesh mesh(block.inputValue(KxModelProbe::inMesh), 0);
        EXPECT_EQ(mesh.numPoints, 6);
        // The sheet has two polygons, but reading an input leaves numPolygons at 0, so that count
        // says nothing about the mesh that was read.
        EXPECT_EQ(mesh.numPolygons, 0);
        ASSERT_EQ(mesh.points.length(), 6u);
        for (unsigned i = 0; i < 6; ++i)
            EXPECT_GE(mesh.points[i].x, 9.0 - 1e-9);
        EXPECT_EQ(mesh.pointAt(4), mesh.points[4]);

        // Distinct starting values, so that a write to one of the outputs would show.
        int cv = 11, su = 12, sv = 13;
        double u = 1.5, v = 2.5;
        EXPECT_EQ(mesh.closestPoint(MPoint(10, 0, 0), MSpace::kWorld, &cv, &su, &sv, &u, &v), MPoint::origin);
        EXPECT_EQ(cv, 11);
        EXPECT_EQ(su, 12);
        EXPECT_EQ(sv, 13);
        EXPECT_EQ(u, 1.5);
        EXPECT_EQ(v, 2.5);
        MVector du, dv;
        EXPECT_FALSE(mesh.tangentsAt(0, 0, MSpace::kWorld, du, dv));
        EXPECT_EQ(mesh.normalAt(0, 0, MSpace::kWorld), MVector::zero);
    });
}

TEST_F(MeshScene, AnEmptyMeshIsCreatedOnTheOutput)
{
    inCompute([](MDataBlock& block) {
        // In these tests the second argument is 0 with an input handle and 1 with an output
        // handle.
        Mesh mesh(block.outputValue(KxModelProbe::outMesh), 1);
        EXPECT_FALSE(mesh.createOutput().isNull());
    });
    EXPECT_EQ(outputMesh().numVertices(), 0);
    EXPECT_EQ(outputMesh().numPolygons(), 0);
}

// On refusal createOutput returns a data object holding an empty mesh and does not set it on the
// output, so the earlier triangle stays. A null check does not detect this; the message on stderr
// does.
TEST_F(MeshScene, ARefusedMeshIsReportedAndLeavesTheOutputAlone)
{
    inCompute([](MDataBlock& block) {
        Mesh mesh(block.outputValue(KxModelProbe::outMesh), 1);
        mesh.numPoints = 3;
        mesh.numPolygons = 1;
        mesh.points.append(MPoint(0, 0, 0));
        mesh.points.append(MPoint(1, 0, 0));
        mesh.points.append(MPoint(0, 1, 0));
        mesh.polygonCounts.append(3);
        for (int i : {0, 1, 2})
            mesh.polygonConnects.append(i);
        // A good triangle first, so that an empty mesh set by the refused one would show.
        ASSERT_FALSE(mesh.createOutput().isNull());
        mesh.polygonConnects[2] = 7; // vertex 7 does not exist
        testing::internal::CaptureStderr();
        const MObject data = mesh.createOutput();
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Error in creating mesh: "), std::string::npos);
        EXPECT_FALSE(data.isNull());
        EXPECT_EQ(MFnMesh(data).numVertices(), 0);
    });
    EXPECT_EQ(outputMesh().numVertices(), 3);
    EXPECT_EQ(outputMesh().numPolygons(), 1);
}

TEST_F(MeshScene, ClearedBuilderCreatesAnEmptyMesh)
{
    inCompute([](MDataBlock& block) {
        MeshBuilder builder(block.outputValue(KxModelProbe::outMesh), 1);
        builder.vertexCount = 3;
        builder.polygonCount = 1;
        builder.points.append(MPoint(0, 0, 0));
        builder.points.append(MPoint(1, 0, 0));
        builder.points.append(MPoint(0, 1, 0));
        builder.polygonCounts.append(3);
        for (int i : {0, 1, 2})
            builder.polygonConnects.append(i);
        builder.vectors.append(MVector(1, 0, 0));
        // clear takes the points, polygons and their counts back to nothing but leaves vectors
        // alone, so vectors can outnumber the points afterwards.
        builder.clear();
        EXPECT_EQ(builder.vectors.length(), 1u); // the users' vectors stay
        builder.create();
    });
    EXPECT_EQ(outputMesh().numVertices(), 0);
    EXPECT_EQ(outputMesh().numPolygons(), 0);
}

// The constructor seeds the stream, so two new builders draw the same numbers and a result can be
// repeated. Another seed, or a number drawn during construction, would shift the sequence and fail
// here.
TEST(MeshBuilder, ItsRandomStreamStartsAsAnyStreamSeededWithSeven)
{
    MeshBuilder builder;
    RandomStream reference;
    reference.seed(7);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(builder.random.next(), reference.next());
}

TEST(MeshBuilder, APieceLoadedIntoItTravelsAsDebrisData)
{
    MeshBuilder builder;
    builder.vertexCount = 3;
    builder.polygonCount = 1;
    for (const MPoint& p : {MPoint(0, 0, 0), MPoint(1, 0, 0), MPoint(0, 1, 0)}) {
        builder.points.append(p);
        // Reference points lie one unit along z from the points, so finding (1, 0, 1) in
        // restPoints shows which list was read; the points would have given (1, 0, 0).
        builder.referencePoints.append(p + MVector(0, 0, 1));
    }
    builder.polygonCounts.append(3);
    for (int i : {0, 1, 2})
        builder.polygonConnects.append(i);
    // faceValues of the builder arrive in the debris data under the name faceTypes, one for each
    // polygon.
    builder.faceValues.append(5);
    DebrisData debris;
    const MVector zero;
    debris.appendPiece(zero, zero, zero, 0.5f, 0.5f, zero, zero, 2, 0, 1, builder, MMatrix(), zero, MVectorArray(),
                       MVectorArray(), 1, 1.0f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 0, MFloatVector(1, 1, 1), zero, zero,
                       zero, zero, 0);
    EXPECT_EQ(debris.pieceCount, 1);
    ASSERT_EQ(debris.points.length(), 3u);
    EXPECT_EQ(debris.restPoints[1], MPoint(1, 0, 1));
    ASSERT_EQ(debris.faceTypes.length(), 1u);
    EXPECT_EQ(debris.faceTypes[0], 5);
}

TEST_F(MeshScene, AFrameWithoutPolygonsBecomesThePlaceholder)
{
    inCompute([](MDataBlock& block) {
        FloatMeshBuilder builder(block.outputValue(KxModelProbe::outMesh), 1);
        ASSERT_EQ(builder.polygonCount, 0);
        MObject current = builder.createPlaceholder();
        // The caller sets this flag itself, after creating the placeholder and before assigning
        // UVs.
        builder.placeholderUsed = true;
        EXPECT_TRUE(builder.assignUVs(current));
        MFnMesh fn(current);
        MFloatPointArray points;
        fn.getPoints(points);
        // Corners 0 and 2 coincide and the four share one height, so the placeholder is flat: a
        // speck no more than 0.001 from the y axis, at y = 100000.
        const MFloatPoint corners[] = {MFloatPoint(0.001f, 100000.0f, 0.0f), MFloatPoint(-0.001f, 100000.0f, 0.0f),
                                       MFloatPoint(0.001f, 100000.0f, 0.0f), MFloatPoint(0.0f, 100000.0f, 0.001f)};
        ASSERT_EQ(points.length(), 4u);
        for (unsigned i = 0; i < 4; ++i)
            EXPECT_EQ(points[i], corners[i]) << i;
        // Each of the six edges occurs in two faces, once in each direction, so the faces close up
        // as a tetrahedron's do although the positions are flat.
        const int faces[4][3] = {{2, 1, 0}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}};
        ASSERT_EQ(fn.numPolygons(), 4);
        for (int f = 0; f < 4; ++f) {
            MIntArray vertices;
            fn.getPolygonVertices(f, vertices);
            ASSERT_EQ(vertices.length(), 3u);
            for (unsigned k = 0; k < 3; ++k) {
                EXPECT_EQ(vertices[k], faces[f][k]) << "face " << f;
                int uv = -1;
                fn.getPolygonUVid(f, static_cast<int>(k), uv);
                // UVs follow the corner within the face, not the vertex, so the four faces share
                // three UVs. Corner 0 of face 0 is vertex 2 but uses UV 0.
                EXPECT_EQ(uv, static_cast<int>(k)) << "face " << f;
            }
        }
        MFloatArray us, vs;
        fn.getUVs(us, vs);
        ASSERT_EQ(fn.numUVs(), 3);
        const float uvs[3][2] = {{0.0f, 0.1f}, {0.0f, 0.0f}, {0.1f, 0.0f}};
        for (unsigned i = 0; i < 3; ++i) {
            EXPECT_EQ(us[i], uvs[i][0]) << i;
            EXPECT_EQ(vs[i], uvs[i][1]) << i;
        }
        // The reference output is built from the same positions.
        MObject reference = builder.createReferenceFromCurrent();
        MFloatPointArray referencePoints;
        MFnMesh(reference).getPoints(referencePoints);
        ASSERT_EQ(referencePoints.length(), 4u);
        for (unsigned i = 0; i < 4; ++i)
            EXPECT_EQ(referencePoints[i], points[i]);
        // The placeholder fills the side lists too, with one value for each of its four faces and
        // one vector for each of its four vertices.
        EXPECT_EQ(builder.faceValues.length(), 4u);
        EXPECT_EQ(builder.vectors.length(), 4u);
    });
    EXPECT_EQ(outputMesh().numVertices(), 4);
}

// A refusal here has the same form as in Mesh: a message on stderr and a returned object with an
// empty mesh, whichever of the three creating methods is called.
TEST_F(MeshScene, AFloatMeshTheHostRefusesIsSaid)
{
    inCompute([](MDataBlock& block) {
        FloatMeshBuilder builder(block.outputValue(KxModelProbe::outMesh), 1);
        builder.vertexCount = 3;
        builder.polygonCount = 1;
        builder.points.append(MFloatPoint(0, 0, 0));
        builder.points.append(MFloatPoint(NAN, 0, 0)); // what a blend with no weight leaves
        builder.points.append(MFloatPoint(0, 1, 0));
        // The reference points carry the same NaN, so the reference mesh is refused for the same
        // reason. The counts and indices are in order, which leaves the coordinate as the sole
        // cause.
        builder.referencePoints = builder.points;
        builder.polygonCounts.append(3);
        for (int i : {0, 1, 2})
            builder.polygonConnects.append(i);
        // The three methods share one signature and can be called through a member pointer.
        // Capture starts afresh in each pass, so one method's message cannot pass for another's.
        for (auto create : {&FloatMeshBuilder::createMesh, &FloatMeshBuilder::createReferenceMesh,
                            &FloatMeshBuilder::createReferenceFromCurrent}) {
            testing::internal::CaptureStderr();
            const MObject data = (builder.*create)();
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_NE(said.find("Error in creating mesh: "), std::string::npos) << said;
            EXPECT_EQ(MFnMesh(data).numVertices(), 0);
        }
    });
}

TEST_F(MeshScene, AssigningNoUVsChangesNothing)
{
    inCompute([](MDataBlock& block) {
        FloatMeshBuilder builder(block.outputValue(KxModelProbe::outMesh), 1);
        builder.vertexCount = 3;
        builder.polygonCount = 1;
        builder.points.append(MFloatPoint(0, 0, 0));
        builder.points.append(MFloatPoint(1, 0, 0));
        builder.points.append(MFloatPoint(0, 1, 0));
        builder.polygonCounts.append(3);
        for (int i : {0, 1, 2})
            builder.polygonConnects.append(i);
        MObject mesh = builder.createMesh();
        // Having no UV lists counts as success and adds none, so a caller needs no special case
        // for meshes without UVs.
        EXPECT_TRUE(builder.assignUVs(mesh));
        EXPECT_EQ(MFnMesh(mesh).numUVs(), 0);
    });
    EXPECT_EQ(outputMesh().numPolygons(), 1);
}

} // namespace
