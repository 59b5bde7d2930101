// The parts both piece meshers share: crease-corrected cap points, side profiles, side columns
// and quads, and the extents of a piece; and the Simple mesher, whose caps are the outline itself.
#include "slab/Rock.h"

#include "slab/FarthestPair.h"

#include <algorithm>
#include <cmath>

namespace {

// Half pi rounded up in the last digit, so its cosine is about -5e-12 and not zero, which is far
// below what matters in the float results.
const double kQuarterTurn = 1.5707963268;

// The unit direction of d turned a quarter turn clockwise about Z (zero stays zero).
MFloatVector clockwiseNormal(MFloatVector d)
{
    d.normalize();
    // The negative angle makes the turn clockwise: (1, 0) becomes (0, -1) and (0, 1) becomes (1,
    // 0), up to rounding.
    const double c = std::cos(-kQuarterTurn), s = std::sin(-kQuarterTurn);
    return MFloatVector(static_cast<float>(c * d.x - s * d.y), static_cast<float>(s * d.x + c * d.y), 0.0f);
}

// Returns radians from 0 to pi. A vector without length has no direction, so it counts as zero
// angle and avoids a division by zero.
double angleBetween(const MVector& a, const MVector& b)
{
    const double la = a.length(), lb = b.length();
    if (la == 0.0 || lb == 0.0)
        return 0.0;
    // Rounding can push the quotient of two parallel vectors just past 1, where acos gives NaN;
    // the clamp keeps it in range.
    return std::acos(std::max(-1.0, std::min(1.0, (a * b) / (la * lb))));
}

} // namespace

// A degree 1 direction can fold at its knots, where one normal does not serve both sides. The
// method samples normals a small step to either side, averages them, and derives the stretch that
// keeps an offset at full distance from both faces. The result is true when that stretch differs
// from 1. For a surface with no degree 1 direction it returns false and leaves factor unwritten,
// so the caller must not read it then.
bool Rock::creaseNormal(double u, double v, MVector& normal, double& factor)
{
    ZqModel& deform = *targetSurfaces[0];
    const bool linearU = deformFn.degreeU() == 1, linearV = deformFn.degreeV() == 1;
    if (!linearU && !linearV) {
        normal = deform.normalAt(u, v, MSpace::kObject);
        return false;
    }
    // Steps t by d within the range. A closed direction that runs past one end lands exactly on
    // the other end, without carrying the excess; an open one stops at its end. In a range of 0 to
    // 4, 3.995 plus 0.01 gives 0 when closed and 4 when open.
    auto shifted = [](double t, double d, double low, double high, bool closed) {
        double r = t + d;
        if (closed && d > 0.0 && r > high)
            r = low;
        if (closed && d < 0.0 && r < low)
            r = high;
        return d > 0.0 ? std::min(r, high) : std::max(r, low);
    };
    // Comparing with kOpen makes closed and periodic forms wrap alike.
    const bool closedU = deformFn.formInU() != MFnNurbsSurface::kOpen;
    const bool closedV = deformFn.formInV() != MFnNurbsSurface::kOpen;
    const double up = shifted(u, 0.01, uMin, uMax, closedU), um = shifted(u, -0.01, uMin, uMax, closedU);
    const double vp = shifted(v, 0.01, vMin, vMax, closedV), vm = shifted(v, -0.01, vMin, vMax, closedV);
    MVector s[4];
    int count;
    // With folds possible both ways the four samples sit diagonally around the point. Their order
    // matters below: the first two differ in U alone, the second and third in both directions.
    if (linearU && linearV) {
        s[0] = deform.normalAt(up, vp, MSpace::kObject);
        s[1] = deform.normalAt(um, vp, MSpace::kObject);
        s[2] = deform.normalAt(up, vm, MSpace::kObject);
        s[3] = deform.normalAt(um, vm, MSpace::kObject);
        count = 4;
    } else if (linearU) {
        s[0] = deform.normalAt(up, v, MSpace::kObject);
        s[1] = deform.normalAt(um, v, MSpace::kObject);
        count = 2;
    } else {
        s[0] = deform.normalAt(u, vp, MSpace::kObject);
        s[1] = deform.normalAt(u, vm, MSpace::kObject);
        count = 2;
    }
    // This is the mitre length for half the angle between the sides: normals 90 degrees apart give
    // 1 / cos(45 degrees), about 1.414, and equal normals give 1.
    factor = 1.0 / std::cos(angleBetween(s[0], s[1]) / 2.0);
    // A fold met only when moving in V leaves the first pair equal, so the diagonal pair is tried
    // when the first shows none.
    if (count == 4 && factor == 1.0)
        factor = 1.0 / std::cos(angleBetween(s[1], s[2]) / 2.0);
    MVector mean(0.0, 0.0, 0.0);
    for (int i = 0; i < count; ++i)
        mean += s[i];
    normal = mean / count;
    normal.normalize();
    // Even when this is false the normal holds the averaged samples and is ready for use.
    return factor != 1.0;
}

