/*
 * Checks how the debris record gathers pieces: one appendPiece call adds per-piece entries and
 * appends the piece's mesh to long shared lists, while the rigid settings are single values that
 * the last piece overwrites. A small mesh struct and an argument struct supply the input, and a
 * helper makes the long call. The tests follow one piece, then two, then a mesh whose counts
 * exceed its lists. Clearing empties the lists but keeps the settings, and copies must not depend
 * on their source.
 */
#include "foundation/DebrisData.h"
#include "core/kxArrayAccess.h"

#include <gtest/gtest.h>

namespace {

// The fields of the mesh builder that a piece is appended from.
struct PieceMesh
{
    // These two counts say how much of the lists is in use; the lists may be longer. The struct is
    // local to this test, so appendPiece must accept it through a template that uses these member
    // names, and renaming one breaks the build.
    int vertexCount = 0;
    int polygonCount = 0;
    MPointArray points;
    // Some names change on the way into the record: referencePoints become restPoints, vectors
    // become normals and faceValues become faceTypes.
    MPointArray referencePoints;
    MVectorArray vectors;
    // Holds the number of vertices of each polygon. The connects of all polygons follow one
    // another in a single list, so a polygon's start is the sum of the counts before it.
    MIntArray polygonCounts;
    MIntArray polygonConnects;
    MIntArray faceValues;
    MFloatArray uValues;
    MFloatArray vValues;
    MIntArray uvCounts;
    MIntArray uvIds;
};

// A quad and a triangle over four vertices, with UVs on the quad only; `offset` tells pieces apart.
PieceMesh quadAndTriangle(double offset)
{
    PieceMesh m;
    m.vertexCount = 4;
    for (int v = 0; v < 4; ++v) {
        m.points.append(MPoint(offset + v, 0.0, 0.0));
        m.referencePoints.append(MPoint(offset + v, 1.0, 0.0));
        m.vectors.append(MVector(0.0, 0.0, offset + v));
    }
    m.polygonCount = 2;
    m.polygonCounts.append(4);
    m.polygonCounts.append(3);
    // The first four entries are the quad and the last three the triangle, 4 + 3 = 7, matching the
    // two polygon counts.
    for (int c : {0, 1, 2, 3, 0, 2, 3})
        m.polygonConnects.append(c);
    m.faceValues.append(0);
    m.faceValues.append(3);
    for (int k = 0; k < 4; ++k) {
        m.uValues.append(0.25f * k);
        m.vValues.append(0.5f * k);
    }
    m.uvCounts.append(4);
    // The zero keeps one UV entry per polygon even though the triangle has no UVs; 4 + 0 equals
    // the number of UV ids.
    m.uvCounts.append(0);
    // Runs backwards so that the UV ids cannot be mistaken for the quad's connects, 0 to 3.
    for (int k : {3, 2, 1, 0})
        m.uvIds.append(k);
    // Builders keep spare entries past their counts; they must not be taken.
    m.points.append(MPoint(99.0, 99.0, 99.0));
    // A third polygon count with no connects behind it. It is ignored while polygonCount is 2, and
    // the capping test later brings it into play.
    m.polygonCounts.append(3);
    return m;
}

// Holds the arguments that the tests change or whose default they check; append() passes fixed
// values for the others.
struct PieceArgs
{
    MVector position{1.0, 2.0, 3.0};
    MMatrix matrix;
    MVectorArray ends;
    MVectorArray endSpeeds;
    int sourceId = 5;
    float density = 10.0f;
    int standIn = 0;
    int solverDelay = 2;
};

// The arguments are matched by position and many neighbours have the same type, so a swap would
// still compile. The values are mostly distinct for that reason, and the mapping test checks where
// each one lands.
void append(DebrisData& data, const PieceMesh& mesh, const PieceArgs& a)
{
    data.appendPiece(a.position, MVector(0.0, 1.0, 0.0), MVector(0.0, 0.0, 0.5), 0.25f, 0.75f,
                     MVector(0.1, 0.2, 0.3), MVector(1.0, 0.0, 0.0), 2, 1, 1, mesh, a.matrix,
                     MVector(4.0, 5.0, 6.0), a.ends, a.endSpeeds, a.sourceId, a.density, 0.3f,
                     0.4f, 0.6f, 0.01f, 0.02f, a.standIn, MFloatVector(0.5f, 0.25f, 0.125f),
                     MVector(-1.0, 0.0, 0.0), MVector(1.0, 0.0, 0.0), MVector(0.0, 0.5, 0.0),
                     MVector(0.0, 0.0, 0.1), a.solverDelay);
}

}  // namespace

