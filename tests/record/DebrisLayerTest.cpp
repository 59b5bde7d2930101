// Debris layers and the live path of the DebrisEmit state: merging pieces into a layer mesh,
// placing them, adding pieces from the bake lists incrementally, local space and the per-id
// tables; and the time mapping that picks recorded frames.
#include "RecordFixture.h"

#include "record/DebrisLayer.h"
#include "record/DebrisState.h"
#include "foundation/PlaybackTime.h"

#include <maya/MTransformationMatrix.h>

#include <cmath>
#include <cstdlib>

namespace {

// Copies a Maya array into a std::vector so that an expectation can compare it with a braced list
// and print its elements on failure.
std::vector<int> ints(const MIntArray& a)
{
    std::vector<int> v;
    for (unsigned i = 0; i < a.length(); ++i)
        v.push_back(a[i]);
    return v;
}

// Builds a piece whose data tells where it came from: points run along x at 0, 1, 2 and so on, z
// carries the id, and reference points differ from rest points only by y = 1. A point found in a
// merged layer can thus be traced to its piece and index. centre and faceIndices are not set here.
std::unique_ptr<LayerPiece> piece(std::uint32_t id, int points, double birth)
{
    auto p = std::make_unique<LayerPiece>();
    p->id = id;
    p->birth = birth;
    p->pointCount = points;
    for (int i = 0; i < points; ++i) {
        p->points.append(MFloatPoint(float(i), 0.0f, float(id)));
        p->refPoints.append(MFloatPoint(float(i), 1.0f, float(id)));
        p->pointNormals.append(MFloatVector(0, 1, 0));
    }
    // One polygon over all points, UVs one per point.
    p->polygonCount = 1;
    p->polygonCounts.append(points);
    p->polygonGroups.append(static_cast<int>(id));
    p->uvCounts.append(points);
    for (int i = 0; i < points; ++i) {
        p->connects.append(i);
        // The UV ids run backwards, 3, 2, 1, 0 for four points, so that they differ from the
        // connects and a mix-up of the two lists shows in the merged result.
        p->uvIds.append(points - 1 - i);
        p->us.append(0.1f * i);
        p->vs.append(0.2f * i);
    }
    return p;
}

// Piece 0 has 4 points and UVs, so the indices of piece 1 move up by 4: connects 0, 1, 2 become 4,
// 5, 6 and UV ids 2, 1, 0 become 6, 5, 4.
TEST(DebrisLayer, MergesPiecesWithTheirIndicesOffset)
{
    DebrisLayer layer;
    layer.appendPiece(piece(0, 4, 0.0));
    layer.appendPiece(piece(1, 3, 0.0));
    layer.fillMesh(false, MIntArray(), 0.0);
    EXPECT_EQ(layer.vertexCount, 7);
    EXPECT_EQ(layer.polygonCount, 2);
    EXPECT_EQ(ints(layer.polygonConnects), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(ints(layer.uvIds), (std::vector<int>{3, 2, 1, 0, 6, 5, 4}));
    EXPECT_EQ(ints(layer.faceValues), (std::vector<int>{0, 1}));
    EXPECT_EQ(ints(layer.facePieceIds), (std::vector<int>{0, 1}));
    EXPECT_EQ(ints(layer.pieces()[1]->faceIndices), (std::vector<int>{1}));
    EXPECT_EQ(layer.points[4], MFloatPoint(0, 0, 1)) << "an unplaced piece enters with its rest points";
    EXPECT_EQ(layer.referencePoints[4], MFloatPoint(0, 1, 1));
}

// Births are 0, 1, 5 and 2 in list order. The walk ends at the first piece born after the given
// time, so pieces have to be appended by rising birth if each is to appear on time.
TEST(DebrisLayer, StatesAndBirthsChooseThePieces)
{
    DebrisLayer layer;
    layer.appendPiece(piece(0, 3, 0.0));
    layer.appendPiece(piece(1, 3, 1.0));
    layer.appendPiece(piece(2, 3, 5.0));
    layer.appendPiece(piece(3, 3, 2.0)); // listed after a later birth: never reached before 5
    // A state of 0 shows a piece and -1 hides it. Ids and list positions agree here, so entry 1
    // belongs to piece 1.
    MIntArray states(4, 0);
    states[1] = -1;
    layer.fillMesh(true, states, 4.0);
    EXPECT_EQ(ints(layer.facePieceIds), (std::vector<int>{0})) << "piece 1 hidden, the walk stops at piece 2";
    // A birth equal to the given time counts as born, so piece 2 no longer stops the walk and
    // piece 3 is reached as well.
    layer.fillMesh(true, states, 5.0);
    EXPECT_EQ(ints(layer.facePieceIds), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(ints(layer.pieces()[2]->faceIndices), (std::vector<int>{1})) << "follows directly on piece 0";
    // With false the states have no say: piece 1 is back although its entry is still -1.
    layer.fillMesh(false, states, 5.0);
    EXPECT_EQ(ints(layer.facePieceIds), (std::vector<int>{0, 1, 2, 3}));
    // A layer without pieces has to give an empty mesh, even when the states array is longer than
    // its list of pieces.
    DebrisLayer empty;
    empty.fillMesh(true, states, 10.0);
    EXPECT_EQ(empty.vertexCount, 0);
    EXPECT_EQ(empty.polygonCount, 0);
    EXPECT_EQ(empty.uValues.length(), 0u);
}

// Rest point 2 of piece 0 is (2, 0, 0). The quarter turn takes it to (0, 2, 0) and the position
// then to (10, 2, 0). Adding the position first would end at (0, 12, 0) instead, so this point
// tells the two orders apart.
TEST(DebrisLayer, PlacesPiecesByRotationThenPosition)
{
    DebrisLayer layer;
    layer.appendPiece(piece(0, 3, 0.0));
    layer.appendPiece(piece(1, 3, 0.0));
    // Both arrays are looked up by piece id and hold one entry, so id 1 lies past their end.
    MFloatVectorArray positions, rotations;
    positions.append(MFloatVector(10, 0, 0));
    rotations.append(MFloatVector(0, 0, float(M_PI / 2))); // about Z: x -> y
    layer.placePieces(positions, rotations, 0.0);
    MFloatPointArray shown;
    layer.shownPointsOf(0, shown);
    ASSERT_EQ(shown.length(), 3u);
    EXPECT_NEAR(shown[2].x, 10.0f, 1e-5f);
    EXPECT_NEAR(shown[2].y, 2.0f, 1e-5f);
    layer.shownPointsOf(1, shown);
    ASSERT_EQ(shown.length(), 3u);
    EXPECT_EQ(shown[2], MFloatPoint(2, 0, 1)) << "no entry for id 1: left at its rest pose";

    // A later frame without an entry for id 0 leaves the piece where the last one put it, and
    // the layer mesh takes the placed points.
    layer.placePieces(MFloatVectorArray(), MFloatVectorArray(), 0.0);
    layer.fillMesh(false, MIntArray(), 0.0);
    // Three points per piece: index 2 is the last point of piece 0, index 5 the last of piece 1.
    ASSERT_EQ(layer.points.length(), 6u);
    EXPECT_NEAR(layer.points[2].x, 10.0f, 1e-5f);
    EXPECT_NEAR(layer.points[2].y, 2.0f, 1e-5f);
    EXPECT_EQ(layer.points[5], MFloatPoint(2, 0, 1));

    // A rest point's w is carried over to where it is placed.
    DebrisLayer weighted;
    std::unique_ptr<LayerPiece> p = piece(0, 3, 0.0);
    p->points[1].w = 2.0f;
    weighted.appendPiece(std::move(p));
    weighted.placePieces(positions, rotations, 0.0);
    weighted.fillMesh(false, MIntArray(), 0.0);
    ASSERT_EQ(weighted.points.length(), 3u);
    EXPECT_EQ(weighted.points[1].w, 2.0f);
    EXPECT_EQ(weighted.points[2].w, 1.0f);
    // The point (1, 0, 0) with w = 2 turns to y = 1, not 0.5: its coordinates are placed as they
    // are, without a division by w.
    EXPECT_NEAR(weighted.points[1].y, 1.0f, 1e-5f);
}

TEST(DebrisLive, AddsOnlyNewPiecesAndKeepsAnglesContinuous)
{
    DebrisState s;
    s.setLayerCount(2);
    s.playbackStep = 2.0;
    BakeData b;
    appendCube(b, 0, 0, MFloatVector(), 0.0);
    b.rotations[0] = MFloatVector(3.1f, 0, 0);
    s.addPiecesFromBake(b, MMatrix());
    EXPECT_FLOAT_EQ(s.rotations[0].x, 3.1f) << "the first update takes the angles as they come";

    appendCube(b, 1, 5, MFloatVector(1, 1, 1), 12.0); // layer 5 does not exist: layer 0
    b.rotations[0] = MFloatVector(-3.1f, 0, 0);
    s.addPiecesFromBake(b, MMatrix());
    EXPECT_EQ(s.pieceCount, 2u);
    ASSERT_EQ(s.layer(0).pieces().size(), 2u);
    EXPECT_EQ(s.layer(0).pieces()[1]->birth, 6.0) << "12 time units at a playback step of 2";
    // Of the equal angles a full turn apart, the one nearest the previous value is kept: -3.1
    // becomes about 3.183, a step of 0.083 from 3.1 instead of a jump of 6.2.
    EXPECT_NEAR(s.rotations[0].x, -3.1 + 2 * M_PI, 1e-5);

    // No new piece: the poses are still taken over.
    b.positions[1] = MFloatVector(7, 7, 7);
    s.addPiecesFromBake(b, MMatrix());
    EXPECT_EQ(s.layer(0).pieces().size(), 2u);
    EXPECT_EQ(s.positions[1], MFloatVector(7, 7, 7));
}

// Going from three pieces to one tells the state that the source restarted. The layers are emptied
// and reading begins at the front again; otherwise the old piece 0 would stay in layer 0 beside
// the new one in layer 1.
TEST(DebrisLive, AShrunkenSourceIsAddedAgainFromItsFirstPiece)
{
    DebrisState s;
    s.setLayerCount(2);
    BakeData b;
    for (int i = 0; i < 3; ++i)
        appendCube(b, i, i % 2, MFloatVector(float(i), 0, 0));
    s.addPiecesFromBake(b, MMatrix());
    ASSERT_EQ(s.pieceCount, 3u);

    // The source started again with one piece, then grows.
    BakeData again;
    appendCube(again, 0, 1, MFloatVector(9, 0, 0));
    s.addPiecesFromBake(again, MMatrix());
    EXPECT_EQ(s.pieceCount, 1u);
    EXPECT_TRUE(s.layer(0).pieces().empty());
    ASSERT_EQ(s.layer(1).pieces().size(), 1u);
    appendCube(again, 1, 0, MFloatVector(8, 0, 0));
    s.addPiecesFromBake(again, MMatrix());
    ASSERT_EQ(s.layer(0).pieces().size(), 1u);
    EXPECT_EQ(s.layer(0).pieces()[0]->centre, MFloatVector(8, 0, 0));
    // The second cube is read from behind the first, so the read position must have restarted with
    // the source and then moved on by one cube.
    EXPECT_EQ(s.layer(0).pieces()[0]->points.length(), 8u);
}

TEST(DebrisLive, ListsThatCannotSupplyAPieceAddNothingOfIt)
{
    struct Case {
        const char* what;
        // The lambdas below capture nothing, which lets them convert to this plain function
        // pointer.
        void (*spoil)(BakeData&);
    };
    const Case cases[] = {
        {"vertex outside the piece", [](BakeData& b) { b.polygonConnects[3] = 8; }},
        {"negative vertex", [](BakeData& b) { b.polygonConnects[0] = -1; }},
        {"UV id outside the piece", [](BakeData& b) { b.uvIds[2] = 4; }},
        {"points cut short", [](BakeData& b) { b.points.setLength(7); }},
        {"polygon larger than the connects", [](BakeData& b) { b.polygonVertexCounts[5] = 9; }},
        {"id past the pieces", [](BakeData& b) { b.pieceIds[0] = 5; }},
    };
    for (const Case& c : cases) {
        DebrisState s;
        s.setLayerCount(2);
        BakeData b;
        appendCube(b, 0, 0, MFloatVector());
        c.spoil(b);
        s.addPiecesFromBake(b, MMatrix());
        // Placing and building still run after the refused piece, since both have to cope with a
        // layer that got nothing.
        s.placePieces(0.0);
        s.buildLayerMeshes(0.0);
        EXPECT_TRUE(s.layer(0).pieces().empty()) << c.what;
        // The cursor moves only with a piece that was added, so a refused one must not count as
        // read.
        EXPECT_EQ(s.pointCursor, 0) << c.what;
    }
}

TEST(DebrisLive, MovesPosesAndCentresIntoTheMeshSpace)
{
    DebrisState s;
    s.setLayerCount(2);
    BakeData b;
    appendCube(b, 0, 0, MFloatVector(5, 0, 0));
    b.rotations[0] = MFloatVector(0, 0, 0.5f);
    MTransformationMatrix world;
    world.setTranslation(MVector(2, 0, 0), MSpace::kTransform);
    const double turn[3] = {0, 0, 0.5};
    world.setRotation(turn, MTransformationMatrix::kXYZ);
    // World to mesh space: (5, 0, 0) loses the translation to become (3, 0, 0), then turns by -0.5
    // about Z to about (2.63, -1.44, 0).
    const MMatrix inverse = world.asMatrix().inverse();
    // Added while the mesh sat at the origin, shown after it moved and turned.
    s.addPiecesFromBake(b, MMatrix());
    // Only the turn since the piece was added is taken off its rotation. The base was the
    // identity, so the whole 0.5 goes; below, base and shown matrix are equal and nothing is taken
    // off.
    s.toLocalSpace(inverse);
    const MPoint expected = MPoint(5, 0, 0) * inverse;
    EXPECT_NEAR(s.positions[0].x, expected.x, 1e-5);
    EXPECT_NEAR(s.positions[0].y, expected.y, 1e-5);
    EXPECT_NEAR(s.rotations[0].z, 0.0, 1e-5) << "turned with the mesh, the piece is unturned in its space";
    // Added under the same matrix it is shown with: the rotation stays as the source gives it.
    DebrisState same;
    same.setLayerCount(2);
    same.addPiecesFromBake(b, inverse);
    same.toLocalSpace(inverse);
    EXPECT_NEAR(same.rotations[0].z, 0.5, 1e-5);
    EXPECT_NEAR(same.layer(0).pieces()[0]->centre.y, expected.y, 1e-5);

    // A position without a base rotation (as after a block) is still moved, rotation untouched.
    s.baseRotations.clear();
    // Both values are set afresh because the earlier toLocalSpace call converted them in place.
    s.positions[0] = MFloatVector(5, 0, 0);
    s.rotations[0] = MFloatVector(0, 0, 0.25f);
    s.toLocalSpace(MMatrix());
    EXPECT_NEAR(s.rotations[0].z, 0.25, 1e-5);
}

TEST(DebrisLive, PerIdTables)
{
    DebrisState s;
    s.setLayerCount(2);
    s.computePieceAreas();
    s.randomizeIdValues(1, 0, 2, 0);
    EXPECT_EQ(s.areaById.length(), 0u);
    // Without pieces the limits keep their starting values, a high minimum and a low maximum, so
    // minArea is above maxArea here.
    EXPECT_EQ(s.minArea, 10000.0);
    EXPECT_EQ(s.maxArea, 0.0);
    EXPECT_EQ(s.randomA.length(), 0u);

    BakeData b;
    appendCube(b, 0, 0, MFloatVector(1, 2, 3));
    appendCube(b, 1, 1, MFloatVector(4, 5, 6));
    s.addPiecesFromBake(b, MMatrix());
    s.buildIdVectorTable();
    EXPECT_EQ(s.idVectors[1], MFloatVector(4, 5, 6));
    s.computePieceAreas();
    ASSERT_EQ(s.areaById.length(), 2u);
    EXPECT_NEAR(s.areaById[0], 6.0, 1e-9) << "a unit cube";
    EXPECT_NEAR(s.maxArea, 6.0, 1e-9);
    // The arguments are centre and width for randomA, then for randomB. A width of 0 gives exactly
    // the centre, whatever is drawn.
    s.randomizeIdValues(1.5, 0.0, 2.5, 0.0);
    EXPECT_EQ(s.randomA[1], 1.5);
    EXPECT_EQ(s.randomB[0], 2.5);

    // Two draws per id, in id order, from drand48's 48-bit generator (x := 0x5DEECE66D x + 0xB
    // mod 2^48, value x / 2^48) started where drand48 starts unseeded, every time anew; the
    // process's own drand48 stream is not drawn from.
    std::uint64_t x = 0x1234ABCD330EULL;
    auto next = [&x] {
        // The 64-bit product may wrap, but its low 48 bits stay right and the mask keeps just
        // those. The 48 bits fit a double exactly, which allows the exact comparisons below.
        x = (0x5DEECE66DULL * x + 0xBULL) & ((std::uint64_t(1) << 48) - 1);
        return std::ldexp(static_cast<double>(x), -48);
    };
    std::vector<double> expected;
    for (int k = 0; k < 4; ++k)
        expected.push_back(next());
    // Notes the first value after this seed. Each pass seeds again, so a single draw from the
    // shared stream inside randomizeIdValues would make the next drand48 differ.
    srand48(5);
    const double first = drand48();
    for (int time = 0; time < 2; ++time) {
        srand48(5);
        s.randomizeIdValues(1.0, 0.5, 2.0, 4.0);
        EXPECT_EQ(drand48(), first) << "the shared stream is left alone";
        ASSERT_EQ(s.randomA.length(), 2u);
        ASSERT_EQ(s.randomB.length(), 2u);
        // Values spread evenly around the centre: 1.0 with width 0.5 gives 0.75 up to 1.25. Draws
        // alternate between the tables, so id 0 takes draws 0 and 1, and id 1 takes 2 and 3.
        EXPECT_EQ(s.randomA[0], 1.0 - 0.25 + expected[0] * 0.5) << "time " << time;
        EXPECT_EQ(s.randomB[0], 2.0 - 2.0 + expected[1] * 4.0) << "time " << time;
        EXPECT_EQ(s.randomA[1], 1.0 - 0.25 + expected[2] * 0.5) << "time " << time;
        EXPECT_EQ(s.randomB[1], 2.0 - 2.0 + expected[3] * 4.0) << "time " << time;
    }
}

// The expected shutterFrame is time / step rounded up, without the stretch: 9.2 gives 10. The
// recorded position applies the stretch before taking off the start: 20 * 0.5 - 1 = 9. It is then
// rounded, halves upwards, and held within 0 to 19 for 20 frames.
TEST(PlaybackTimeMapping, PicksTheFramesOfTheRecording)
{
    struct Case {
        double time, step, stretch, start;
        int shutter;
        bool blur;
        double shutterFrame;
        bool blend;
        // neighbour and weight are compared only in rows that blend. At time 21 with stretch 0.5
        // the position is 9.5, so frames 10 and 9 share it at weight 0.5.
        int frame, neighbour;
        double weight;
    };
    const Case cases[] = {
        {1.0, 1, 1.0, 1, 0, false, 1, false, 0, 0, 0},
        {10.0, 1, 1.0, 1, 0, false, 10, false, 9, 9, 0},
        {9.5, 1, 1.0, 1, 0, false, 10, false, 9, 9, 0},
        {9.5, 1, 1.0, 1, 0, true, 10, true, 9, 8, 0.5},
        {9.99995, 1, 1.0, 1, 1, false, 10, false, 9, 9, 0},
        {9.2, 1, 1.0, 1, 2, false, 10, false, 8, 8, 0},
        {20.0, 1, 0.5, 1, 0, true, 20, false, 9, 9, 0},
        {21.0, 1, 0.5, 1, 0, true, 21, true, 10, 9, 0.5},
        {-5.0, 1, 1.0, 1, 0, false, -5, false, 0, 0, 0},
        {500.0, 1, 1.0, 1, 0, false, 500, false, 19, 19, 0},
        {1.5, 1, 1.0, 1, 0, true, 2, true, 1, 0, 0.5},
        {20.0, 2, 1.0, 1, 0, false, 10, false, 9, 9, 0},
        {0.5, 1, 1.0, 1, 0, true, 1, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const PlaybackTime p = PlaybackTime::map(c.time, c.step, c.stretch, c.start, c.shutter, c.blur);
        EXPECT_EQ(p.shutterFrame, c.shutterFrame) << c.time;
        EXPECT_EQ(p.blend, c.blend) << c.time;
        if (c.blend) {
            const PlaybackTime::Blend b = p.blendFrames(c.start, 20);
            EXPECT_EQ(b.frame, c.frame) << c.time;
            EXPECT_EQ(b.neighbour, c.neighbour) << c.time;
            EXPECT_NEAR(b.weight, c.weight, 1e-9) << c.time;
        } else {
            EXPECT_EQ(p.nearestFrame(c.start, 20), c.frame) << c.time;
        }
    }
    // 1e300 times 1e10 is beyond the range of a double. The index has to be limited before it
    // becomes an int, as converting such a value is undefined; the last of the 5 frames, 4, is
    // expected.
    const PlaybackTime wild = PlaybackTime::map(1e300, 1, 1e10, 0, 0, true);
    EXPECT_EQ(wild.nearestFrame(0, 5), 4);
    EXPECT_EQ(wild.blendFrames(0, 5).frame, 4);
}

} // namespace