// The cross product of the line's direction with the vector from a to p, divided by the line's
// length. Points to the left of a towards b are positive: for a (0, 0), b (2, 0) and p (1, 3) it
// is 6 / 2 = 3. If a and b coincide there is no line and the result is 0.
float Rock::signedLineDistance(float pu, float pv, float au, float av, float bu, float bv)
{
    const float length = std::sqrt((bu - au) * (bu - au) + (bv - av) * (bv - av));
    if (length == 0.0f)
        return 0.0f;
    return ((bu - au) * (pv - av) - (bv - av) * (pu - au)) / length;
}

// Finds the two cap points that belong to one surface parameter. normalOffset moves both along the
// normal and thickness separates them: offset 0.2 and thickness 1 put the upper point at 0.2 and
// the lower at -0.8. At a crease both distances grow by the same factor k.
void Rock::placeCapPair(double u, double v, MPoint& upper, MPoint& lower, MVector& normal)
{
    ZqModel& deform = *targetSurfaces[0];
    MPoint P;
    double k = 1.0;
    if (deformFn.degreeU() != 1 && deformFn.degreeV() != 1) {
        // No crease to bridge: the normal is the surface's own, found with the point.
        deform.pointAndNormalAt(u, v, MSpace::kObject, P, normal);
    } else {
        P = deform.pointAtParam(u, v, 0.0, MSpace::kObject);
        // creaseNormal fills the normal whichever way it returns; its result governs the factor
        // alone.
        if (!creaseNormal(u, v, normal, k))
            k = 1.0;
    }
    upper = P + normal * (k * normalOffset);
    lower = P - normal * (k * thickness) + normal * (k * normalOffset);
}

namespace {

// G runs from the vertex's UV to the following edge's end, H to the preceding edge's end.
void stripLists(const MDoubleArray& ts, const MFloatVector& w, const MFloatVector& gN, const MFloatVector& gP,
                MFloatVectorArray& G, MFloatVectorArray& H)
{
    // Both lists begin with the vertex's own UV and close with the far end, so they hold two
    // entries more than ts. Those two belong to the upper and lower cap points, which are not
    // among the side points.
    G.append(w);
    H.append(w);
    for (unsigned i = 0; i < ts.length(); ++i) {
        const float t = static_cast<float>(ts[i]);
        G.append(w + (gN - w) * t);
        H.append(w + (gP - w) * t);
    }
    G.append(gN);
    H.append(gP);
}

// The column's side points and UV lists from its profile parameters.
void finishStrip(const MDoubleArray& ts, const MPoint& T, const MPoint& L, const MFloatVector& w,
                 const MFloatVector& gN, const MFloatVector& gP, MPointArray& side, MFloatVectorArray& G,
                 MFloatVectorArray& H)
{
    // buildSideColumns passes the same arrays for one vertex after another, so what the last
    // column left must go first.
    side.clear();
    G.clear();
    H.clear();
    // Points and UVs are spaced by the same parameters, which keeps the texture in step with the
    // geometry down the side.
    for (unsigned i = 0; i < ts.length(); ++i)
        side.append(T + (L - T) * ts[i]);
    stripLists(ts, w, gN, gP, G, H);
}

} // namespace