TEST(DebrisData, NewAndClearedRecordsAreEmpty)
{
    DebrisData data;
    EXPECT_EQ(data.pieceCount, 0);
    EXPECT_EQ(data.positions.length(), 0u);
    // A new record's matrix is the identity, not zeros, so using it before any piece is appended
    // leaves points where they are.
    EXPECT_EQ(data.sourceMatrix, MMatrix::identity);
    EXPECT_EQ(data.density, 0.0f);
    EXPECT_EQ(data.points.sizeIncrement(), 200u);

    PieceArgs a;
    // In Maya's matrices row 3 holds the translation, so this moves the source by 7 along x.
    a.matrix(3, 0) = 7.0;
    append(data, quadAndTriangle(0.0), a);
    EXPECT_EQ(data.clear(), MS::kSuccess);
    EXPECT_EQ(data.pieceCount, 0);
    for (unsigned int n : {data.centreU.length(), data.positions.length(), data.points.length(),
                           data.polygonConnects.length(), data.uValues.length(),
                           data.uvIds.length(), data.standIns.length(), data.segmentEnds.length(),
                           data.shapeTranslations.length(), data.kinds.length()})
        EXPECT_EQ(n, 0u);
    // The producer's settings survive a clear.
    EXPECT_EQ(data.sourceMatrix(3, 0), 7.0);
    EXPECT_EQ(data.sourceId, 5);
    EXPECT_EQ(data.solverDelay, 2);
    EXPECT_EQ(data.density, 10.0f);
}

