// The piece meshers: Simple and quad caps, side profiles, crease normals and shared keys.
#include "SlabRig.h"

#include <cmath>
#include <map>
#include <set>

using namespace slabtest;

namespace {

// A 4 x 4 grid of 2 x 2 boxes: four square pieces.
void fourBoxes(Rock& r, short meshType)
{
    r.cellCountU = r.cellCountV = 4;
    r.boxSizeU = r.boxSizeV = 2;
    r.optimizeOuterEdges = true;
    r.meshType = meshType;
    r.normalOffset = 0.5;
    r.thickness = 2.0;
    r.texThickness = 0.1;
}

// A surface closed round U (a tube), cubic and periodic in U, linear in V; domain [0, 5] x [0, 1].
MObject tube()
{
    return surfaceData(8, 2, 3, 1, knots({-2, -1, 0, 1, 2, 3, 4, 5, 6, 7}), knots({0, 1}),
                       [](int i, int j) {
                           const double a = 2.0 * M_PI * (i % 5) / 5.0;
                           return MPoint(5.0 * std::cos(a), 5.0 * std::sin(a), 10.0 * j);
                       },
                       MFnNurbsSurface::kPeriodic, MFnNurbsSurface::kOpen);
}

} // namespace

TEST(SlabSimpleMesher, FourVertexOutlineMakesABoxWithStripUVs)
{
    Rig rig;
    fourBoxes(*rig.rock, 0);
    rig.rock->reset();
    ASSERT_EQ(rig.rock->pieceCount, 5);
    const RockPiece& p = rig.piece(1);
    ASSERT_TRUE(p.live());
    EXPECT_EQ(p.upperCount, 4);
    EXPECT_EQ(p.pointCount, 8u);
    EXPECT_EQ(p.polygonCount, 6u);
    EXPECT_EQ(p.uArray.length(), 24u); // 2 x 4 cap UVs, then 4 columns of 2 G and 2 H entries
    EXPECT_EQ(p.columnLength, 2);
    EXPECT_EQ(p.columnSegments, 1);
    EXPECT_EQ(p.capFaceCount, 2);
    // Caps stand NormalOffset above the plane, the lower one Thickness below that.
    EXPECT_NEAR(p.points[0].z, 0.5, 1e-12);
    EXPECT_NEAR(p.points[4].z, -1.5, 1e-12);
    EXPECT_NEAR(p.normals[4].z, -1.0, 1e-12);
    // Outline (0,0) (2,0) (2,2) (0,2): the bottom and left walls are slab border, the others face
    // pieces 2 and 3.
    const int types[4] = {3, 2, 2, 3};
    for (int e = 0; e < 4; ++e) {
        EXPECT_EQ(p.faceTypes[static_cast<unsigned>(2 + e)], types[e]) << "edge " << e;
        EXPECT_EQ(p.faceCapFlags[static_cast<unsigned>(2 + e)], types[e] == 3 ? 1 : 0) << "edge " << e;
    }
    // The strip of the first edge stands to the right of its UV segment, TexThickness wide.
    const unsigned g = static_cast<unsigned>(p.capUVCount + 1); // G entry at t = 1 of column 0
    EXPECT_NEAR(p.uArray[g], 0.0, 1e-6);
    EXPECT_NEAR(p.vArray[g], -0.1, 1e-6);
    // Longest chord: the diagonal from the first vertex.
    EXPECT_EQ(p.chordStart, 0);
    EXPECT_EQ(p.chordEnd, 4 + 2);
    EXPECT_FLOAT_EQ(p.uvMax.x, 0.5f);
    EXPECT_FLOAT_EQ(p.uvMin.y, 0.0f);
    EXPECT_EQ(p.crackBits->bitCount(), 4u);
    // Face ids number the polygons of the whole slab.
    EXPECT_EQ(rig.piece(2).faceIds[0], 6);
}