// Fills parameters with depths strictly between the upper point at 0 and the lower at 1. With two
// bevel segments, one edge segment and an offset of 0.1 they are 0.05, 0.1, 0.5, 0.9 and 0.95.
void Rock::buildBevelStrip(const MPoint& upper, const MPoint& lower, const MFloatVector& uv,
                           const MFloatVector& nextEnd, const MFloatVector& previousEnd, MPointArray& sidePoints,
                           MFloatVectorArray& listG, MFloatVectorArray& listH, MDoubleArray& parameters)
{
    parameters.clear();
    // With zero thickness the two cap points coincide; the column then gets no side points, and
    // its UV lists hold just their two ends.
    if (upper.distanceTo(lower) > 0.0) {
        const int B = bevelSegments, E = edgeSegments;
        const double b = bevelOffset;
        if (B >= 1) {
            for (int k = 1; k <= B; ++k)
                parameters.append(b * k / B);
            // Splits the stretch between the bevels into E + 1 equal parts. The loop below stops
            // at the last inner division, because the lower bevel's loop starts at k = 0 and so
            // adds 1 - b itself.
            const double s = (1.0 - 2.0 * b) / (E + 1);
            for (int k = 1; k <= E; ++k)
                parameters.append(b + k * s);
            for (int k = 0; k < B; ++k)
                parameters.append(1.0 - b + b * k / B);
        } else {
            // Without bevel segments the offset plays no part: three edge segments give 0.25, 0.5
            // and 0.75.
            for (int k = 1; k <= E; ++k)
                parameters.append(static_cast<double>(k) / (E + 1));
        }
    }
    finishStrip(parameters, upper, lower, uv, nextEnd, previousEnd, sidePoints, listG, listH);
}

// Places side points at the layer's ramp positions, so that the geometry has a row where the ramp
// has a key. Positions of 0 or less and of 1 or more are dropped, since the cap points stand
// there: keys at 0, 0.25, 0.75 and 1 give two side points.
void Rock::buildRampStrip(const TopoLayer& layer, const MPoint& upper, const MPoint& lower, const MFloatVector& uv,
                          const MFloatVector& nextEnd, const MFloatVector& previousEnd, MPointArray& sidePoints,
                          MFloatVectorArray& listG, MFloatVectorArray& listH, MDoubleArray& parameters)
{
    parameters.clear();
    const MFloatArray& positions = layer.ramp.positions();
    for (unsigned i = 0; i < positions.length(); ++i) {
        // Stopping here relies on positions in ascending order.
        if (positions[i] >= 1.0f)
            break;
        if (positions[i] > 0.0f)
            parameters.append(positions[i]);
    }
    finishStrip(parameters, upper, lower, uv, nextEnd, previousEnd, sidePoints, listG, listH);
}

// Adds one polygon to the piece's parallel face arrays, so they must be extended together. The
// calls here use type 0 for the upper cap, 1 for the lower, 2 for a side facing a neighbour and 3
// for an open side. faceCounter belongs to the engine, so face ids run on from one piece to the
// next.
void Rock::appendFace(RockPiece& p, const int* pts, const int* uvs, int count, int capFlag, int type)
{
    p.polygonCounts.append(count);
    p.uvCounts.append(count);
    for (int c = 0; c < count; ++c) {
        p.polygonConnects.append(pts[c]);
        p.uvIds.append(uvs[c]);
    }
    p.faceIds.append(faceCounter++);
    p.faceCapFlags.append(capFlag);
    p.faceTypes.append(type);
    ++p.polygonCount;
}