TEST(DebrisData, AppendPieceMapsEveryArgumentToItsField)
{
    DebrisData data;
    PieceArgs a;
    a.matrix(3, 1) = 2.5;
    // The end lists are given two entries, one for each end of the piece, and each speed belongs
    // to the position at the same index.
    a.ends.append(MVector(1.0, 0.0, 0.0));
    a.ends.append(MVector(2.0, 0.0, 0.0));
    a.endSpeeds.append(MVector(0.0, 1.0, 0.0));
    a.endSpeeds.append(MVector(0.0, 2.0, 0.0));
    append(data, quadAndTriangle(10.0), a);

    EXPECT_EQ(data.pieceCount, 1);
    EXPECT_EQ(data.positions[0], MVector(1.0, 2.0, 3.0));
    EXPECT_EQ(data.velocities[0], MVector(0.0, 1.0, 0.0));
    EXPECT_EQ(data.angularVelocities[0], MVector(0.0, 0.0, 0.5));
    EXPECT_EQ(data.centreU[0], 0.25f);
    EXPECT_EQ(data.centreV[0], 0.75f);
    EXPECT_EQ(data.spins[0], MVector(0.1, 0.2, 0.3));
    EXPECT_EQ(data.axes[0], MVector(1.0, 0.0, 0.0));
    EXPECT_EQ(data.kinds[0], 2);
    EXPECT_EQ(data.debrisTypes[0], 1);
    EXPECT_EQ(data.rigidFlags[0], 1);
    EXPECT_EQ(data.sourceMatrix(3, 1), 2.5);
    EXPECT_EQ(data.pivots[0], MVector(4.0, 5.0, 6.0));
    EXPECT_EQ(data.sourceId, 5);
    EXPECT_EQ(data.density, 10.0f);
    EXPECT_EQ(data.bounciness, 0.3f);
    EXPECT_EQ(data.dynamicFriction, 0.4f);
    EXPECT_EQ(data.staticFriction, 0.6f);
    EXPECT_EQ(data.linearDamping, 0.01f);
    EXPECT_EQ(data.angularDamping, 0.02f);
    EXPECT_EQ(data.standIns[0], 0);
    EXPECT_EQ(data.halfExtents[0], MFloatVector(0.5f, 0.25f, 0.125f));
    EXPECT_EQ(data.shapeRotations[0], MVector(0.0, 0.5, 0.0));
    EXPECT_EQ(data.shapeTranslations[0], MVector(0.0, 0.0, 0.1));
    EXPECT_EQ(data.solverDelay, 2);

    // Segment ends: exactly two per piece, end A first.
    ASSERT_EQ(data.segmentEnds.length(), 2u);
    EXPECT_EQ(data.segmentEnds[0], MVector(-1.0, 0.0, 0.0));
    EXPECT_EQ(data.segmentEnds[1], MVector(1.0, 0.0, 0.0));
    ASSERT_EQ(data.endPositions.length(), 2u);
    ASSERT_EQ(data.endVelocities.length(), 2u);
    EXPECT_EQ(data.endPositions[1], MVector(2.0, 0.0, 0.0));
    EXPECT_EQ(data.endVelocities[1], MVector(0.0, 2.0, 0.0));

    // Mesh: only the counted vertices and polygons, points/reference/vectors side by side.
    EXPECT_EQ(data.pointCounts[0], 4);
    ASSERT_EQ(data.points.length(), 4u);
    // Vertex 3 of a piece with offset 10 has x = 10 + 3 = 13. The spare point at 99 is left out,
    // because only the 4 counted vertices are taken.
    EXPECT_EQ(data.points[3], MPoint(13.0, 0.0, 0.0));
    EXPECT_EQ(data.restPoints[3], MPoint(13.0, 1.0, 0.0));
    EXPECT_EQ(data.normals[3], MVector(0.0, 0.0, 13.0));
    EXPECT_EQ(data.polygonCounts[0], 2);
    // The temporary vector lives until the end of the whole statement, so its data pointer is
    // still valid while the Maya array is built from it.
    EXPECT_EQ(data.polygonVertexCounts, MIntArray(std::vector<int>{4, 3}.data(), 2));
    EXPECT_EQ(data.faceTypes, MIntArray(std::vector<int>{0, 3}.data(), 2));
    EXPECT_EQ(data.polygonConnects, MIntArray(std::vector<int>{0, 1, 2, 3, 0, 2, 3}.data(), 7));
    EXPECT_EQ(data.uvCounts[0], 4);
    ASSERT_EQ(data.uValues.length(), 4u);
    EXPECT_EQ(data.uValues[2], 0.5f);
    EXPECT_EQ(data.vValues[2], 1.0f);
    // Counts the polygon entries in uvFaceCounts, not the polygons that have UVs: the triangle's
    // zero is included, giving 2.
    EXPECT_EQ(data.uvPolygonCounts[0], 2);
    EXPECT_EQ(data.uvFaceCounts, MIntArray(std::vector<int>{4, 0}.data(), 2));
    EXPECT_EQ(data.uvIds, MIntArray(std::vector<int>{3, 2, 1, 0}.data(), 4));
}

TEST(DebrisData, PiecesConcatenateAndShareTheLastRigidSettings)
{
    DebrisData data;
    PieceArgs first;
    first.density = 3.0f;
    first.sourceId = 1;
    first.ends.append(MVector(1.0, 0.0, 0.0));
    first.ends.append(MVector(2.0, 0.0, 0.0));
    // The speeds only need to be as many as the positions here, since this test checks lengths and
    // not values.
    first.endSpeeds = first.ends;
    append(data, quadAndTriangle(0.0), first);

    PieceArgs second;  // empty end lists add nothing
    second.density = 8.0f;
    second.sourceId = 2;
    second.standIn = 2;
    // This piece has no UV lists at all, unlike the triangle above, which has an entry of zero.
    PieceMesh bare = quadAndTriangle(20.0);
    bare.uValues.clear();
    bare.vValues.clear();
    bare.uvCounts.clear();
    bare.uvIds.clear();
    append(data, bare, second);

    EXPECT_EQ(data.pieceCount, 2);
    EXPECT_EQ(data.density, 8.0f);
    EXPECT_EQ(data.sourceId, 2);
    EXPECT_EQ(data.standIns[1], 2);
    // Only the first piece gave end positions, so this list has 2 entries while segmentEnds has 2
    // * 2 = 4. The index of a piece therefore does not lead to its end positions unless each piece
    // supplies them.
    EXPECT_EQ(data.endPositions.length(), 2u);
    EXPECT_EQ(data.endVelocities.length(), 2u);
    EXPECT_EQ(data.segmentEnds.length(), 4u);
    // Zeros are still recorded for a piece without UVs. Skipping them would shift the entries of
    // later pieces and break the walk through the shared UV lists.
    EXPECT_EQ(data.uvCounts[1], 0);
    EXPECT_EQ(data.uvPolygonCounts[1], 0);
    EXPECT_EQ(data.uValues.length(), 4u);
    EXPECT_EQ(data.uvIds.length(), 4u);
    EXPECT_EQ(data.points.length(), 8u);
    EXPECT_EQ(data.points[4], MPoint(20.0, 0.0, 0.0));
    // Connects stay local to their piece.
    EXPECT_EQ(data.polygonConnects.length(), 14u);
    // The first piece uses entries 0 to 6, so entry 7 starts the second. It is 0 and not 4: a
    // reader must add the number of points in the pieces before it to reach the shared point list.
    EXPECT_EQ(data.polygonConnects[7], 0);
}