TEST(SlabSimpleMesher, SideProfiles)
{
    struct Case {
        const char* name;
        short bevelSegments, edgeSegments;
        double bevelOffset, thickness;
        std::vector<double> ts;
    };
    const Case cases[] = {
        {"bevel and edge", 1, 1, 0.1, 2.0, {0.1, 0.5, 0.9}},
        {"edge only", 0, 3, 0.3, 2.0, {0.25, 0.5, 0.75}},
        {"two bevels", 2, 0, 0.2, 2.0, {0.1, 0.2, 0.8, 0.9}},
        {"no thickness", 1, 3, 0.1, 0.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rock r;
        r.bevelSegments = c.bevelSegments;
        r.edgeSegments = c.edgeSegments;
        r.bevelOffset = c.bevelOffset;
        MPointArray side;
        MFloatVectorArray G, H;
        MDoubleArray ts;
        const MFloatVector w(0.5f, 0.5f, 0.0f), gN(0.5f, 0.4f, 0.0f), gP(0.4f, 0.5f, 0.0f);
        r.buildBevelStrip(MPoint(0, 0, 0), MPoint(0, 0, -c.thickness), w, gN, gP, side, G, H, ts);
        ASSERT_EQ(ts.length(), c.ts.size());
        for (unsigned i = 0; i < ts.length(); ++i) {
            EXPECT_NEAR(ts[i], c.ts[i], 1e-12);
            EXPECT_NEAR(side[i].z, -c.thickness * c.ts[i], 1e-12);
        }
        ASSERT_EQ(G.length(), c.ts.size() + 2);
        EXPECT_EQ(G[0], w);
        EXPECT_EQ(G[G.length() - 1], gN);
        EXPECT_EQ(H[H.length() - 1], gP);
    }
}

TEST(SlabSimpleMesher, RampProfileUsesTheInnerKeys)
{
    Rock r;
    TopoLayer layer;
    const float pos[] = {0.0f, 0.25f, 0.75f, 1.0f}, val[] = {0.0f, 1.0f, 1.0f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        layer.rampPositions.append(pos[i]);
        layer.rampValues.append(val[i]);
        layer.rampInterpolations.append(3);
    }
    layer.ramp.setFromRamp(layer.rampPositions, layer.rampValues, layer.rampInterpolations, 0.0f, 1.0);
    MPointArray side;
    MFloatVectorArray G, H;
    MDoubleArray ts;
    const MFloatVector w;
    r.buildRampStrip(layer, MPoint(0, 0, 0), MPoint(0, 0, -1), w, w, w, side, G, H, ts);
    ASSERT_EQ(ts.length(), 2u);
    EXPECT_NEAR(ts[0], 0.25, 1e-7);
    EXPECT_NEAR(ts[1], 0.75, 1e-7);
}

TEST(SlabSimpleMesher, CreaseFactorKeepsThicknessAcrossFolds)
{
    struct Case {
        const char* name;
        std::function<MObject()> make;
        double u, v;
        bool crease;
        double factor;
    };
    const Case cases[] = {
        // Linear in U, folded by 90 degrees at u = 1.
        {"right-angle fold",
         [] {
             return surfaceData(3, 2, 1, 1, knots({0, 1, 2}), knots({0, 1}), [](int i, int j) {
                 return i < 2 ? MPoint(i, j, 0) : MPoint(1, j, -1);
             });
         },
         1.0, 0.5, true, 1.0 / std::cos(M_PI / 4)},
        {"flat linear", [] { return flatPlane(); }, 0.5, 0.5, false, 1.0},
        {"cubic", [] {
             return surfaceData(4, 4, 3, 3, openKnots(4, 3), openKnots(4, 3),
                                [](int i, int j) { return MPoint(i, j, 0.3 * i * j); });
         },
         0.5, 0.5, false, -7.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.make);
        rig.rock->deformFn.setObject(rig.deformData);
        Rock& r = *rig.rock;
        r.deformFn.getKnotDomain(r.uMin, r.uMax, r.vMin, r.vMax);
        MVector n;
        double factor = -7.0;
        EXPECT_EQ(rig.rock->creaseNormal(c.u, c.v, n, factor), c.crease);
        EXPECT_NEAR(factor, c.factor, 1e-9);
        EXPECT_NEAR(n.length(), 1.0, 1e-9);
    }
}

TEST(SlabQuadMesher, OneCellPieceIsOneQuad)
{
    Rig rig;
    rig.layLabels(1, 1, {1}, true);
    Rock& r = *rig.rock;
    r.pieceCentres.setLength(2);
    r.pieceCentres[1] = MVector(0.5, 0.5, 0.0);
    r.outlinePoints.clear();
    r.outlineNeighbourIds.clear();
    const double square[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    for (const auto& q : square) {
        r.outlinePoints.append(MVector(q[0], q[1], 0.0));
        r.outlineNeighbourIds.append(-1);
    }
    r.buildQuadPiece(1);
    const RockPiece& p = rig.piece(1);
    ASSERT_FALSE(p.invalid);
    EXPECT_EQ(p.upperFaceCount, 1);
    EXPECT_EQ(p.polygonCounts[0], 4);
    EXPECT_EQ(p.upperCount, 4);
    EXPECT_EQ(p.capFaceCount, 2);
    EXPECT_EQ(p.outlineVertexPoints.length(), 4u);
    EXPECT_EQ(p.polygonCount, 6u); // one side quad per corner column
    EXPECT_EQ(p.uvRadials.length(), p.uArray.length());
}

namespace {

// The cap faces of a quad piece as sets of cell-coordinate points.
std::vector<std::vector<std::pair<double, double>>> upperFaces(Rig& rig)
{
    const RockPiece& p = rig.piece(1);
    std::vector<std::vector<std::pair<double, double>>> faces;
    unsigned corner = 0;
    for (int f = 0; f < p.upperFaceCount; ++f) {
        std::vector<std::pair<double, double>> face;
        for (int c = 0; c < p.polygonCounts[static_cast<unsigned>(f)]; ++c, ++corner) {
            const MVector& s = p.surfaceCoords[static_cast<unsigned>(p.polygonConnects[corner])];
            face.emplace_back(std::round(s.x / rig.rock->cellSizeU * 1000) / 1000,
                              std::round(s.y / rig.rock->cellSizeV * 1000) / 1000);
        }
        faces.push_back(face);
    }
    return faces;
}

void quadOutline(Rig& rig, const std::vector<std::pair<double, double>>& points)
{
    Rock& r = *rig.rock;
    r.pieceCentres.setLength(2);
    r.pieceCentres[1] = MVector(0.5, 0.5, 0.0);
    r.outlinePoints.clear();
    r.outlineNeighbourIds.clear();
    for (const auto& q : points) {
        r.outlinePoints.append(MVector(q.first, q.second, 0.0));
        r.outlineNeighbourIds.append(-1);
    }
    r.outlinePoints.append(r.outlinePoints[0]);
    r.outlineNeighbourIds.append(-1);
    r.buildQuadPiece(1);
}

} // namespace

TEST(SlabQuadMesher, CaseTextsCutCellsAtTheOutline)
{
    using Face = std::vector<std::pair<double, double>>;
    {
        SCOPED_TRACE("case 4: only corner 1 inside gives the triangle A 1 B");
        Rig rig;
        rig.layLabels(4, 4, std::vector<int>(16, 1), true);
        quadOutline(rig, {{2, 0.5}, {3.5, 2}, {2, 3.5}, {0.5, 2}});
        const Face triangle = {{0.5, 2}, {1, 2}, {1, 2.5}};
        const auto faces = upperFaces(rig);
        EXPECT_NE(std::find(faces.begin(), faces.end(), triangle), faces.end());
    }
    {
        SCOPED_TRACE("case 5: the saddle gives the quads A 1 3 D and 1 B C 3");
        Rig rig;
        rig.layLabels(3, 3, std::vector<int>(9, 1), true);
        quadOutline(rig, {{2.05, 0.45}, {2.55, 0.95}, {0.95, 2.55}, {0.45, 2.05}});
        const Face first = {{1.5, 1}, {2, 1}, {1, 2}, {1, 1.5}};
        const Face second = {{2, 1}, {2, 1.5}, {1.5, 2}, {1, 2}};
        const auto faces = upperFaces(rig);
        EXPECT_NE(std::find(faces.begin(), faces.end(), first), faces.end());
        EXPECT_NE(std::find(faces.begin(), faces.end(), second), faces.end());
        // Off-grid outline corners have no cap point to stand on: the piece is given up.
        EXPECT_TRUE(rig.piece(1).invalid);
    }
}

TEST(SlabQuadMesher, NeighbouringPiecesShareKeys)
{
    Rig rig;
    fourBoxes(*rig.rock, 1);
    rig.rock->bevelSegments = 1;
    rig.rock->bevelOffset = 0.2;
    rig.rock->reset();
    const RockPiece& a = rig.piece(1);
    const RockPiece& b = rig.piece(2);
    ASSERT_TRUE(a.live());
    ASSERT_TRUE(b.live());
    EXPECT_EQ(a.upperFaceCount, 4);
    // Both pieces reach grid vertex (2, 0) and (2, 2): same outline keys and side keys there.
    auto keysAt = [](const RockPiece& p, int key) {
        std::vector<int> side;
        for (unsigned j = 0; j < p.outlineKeys.length(); ++j)
            if (p.outlineKeys[j] == key)
                for (unsigned s = 0; s < p.sideKeys.length(); ++s)
                    if (p.surfaceCoords[static_cast<unsigned>(p.sidePoints[s])].x == p.outlineU[j] &&
                        p.surfaceCoords[static_cast<unsigned>(p.sidePoints[s])].y == p.outlineV[j])
                        side.push_back(p.sideKeys[s]);
        return side;
    };
    for (int id : {2, 2 * 5 + 2}) {
        const int key = 3 * id;
        const auto sa = keysAt(a, key), sb = keysAt(b, key);
        EXPECT_EQ(sa.size(), 2u) << "vertex " << id;
        EXPECT_EQ(sa, sb) << "vertex " << id;
    }
    // Shared vertices weld the two pieces in the output.
    rig.rock->useSharedVertices = true;
    rig.rock->step();
    EXPECT_LT(rig.mesh->numPoints, static_cast<int>(4 * a.pointCount));
}

TEST(SlabQuadMesher, PeriodicSeamSharesTheFirstColumnsKeys)
{
    for (short meshType : {short(0), short(1)}) {
        SCOPED_TRACE(meshType == 0 ? "simple" : "quads");
        Rig rig(tube);
        Rock& r = *rig.rock;
        r.cellCountU = 4;
        r.cellCountV = 2;
        r.boxSizeU = r.boxSizeV = 2;
        r.meshType = meshType;
        r.reset();
        EXPECT_TRUE(r.periodicU);
        EXPECT_FALSE(r.periodicV);
        EXPECT_DOUBLE_EQ(r.uMin, 0.0);
        EXPECT_DOUBLE_EQ(r.uMax, 5.0);
        // Piece 2 ends on the seam column 4, piece 1 starts on column 0: they share keys there.
        std::set<int> first, last;
        for (unsigned j = 0; j < rig.piece(1).outlineKeys.length(); ++j)
            first.insert(rig.piece(1).outlineKeys[j]);
        int shared = 0;
        for (unsigned j = 0; j < rig.piece(2).outlineKeys.length(); ++j)
            shared += static_cast<int>(first.count(rig.piece(2).outlineKeys[j]));
        // (2, 0), (2, 2) and the seam column's three vertices; the quad outline is refined at
        // every grid line, which brings (2, 1) back as well.
        EXPECT_EQ(shared, meshType == 0 ? 5 : 6);
        // The walls along the seam face the piece across it; only the bottom and top walls are
        // slab border.
        const RockPiece& p = rig.piece(1);
        int border = 0;
        for (unsigned f = static_cast<unsigned>(p.capFaceCount); f < p.polygonCount; ++f)
            border += p.faceTypes[f] == 3;
        EXPECT_EQ(border, 4);
    }
}

TEST(SlabQuadMesher, ThresholdPiecesMeshWholeAndShareTheirBorders)
{
    // Bright blobs on dark cracks: flood-filled pieces with corner-cut outlines.
    const std::string path = writeGreyImage("blobs", 48, 40, [](unsigned x, unsigned y) {
        return std::sin(x * 0.35) * std::sin(y * 0.4 + std::sin(x * 0.1)) > 0.1 ? 255 : 0;
    });
    for (short meshType : {short(0), short(1)}) {
        SCOPED_TRACE(meshType == 0 ? "simple" : "quads");
        Rig rig;
        Rock& r = *rig.rock;
        r.fractureOption = 2;
        r.fractureFile = MString(path.c_str());
        r.meshType = meshType;
        r.thickness = 1.0;
        r.useSharedVertices = true;
        r.reset();
        ASSERT_GT(r.pieceCount, 4);
        std::map<int, int> keyUses;
        int live = 0;
        for (int i = 1; i < r.pieceCount; ++i) {
            const RockPiece& p = rig.piece(i);
            if (r.pieceCellCounts[static_cast<unsigned>(i)] == 0)
                continue;
            EXPECT_FALSE(p.invalid) << "piece " << i;
            live += p.live();
            for (unsigned k = 0; k < p.outlineKeys.length(); ++k)
                ++keyUses[p.outlineKeys[k]];
        }
        EXPECT_EQ(live, r.pieceCount - 1);
        // Pieces fill the grid: an outline position that only one piece uses lies on the grid's
        // border; inside, every position is shared, so the welded mesh has no gaps.
        for (const auto& k : keyUses) {
            if (k.second >= 2)
                continue;
            const int id = meshType == 0 ? k.first : k.first / 3;
            const int x = id % r.vertexCountU, y = id / r.vertexCountU;
            EXPECT_TRUE(x == 0 || y == 0 || x == r.cellEndU || y == r.cellEndV) << "(" << x << ", " << y << ")";
        }
        r.previousTime = r.currentTime = MTime(1.0, MTime::uiUnit());
        r.step();
        EXPECT_GT(rig.mesh->numPoints, 0);
        EXPECT_EQ(rig.mesh->faceTypes().length(), static_cast<unsigned>(rig.mesh->numPolygons));
    }
}

TEST(SlabQuadMesher, CapsCoverTheOutlineWhereEdgesMeetOnCellSides)
{
    // Outlines where another edge ends at the cell side the crossing is looked for on: its end
    // point, taken for the crossing, would cut the wrong triangle and leave the cell uncovered.
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> outline;
        double twiceArea;
    };
    const Case cases[] = {
        // Cell (1, 1) needs D on x = 1: the edge (0, 0)-(1, 1) ends there at y = 1, the edge
        // (1, 2)-(3, 1) that cuts the cell starts at y = 2.
        {"left side", {{0, 0}, {1, 1}, {1, 2}, {3, 1}, {3, 3}, {0, 3}}, 11},
        // Cell (1, 1) needs C on y = 2: the edge (0, 1)-(1, 2) ends there at x = 1, the edge
        // (2, 2)-(1, 0) that cuts the cell starts at x = 2.
        {"top side", {{0, 1}, {1, 2}, {2, 2}, {1, 0}, {3, 0}, {3, 3}, {0, 3}}, 13},
        // Corner (1, 1) of cell (1, 1) is on the outline with both neighbouring corners off the
        // piece, the opposite corner on it: the corner counts as on the piece (case 10).
        {"tip in a corner", {{1, 1}, {3, 2}, {2, 3}}, 3},
        // A bay whose inner corner (1, 4) sits on the corner of cell (1, 3), both its edges
        // running into that cell: the piece covers two wedges of the cell that meet at the
        // corner, which no case text describes.
        {"wedges meeting in a corner", {{0, 0}, {6, 0}, {6, 1}, {2, 1}, {1, 4}, {5, 3}, {6, 3}, {6, 5}, {0, 5}}, 39},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.layLabels(6, 5, std::vector<int>(30, 1), true);
        quadOutline(rig, c.outline);
        ASSERT_FALSE(rig.piece(1).invalid);
        EXPECT_NEAR(2.0 * capArea(*rig.rock, rig.piece(1)), c.twiceArea, 1e-9) << "the upper cap covers the outline";
    }
}

TEST(SlabQuadMesher, EveryCaseTextGivesItsPolygons)
{
    // Cell (1, 1) of a 3 x 3 box, under an outline shaped like a star round the cell's centre:
    // towards a corner that is on the piece the star reaches past it, towards one that is off it
    // stays near the centre; towards a side between two corners on the piece it reaches past the
    // side, between two corners off it stays inside, and between one on and one off it crosses
    // the side at its middle. The cell's upper faces are then the polygons of its case text:
    // digits the corners (1, 1), (2, 1), (2, 2), (1, 2); A to D the side middles, bottom, right,
    // top, left.
    const char* texts[16] = {"",          "C3D",   "B2C",       "B23D",      "A1B",   "A13D|1BC3", "A12C",      "A13D|123",
                             "0AD",       "0AC3",  "0AB2|02CD", "0AB2|023",  "01BD",  "013|1BC3",  "012|02CD",  "0123"};
    using Point = std::pair<double, double>;
    const Point centre(1.5, 1.5);
    const Point corners[4] = {{1, 1}, {2, 1}, {2, 2}, {1, 2}};
    const Point sides[4] = {{1.5, 1}, {2, 1.5}, {1.5, 2}, {1, 1.5}}; // A, B, C, D
    auto towards = [&](const Point& p, double f) {
        return Point(centre.first + f * (p.first - centre.first), centre.second + f * (p.second - centre.second));
    };
    for (int c = 0; c < 16; ++c) {
        SCOPED_TRACE(testing::Message() << "case " << c << " \"" << texts[c] << "\"");
        const bool on[4] = {(c & 8) != 0, (c & 4) != 0, (c & 2) != 0, (c & 1) != 0};
        std::vector<Point> outline;
        for (int j = 0; j < 4; ++j) {
            const Point corner = towards(corners[j], on[j] ? 2.0 : 0.3);
            const int next = (j + 1) % 4;
            const Point side = towards(sides[j], on[j] && on[next] ? 2.0 : !on[j] && !on[next] ? 0.6 : 1.0);
            std::vector<Point> ring = {corner, side};
            // The mesher only visits the cells of the outline's box: from the first corner on
            // the piece a bridge of no width runs round the cell, out to (2.7, 2.7) and back.
            if (on[j] && std::find(on, on + j, true) == on + j) {
                Point out(1.2, -1.2), far(1.2, 1.2);
                for (int turn = 0; turn < j; ++turn) {
                    out = Point(-out.second, out.first);
                    far = Point(-far.second, far.first);
                }
                out = Point(centre.first + out.first, centre.second + out.second);
                far = Point(centre.first + far.first, centre.second + far.second);
                ring = {corner, out, far, out, corner, side};
            }
            outline.insert(outline.end(), ring.begin(), ring.end());
        }
        Rig rig;
        rig.layLabels(3, 3, std::vector<int>(9, 1), true);
        quadOutline(rig, outline);

        std::vector<std::vector<Point>> expected;
        std::vector<Point> polygon;
        for (const char* t = texts[c];; ++t) {
            if (*t == '|' || *t == '\0') {
                if (!polygon.empty())
                    expected.push_back(polygon);
                polygon.clear();
                if (*t == '\0')
                    break;
            } else {
                polygon.push_back(*t >= '0' && *t <= '3' ? corners[*t - '0'] : sides[*t - 'A']);
            }
        }
        std::vector<std::vector<Point>> inCell;
        for (const auto& face : upperFaces(rig)) {
            bool inside = true;
            for (const Point& q : face)
                inside = inside && q.first >= 1 && q.first <= 2 && q.second >= 1 && q.second <= 2;
            if (inside)
                inCell.push_back(face);
        }
        EXPECT_EQ(inCell, expected);
    }
}

TEST(SlabMeshers, CapsFaceAwayFromEachOtherAndWallsGetTheirStrips)
{
    // The plate's normal is +Z and outlines run counter-clockwise in (u, v): the upper caps face
    // up, the lower caps (their corners reversed) face down, in space and in UV alike. Each wall
    // quad of an edge from outline sample j to the next sample k takes the UVs k, j, then j and k
    // moved TexThickness to the right of the edge.
    for (short meshType : {short(0), short(1)}) {
        SCOPED_TRACE(meshType == 0 ? "simple" : "quads");
        Rig rig;
        fourBoxes(*rig.rock, meshType);
        rig.rock->reset();
        const RockPiece& p = rig.piece(1);
        ASSERT_TRUE(p.live());
        unsigned corner = 0;
        int up = 0, down = 0;
        for (unsigned f = 0; f < p.polygonCount; ++f) {
            const unsigned n = static_cast<unsigned>(p.polygonCounts[f]);
            auto at = [&](unsigned c) { return p.polygonConnects[corner + c % n]; };
            auto uv = [&](unsigned c) {
                const unsigned id = static_cast<unsigned>(p.uvIds[corner + c % n]);
                return MFloatVector(p.uArray[id], p.vArray[id], 0.0f);
            };
            if (p.faceTypes[f] <= 1) {
                MVector normal(0.0, 0.0, 0.0);
                double uvArea = 0.0;
                for (unsigned c = 0; c < n; ++c) {
                    normal += (p.points[static_cast<unsigned>(at(c))] - p.points[static_cast<unsigned>(at(0))]) ^
                              (p.points[static_cast<unsigned>(at(c + 1))] - p.points[static_cast<unsigned>(at(0))]);
                    uvArea += uv(c).x * uv(c + 1).y - uv(c + 1).x * uv(c).y;
                }
                const double sign = p.faceTypes[f] == 0 ? 1.0 : -1.0;
                EXPECT_GT(sign * normal.z, 0.0) << "face " << f;
                EXPECT_GT(sign * uvArea, 0.0) << "face " << f;
                (p.faceTypes[f] == 0 ? up : down) += 1;
            } else {
                // Upper cap points: the wall's corners 1 and 0 (j and k); their UVs are the cap's.
                const int j = at(1), k = at(0);
                const MFloatVector wj(p.uArray[static_cast<unsigned>(j)], p.vArray[static_cast<unsigned>(j)], 0.0f);
                const MFloatVector wk(p.uArray[static_cast<unsigned>(k)], p.vArray[static_cast<unsigned>(k)], 0.0f);
                MFloatVector edge = wk - wj;
                edge.normalize();
                const MFloatVector right = MFloatVector(edge.y, -edge.x, 0.0f) * static_cast<float>(rig.rock->texThickness);
                const MFloatVector expected[4] = {wk, wj, wj + right, wk + right};
                for (unsigned c = 0; c < 4; ++c)
                    EXPECT_LT((uv(c) - expected[c]).length(), 1e-5f) << "wall " << f << " corner " << c;
            }
            corner += n;
        }
        EXPECT_EQ(up, down);
        EXPECT_GT(up, 0);
    }
}

TEST(SlabQuadMesher, SeamVerticesTakeTheKeysOfTheFirstColumnOrRow)
{
    // A 6 x 3 grid round a tube (two 3 x 3 pieces), and the same tube turned so that V is the
    // periodic direction (a 3 x 6 grid). On the seam the last piece's outline vertices take the
    // keys of the vertices at the start of the grid, where the first piece has the same keys.
    auto tubeV = [] {
        return surfaceData(2, 8, 1, 3, knots({0, 1}), knots({-2, -1, 0, 1, 2, 3, 4, 5, 6, 7}),
                           [](int i, int j) {
                               const double a = 2.0 * M_PI * (j % 5) / 5.0;
                               return MPoint(5.0 * std::cos(a), 5.0 * std::sin(a), 10.0 * i);
                           },
                           MFnNurbsSurface::kOpen, MFnNurbsSurface::kPeriodic);
    };
    for (bool alongU : {true, false})
        for (short meshType : {short(0), short(1)}) {
            SCOPED_TRACE(testing::Message() << (alongU ? "seam in U" : "seam in V") << ", mesh type " << meshType);
            Rig rig(alongU ? std::function<MObject()>(tube) : std::function<MObject()>(tubeV));
            Rock& r = *rig.rock;
            r.cellCountU = alongU ? 6 : 3;
            r.cellCountV = alongU ? 3 : 6;
            r.boxSizeU = r.boxSizeV = 3;
            r.meshType = meshType;
            r.reset();
            ASSERT_EQ(alongU, r.periodicU);
            ASSERT_NE(alongU, r.periodicV);
            const RockPiece& first = rig.piece(1);
            const RockPiece& last = rig.piece(2);
            ASSERT_TRUE(first.live() && last.live());
            const int perKey = meshType == 0 ? 1 : 3;
            int seam = 0;
            for (unsigned k = 0; k < last.outlineKeys.length(); ++k) {
                const double u = (last.outlineU[k] - r.uMin) / r.cellSizeU, v = (last.outlineV[k] - r.vMin) / r.cellSizeV;
                const bool onSeam = alongU ? std::fabs(u - 6) < 1e-4 : std::fabs(v - 6) < 1e-4;
                if (!onSeam)
                    continue;
                ++seam;
                const int X = alongU ? 0 : static_cast<int>(std::lround(u));
                const int Y = alongU ? static_cast<int>(std::lround(v)) : 0;
                EXPECT_EQ(last.outlineKeys[k], perKey * (Y * r.vertexCountU + X)) << "sample " << k;
                bool matched = false;
                for (unsigned q = 0; q < first.outlineKeys.length(); ++q)
                    matched = matched || (std::fabs(first.outlineU[q] - (r.uMin + X * r.cellSizeU)) < 1e-6 &&
                                          std::fabs(first.outlineV[q] - (r.vMin + Y * r.cellSizeV)) < 1e-6 &&
                                          first.outlineKeys[q] == last.outlineKeys[k]);
                EXPECT_TRUE(matched) << "sample " << k << " has the key of the first piece's vertex";
            }
            EXPECT_GE(seam, 2);
        }
}

TEST(SlabQuadMesher, ACrossingComesFromTheEdgeThroughTheCell)
{
    // Cell (1, 1) of two outlines: on its left side x = 1 the edge (0, 0)-(1, 1) only ends at
    // y = 1, the edge (1, 2)-(3, 1) that cuts the cell starts at y = 2; on its top side y = 2
    // the edge (0, 1)-(1, 2) only ends at x = 1, the edge (2, 2)-(1, 0) starts at x = 2.
    using Outline = std::vector<std::pair<double, double>>;
    const Outline left = {{0, 0}, {1, 1}, {1, 2}, {3, 1}, {3, 3}, {0, 3}};
    const Outline top = {{0, 1}, {1, 2}, {2, 2}, {1, 0}, {3, 0}, {3, 3}, {0, 3}};
    Rig rig;
    Rock& r = *rig.rock;
    auto use = [&](const Outline& o) {
        r.outlinePoints.clear();
        for (const auto& q : o)
            r.outlinePoints.append(MVector(q.first, q.second, 0.0));
        r.outlinePoints.append(r.outlinePoints[0]);
    };
    use(left);
    EXPECT_DOUBLE_EQ(r.outlineYAtX(1, 1, 2, 2), 2.0) << "D of cell (1, 1)";
    EXPECT_DOUBLE_EQ(r.outlineYAtX(2, 1, 2, 1), 1.5) << "B of cell (1, 1)";
    EXPECT_DOUBLE_EQ(r.outlineYAtX(1, 0, 1, 0), 1.0) << "B of cell (0, 0): the edge through it ends at y = 1";
    use(top);
    EXPECT_DOUBLE_EQ(r.outlineXAtY(2, 1, 2, 1), 2.0) << "C of cell (1, 1)";
    EXPECT_DOUBLE_EQ(r.outlineXAtY(1, 1, 2, 2), 1.5) << "A of cell (1, 1)";
}