// Builds a column of points under each outline vertex, then joins neighbouring columns with quads.
// The cap points, vertexTable, upperCount and capUVCount must be in place before the call, and
// capUVCount must equal the number of UVs stored so far, since the face indices are counted from
// it.
void Rock::buildSideColumns(RockPiece& p, const MFloatArray& us, const MFloatArray& vs, const MIntArray& upperIds,
                            const MIntArray& keys, const MIntArray& neighbours, bool quads)
{
    const int r = static_cast<int>(us.length());
    const int capEntries = static_cast<int>(p.vertexTable.length());
    // Side keys start past the grid's vertex ids, and the 50 used below gives each outline key its
    // own block of rows, so a row index must stay under 50. On a 10 by 10 grid without quads, key
    // 7 and row 3 give 100 + 350 + 3 = 453.
    const int keyBase = (quads ? 3 : 1) * vertexCountU * vertexCountV;
    MPointArray side;
    MFloatVectorArray G, H, allH;
    MDoubleArray ts;
    int C = 2;
    for (int j = 0; j < r; ++j) {
        const unsigned uj = static_cast<unsigned>(j);
        const unsigned next = static_cast<unsigned>((j + 1) % r), prev = static_cast<unsigned>((j + r - 1) % r);
        const MFloatVector w(us[uj], vs[uj], 0.0f);
        const MFloatVector wn(us[next], vs[next], 0.0f), wp(us[prev], vs[prev], 0.0f);
        // The side unfolds in UV space at right angles to its edge, by texThickness. For a
        // counter-clockwise outline that is outwards. A corner needs two such ends because the
        // edges meeting there unfold in different directions.
        const MFloatVector gN = w + clockwiseNormal(wn - w) * static_cast<float>(texThickness);
        const MFloatVector gP = w + clockwiseNormal(w - wp) * static_cast<float>(texThickness);
        const int upper = upperIds[uj];
        p.vertexTable.append(upper);
        // These are copies because the appends below can move the array's storage.
        const MPoint T = p.points[static_cast<unsigned>(upper)];
        const MPoint L = p.points[static_cast<unsigned>(upper + p.upperCount)];
        if (topoRampPointsOption == 1 || topoRampPointsOption == 2)
            buildRampStrip(topoRampPointsOption == 1 ? topoOuter : topoInner, T, L, w, gN, gP, side, G, H, ts);
        else
            buildBevelStrip(T, L, w, gN, gP, side, G, H, ts);
        for (unsigned i = 0; i < side.length(); ++i) {
            const int q = static_cast<int>(p.points.length());
            p.vertexTable.append(q);
            p.sidePoints.append(q);
            p.points.append(side[i]);
            // A zero normal holds the place, so that normals keeps the same indices as points.
            p.normals.append(MVector(0.0, 0.0, 0.0));
            p.surfaceCoords.append(MVector(us[uj], vs[uj], ts[i]));
            p.sideKeys.append(keyBase + 50 * keys[uj] + static_cast<int>(i));
        }
        for (unsigned i = 0; i < G.length(); ++i) {
            p.uArray.append(G[i].x);
            p.vArray.append(G[i].y);
        }
        // The lists for the preceding edges wait until the loop is done. This gives two solid
        // blocks of UVs, both addressed as C times the vertex plus the row.
        for (unsigned i = 0; i < H.length(); ++i)
            allH.append(H[i]);
        p.vertexTable.append(upper + p.upperCount);
        // The indexing below uses this one length, so the columns of a piece must have equal
        // lengths.
        C = static_cast<int>(G.length());
    }
    p.columnLength = C;
    p.columnSegments = C - 1;
    p.sideUVSplit = static_cast<int>(p.uArray.length());
    for (unsigned i = 0; i < allH.length(); ++i) {
        p.uArray.append(allH[i].x);
        p.vArray.append(allH[i].y);
    }
    // Row 0 is the upper cap point and row C - 1 the lower one, with the side points between.
    auto entry = [&](int k, int row) { return p.vertexTable[static_cast<unsigned>(capEntries + C * k + row)]; };
    for (int j = 0; j < r; ++j) {
        const int next = (j + 1) % r;
        const bool open = neighbours[static_cast<unsigned>(j)] == -1;
        for (int row = 0; row < C - 1; ++row) {
            const int pts[4] = {entry(next, row), entry(j, row), entry(j, row + 1), entry(next, row + 1)};
            // The corner at next takes its list for the preceding edge and the corner at j its
            // list for the following edge, which are the same edge, so the quad is unfolded in one
            // direction. With 4 vertices, C = 3 and 8 cap UVs the split is 20, and vertex 1, row 0
            // uses 26, 11, 12 and 27.
            const int uvs[4] = {p.sideUVSplit + C * next + row, p.capUVCount + C * j + row,
                                p.capUVCount + C * j + row + 1, p.sideUVSplit + C * next + row + 1};
            appendFace(p, pts, uvs, 4, open ? 1 : 0, open ? 3 : 2);
        }
    }
    p.pointCount = p.points.length();
}