TEST(DebrisData, CountsBeyondTheBuildersListsAreCapped)
{
    // A producer that sets a count its lists do not hold must not make the record read past
    // the builder or put its per-piece counts out of step with the concatenated lists.
    PieceMesh m = quadAndTriangle(0.0);
    m.vertexCount = 50;
    m.polygonCount = 9;
    // Only two vectors remain for five points, so the record has to fill in the rest itself.
    m.vectors.setLength(2);   // the builder's clear leaves vectors alone: a stale, short list
    // The UV counts are now 4, 0 and 6, which ask for 10 ids where the builder holds 4.
    m.uvCounts.append(6);     // more UV ids than the builder holds
    DebrisData data;
    append(data, m, PieceArgs());

    // The claimed 50 vertices are cut to the 5 entries in the point list, spare one included. The
    // reference list has only 4 and the vectors 2, yet both results are 5 long, so the three lists
    // stay side by side.
    EXPECT_EQ(data.pointCounts[0], 5);
    EXPECT_EQ(data.points.length(), 5u);
    EXPECT_EQ(data.restPoints.length(), 5u);
    EXPECT_EQ(data.normals.length(), 5u);
    // Entries with no vector behind them are filled with the zero vector.
    EXPECT_EQ(data.normals[4], MVector());
    // The third polygon count has no connects left: two whole polygons are taken.
    EXPECT_EQ(data.polygonCounts[0], 2);
    // The polygon counts 4, 3 and 3 would need 10 connects and there are 7. The third polygon is
    // dropped whole and not cut short, so that the counts still add up to the connects.
    EXPECT_EQ(data.polygonVertexCounts.length(), 2u);
    EXPECT_EQ(data.faceTypes.length(), 2u);
    // The same rule holds for UVs: the entries 4 and 0 fit the 4 ids, and the entry of 6 is
    // dropped.
    EXPECT_EQ(data.uvPolygonCounts[0], 2);
    EXPECT_EQ(data.uvFaceCounts.length(), 2u);
}

TEST(DebrisData, CopiesAreIndependent)
{
    DebrisData source;
    PieceArgs a;
    a.matrix(3, 2) = 1.5;
    append(source, quadAndTriangle(0.0), a);

    // The copy constructor and copyFrom() are separate ways to copy, so both go through the same
    // checks.
    DebrisData constructed(source);
    DebrisData copied;
    copied.copyFrom(source);
    source.clear();
    // After this the source again has one position, so the length alone would not reveal a shared
    // list; the value 9 would.
    source.positions.append(MVector(9.0, 9.0, 9.0));

    for (const DebrisData* d : {&constructed, &copied}) {
        EXPECT_EQ(d->pieceCount, 1);
        EXPECT_EQ(d->positions.length(), 1u);
        EXPECT_EQ(d->positions[0], MVector(1.0, 2.0, 3.0));
        EXPECT_EQ(d->points.length(), 4u);
        EXPECT_EQ(d->segmentEnds.length(), 2u);
        EXPECT_EQ(d->sourceMatrix(3, 2), 1.5);
        EXPECT_EQ(d->solverDelay, 2);
        EXPECT_EQ(d->bounciness, 0.3f);
    }
}