// Measures the finished piece and sizes its per-point state. It must come after the side columns,
// because the topo arrays take their length from pointCount and the current points are taken from
// the rest points.
void Rock::buildExtents(RockPiece& p, int piece, bool quads, int minX, int minY, int maxX, int maxY)
{
    ZqModel& deform = *targetSurfaces[0];
    const MVector centre = pieceCentres[static_cast<unsigned>(piece)];
    p.centreUV = centre;
    const float cu = static_cast<float>(centre.x), cv = static_cast<float>(centre.y);
    p.centreOffset = deform.pointAtParam(p.outlineU[0], p.outlineV[0], 0.0, MSpace::kObject) -
                     deform.pointAtParam(cu, cv, 0.0, MSpace::kObject);

    const int r = static_cast<int>(p.outlineU.length());
    int bestJ, bestI;
    farthestSamplePair(p.outlineU, p.outlineV, bestJ, bestI);
    p.chordStart = p.outlineVertexPoints[static_cast<unsigned>(bestJ)];
    // Adding upperCount moves this end to the lower cap, so the chord crosses the thickness as
    // well as the outline.
    p.chordEnd = p.outlineVertexPoints[static_cast<unsigned>(bestI)] + p.upperCount;

    if (!quads) {
        const float uj = p.outlineU[static_cast<unsigned>(bestJ)], vj = p.outlineV[static_cast<unsigned>(bestJ)];
        const float ui = p.outlineU[static_cast<unsigned>(bestI)], vi = p.outlineV[static_cast<unsigned>(bestI)];
        // Starting from zero means that a side of the chord with no outline point beyond it keeps
        // distance 0 and index -1.
        p.chordMaxDistance = p.chordMinDistance = 0.0f;
        p.chordMaxIndex = p.chordMinIndex = -1;
        for (int k = 0; k < r; ++k) {
            const float d = signedLineDistance(p.outlineU[static_cast<unsigned>(k)], p.outlineV[static_cast<unsigned>(k)],
                                               uj, vj, ui, vi);
            if (d > p.chordMaxDistance) {
                p.chordMaxDistance = d;
                p.chordMaxIndex = k;
            }
            if (d < p.chordMinDistance) {
                p.chordMinDistance = d;
                p.chordMinIndex = k;
            }
        }
        // Distances of -1 and 3 give a width of 4 and a centre 1 to the left of the chord.
        p.chordWidth = std::fabs(p.chordMinDistance) + std::fabs(p.chordMaxDistance);
        p.chordCentreOffset = (p.chordMinDistance + p.chordMaxDistance) / 2.0f;
        p.chordMidU = uj + (ui - uj) / 2.0f;
        p.chordMidV = vj + (vi - vj) / 2.0f;
        p.chordDirection = MFloatVector(ui - uj, vi - vj, 0.0f).normal();
        p.uvMin = MFloatVector(10000.0f, 10000.0f, 10000.0f);
        p.uvMax = MFloatVector(-10000.0f, -10000.0f, -10000.0f);
        for (int k = 0; k < r; ++k) {
            p.uvMin.x = std::min(p.uvMin.x, p.outlineU[static_cast<unsigned>(k)]);
            p.uvMin.y = std::min(p.uvMin.y, p.outlineV[static_cast<unsigned>(k)]);
            p.uvMax.x = std::max(p.uvMax.x, p.outlineU[static_cast<unsigned>(k)]);
            p.uvMax.y = std::max(p.uvMax.y, p.outlineV[static_cast<unsigned>(k)]);
        }
    } else {
        // Here the bounds come straight from the grid cells the caller gives, without a look at
        // the outline.
        p.uvMin.x = static_cast<float>(uMin + minX * cellSizeU);
        p.uvMin.y = static_cast<float>(vMin + minY * cellSizeV);
        p.uvMax.x = static_cast<float>(uMin + maxX * cellSizeU);
        p.uvMax.y = static_cast<float>(vMin + maxY * cellSizeV);
    }

    p.crackOpenBits.reset(new BitArray(static_cast<std::uint32_t>(r)));
    p.crackBits.reset(new BitArray(static_cast<std::uint32_t>(r)));
    p.topoBefore.setLength(p.pointCount);
    p.topoAfter.setLength(p.pointCount);
    p.topoHeight.setLength(p.pointCount);
    for (unsigned k = 0; k < p.pointCount; ++k) {
        p.topoBefore[k] = p.topoAfter[k] = 0.0f;
        p.topoHeight[k] = 0.0;
    }
    if (quads) {
        const unsigned first = p.uvRadials.length(), uvs = p.uArray.length();
        p.uvRadials.setLength(first + uvs);
        for (unsigned k = 0; k < uvs; ++k) {
            const float du = p.uArray[k] - cu, dv = p.vArray[k] - cv;
            const float d = std::sqrt(du * du + dv * dv);
            // Stores the unit direction from the centre in x and y and the distance in z: an
            // offset of (3, 4) becomes (0.6, 0.8, 5). A UV on the centre has no direction and
            // stays zero.
            p.uvRadials[first + k] = d > 0.0f ? MFloatVector(du / d, dv / d, d) : MFloatVector(0.0f, 0.0f, 0.0f);
        }
    }
    // Until the first step places the piece it stands at rest.
    p.currentPoints = p.points;
    p.currentNormals = p.normals;
}

// Makes the upper cap and the lower cap as one polygon each, then adds sides and extents.
// outlinePoints and the piece's outlineGridIds must already be filled.
void Rock::buildSimplePiece(int piece)
{
    RockPiece& p = rockMesh->piece(piece);
    // The last outline point is left out, since the side columns join the last vertex to the first
    // by taking indices modulo r.
    const int r = static_cast<int>(outlinePoints.length()) - 1;
    // Lower points wait here so that the upper ones come first without gaps; upper point i then
    // has its partner at i + upperCount, which the side columns and the chord rely on.
    MPointArray lowers;
    MVectorArray lowerNormals;
    for (int j = 0; j < r; ++j) {
        const unsigned uj = static_cast<unsigned>(j);
        const double u = uMin + outlinePoints[uj].x * cellSizeU, v = vMin + outlinePoints[uj].y * cellSizeV;
        p.outlineU.append(static_cast<float>(u));
        p.outlineV.append(static_cast<float>(v));
        int id = p.outlineGridIds[uj];
        if (periodicU || periodicV) {
            // A vertex on the closing seam takes the id of its twin on the opening seam, so both
            // get one key. With vertexCountU 5 and cellEndU 4, id 9 is column 4 of row 1 and
            // becomes 5.
            const int column = id % vertexCountU, row = id / vertexCountU;
            if (column == cellEndU && periodicU)
                id = vertexCountU * row;
            if (row == cellEndV && periodicV)
                id = column;
            p.outlineGridIds[uj] = id;
        }
        p.outlineVertexPoints.append(j);
        p.outlineKeys.append(id);
        MPoint upper, lower;
        MVector n;
        placeCapPair(u, v, upper, lower, n);
        p.points.append(upper);
        p.normals.append(n);
        p.uArray.append(static_cast<float>(u));
        p.vArray.append(static_cast<float>(v));
        p.vertexTable.append(j);
        p.surfaceCoords.append(MVector(u, v, 0.0));
        lowers.append(lower);
        lowerNormals.append(-n);
    }
    p.upperCount = r;
    for (int j = 0; j < r; ++j) {
        const unsigned uj = static_cast<unsigned>(j);
        p.points.append(lowers[uj]);
        p.normals.append(lowerNormals[uj]);
        p.uArray.append(p.outlineU[uj]);
        p.vArray.append(p.outlineV[uj]);
        p.vertexTable.append(r + j);
        p.surfaceCoords.append(MVector(p.outlineU[uj], p.outlineV[uj], 0.0));
    }
    std::vector<int> pts(static_cast<size_t>(r)), uvs(static_cast<size_t>(r));
    for (int j = 0; j < r; ++j)
        pts[static_cast<size_t>(j)] = uvs[static_cast<size_t>(j)] = j;
    appendFace(p, pts.data(), uvs.data(), r, 1, 0);
    // The lower cap runs backwards so that it faces away from the upper one: with r = 4 its
    // corners are 7, 6, 5, 4.
    for (int j = 0; j < r; ++j)
        pts[static_cast<size_t>(j)] = uvs[static_cast<size_t>(j)] = r + (r - 1 - j);
    appendFace(p, pts.data(), uvs.data(), r, 1, 1);
    p.capPointCount = 2 * r;
    p.capUVCount = 2 * r;
    p.capFaceCount = 2;
    p.outlineNeighbours = outlineNeighbourIds;
    p.pointCount = p.points.length();
    buildSideColumns(p, p.outlineU, p.outlineV, p.outlineVertexPoints, p.outlineKeys, outlineNeighbourIds, false);
    buildExtents(p, piece, false, 0, 0, 0, 0);
}
