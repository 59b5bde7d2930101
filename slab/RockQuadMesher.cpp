// The quad mesher: the piece's outline is refined at every grid-line crossing, the grid under it
// is classified, and each cell of its bounding box becomes cap polygons by marching squares.
// Points are shared through three slots per grid vertex (the vertex, the crossing on the edge to
// its right, the crossing on the edge above it), so the caps form one connected mesh and
// neighbouring pieces make the same keys for the positions they share.
#include "slab/Rock.h"
#include "slab/OutlineEdgeIndex.h"

#include "foundation/RangeSort.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

namespace {

const double kNear = 1e-4;

// Whether a and b lie within kNear of each other in the plane. The distance is never below
// either coordinate's difference, so points apart along one axis are told without the root.
bool near(const MPoint& a, const MPoint& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y;
    if (std::fabs(dx) >= kNear || std::fabs(dy) >= kNear)
        return false;
    return std::hypot(dx, dy) < kNear;
}

double twiceArea(const std::vector<MPoint>& ring)
{
    double a = 0.0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const MPoint& p = ring[i];
        const MPoint& q = ring[(i + 1) % ring.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a;
}

// The cap polygons of one cell, each its points and their slots. The list is refilled for every
// cell of a piece, so it keeps the storage of the polygons it held before.
class CellPolygons {
public:
    using Polygon = std::pair<std::vector<MPoint>, std::vector<size_t>>;
    void clear() { count_ = 0; }
    void add(const std::vector<MPoint>& points, const std::vector<size_t>& slots)
    {
        if (count_ == polygons_.size())
            polygons_.emplace_back();
        polygons_[count_].first.assign(points.begin(), points.end());
        polygons_[count_].second.assign(slots.begin(), slots.end());
        ++count_;
    }
    double coveredArea() const
    {
        double a = 0.0;
        for (const Polygon& polygon : *this)
            a += twiceArea(polygon.first) / 2.0;
        return a;
    }
    const Polygon* begin() const { return polygons_.data(); }
    const Polygon* end() const { return polygons_.data() + count_; }
    void swap(CellPolygons& other)
    {
        polygons_.swap(other.polygons_);
        std::swap(count_, other.count_);
    }

private:
    std::vector<Polygon> polygons_;
    size_t count_ = 0;
};

// The closed outline (its last entry repeating the first) clipped to the box [x0, x0 + 1] x
// [y0, y0 + 1], as simple loops; the result is the area they cover. Outline vertices lie on grid
// points, so every point of a loop lies on the box's boundary.
double clipToCell(const MVectorArray& outline, int x0, int y0, std::vector<std::vector<MPoint>>& loops)
{
    std::vector<MPoint> ring, next;
    for (unsigned i = 0; i + 1 < outline.length(); ++i)
        ring.emplace_back(outline[i].x, outline[i].y, 0.0);
    auto clip = [&](int axis, double bound, bool keepAbove) {
        next.clear();
        auto coord = [&](const MPoint& q) { return axis == 0 ? q.x : q.y; };
        auto in = [&](const MPoint& q) { return keepAbove ? coord(q) >= bound : coord(q) <= bound; };
        for (size_t i = 0; i < ring.size(); ++i) {
            const MPoint& a = ring[i];
            const MPoint& b = ring[(i + 1) % ring.size()];
            if (in(a))
                next.push_back(a);
            if (in(a) != in(b)) {
                const double t = (bound - coord(a)) / (coord(b) - coord(a));
                MPoint c = a + (b - a) * t;
                (axis == 0 ? c.x : c.y) = bound;
                next.push_back(c);
            }
        }
        ring.swap(next);
    };
    clip(0, x0, true);
    clip(0, x0 + 1, false);
    clip(1, y0, true);
    clip(1, y0 + 1, false);
    const double area = ring.size() > 2 ? twiceArea(ring) / 2.0 : 0.0;

    // Clipping joins the parts of a cell along its sides: drop repeated points and the spikes
    // that run out along a side and back, then cut the ring where it meets itself.
    auto same = [](const MPoint& a, const MPoint& b) { return near(a, b); };
    for (bool changed = true; changed && ring.size() > 2;) {
        changed = false;
        for (size_t i = 0; i < ring.size() && ring.size() > 2; ++i) {
            const MPoint& prev = ring[(i + ring.size() - 1) % ring.size()];
            const MPoint& here = ring[i];
            const MPoint& after = ring[(i + 1) % ring.size()];
            const MVector in = here - prev, out = after - here;
            const bool backtrack = std::fabs(in.x * out.y - in.y * out.x) < 1e-12 && in.x * out.x + in.y * out.y < 0.0;
            if (same(here, prev) || backtrack) {
                ring.erase(ring.begin() + static_cast<long>(i));
                changed = true;
                break;
            }
        }
    }
    loops.clear();
    std::vector<std::vector<MPoint>> pending(1, ring);
    while (!pending.empty()) {
        std::vector<MPoint> loop = pending.back();
        pending.pop_back();
        bool split = false;
        for (size_t i = 0; i < loop.size() && !split; ++i)
            for (size_t j = i + 1; j < loop.size() && !split; ++j)
                if (same(loop[i], loop[j])) {
                    pending.emplace_back(loop.begin() + static_cast<long>(i), loop.begin() + static_cast<long>(j));
                    std::vector<MPoint> rest(loop.begin(), loop.begin() + static_cast<long>(i));
                    rest.insert(rest.end(), loop.begin() + static_cast<long>(j), loop.end());
                    pending.push_back(rest);
                    split = true;
                }
        if (!split && loop.size() > 2 && twiceArea(loop) > 1e-9)
            loops.push_back(loop);
    }
    return area;
}

// Sizes an array to `length` with capacity for `room` more, so that appending that many later does
// not move a large array to a new block.
template <class Array>
void sizeWithRoom(Array& array, unsigned length, unsigned room)
{
    array.setLength(length + room);
    array.setLength(length);
}

} // namespace

double Rock::outlineYAtX(double x, double low, double high, double otherX)
{
    return OutlineEdgeIndex(outlinePoints).yAtX(x, low, high, otherX);
}

double Rock::outlineXAtY(double y, double low, double high, double otherY)
{
    return OutlineEdgeIndex(outlinePoints).xAtY(y, low, high, otherY);
}

double Rock::segmentYAtX(double x, const MPoint& p, const MPoint& q)
{
    if (std::fabs(q.x - p.x) < 0.001)
        return q.y;
    return p.y + (q.y - p.y) / (q.x - p.x) * (x - p.x);
}

double Rock::segmentXAtY(double y, const MPoint& p, const MPoint& q)
{
    if (std::fabs(q.x - p.x) < 0.001)
        return q.x;
    const double m = (q.y - p.y) / (q.x - p.x);
    return (y - p.y + m * p.x) / m;
}

bool Rock::isInsideOutline(double x, double y)
{
    return OutlineEdgeIndex(outlinePoints).inside(x, y);
}

void Rock::buildQuadPiece(int piece)
{
    RockPiece& p = rockMesh->piece(piece);
    p.outlineNeighbours.clear();
    const unsigned n = outlinePoints.length();

    // 1. The outline refined at every grid-line crossing.
    std::vector<MPoint> refined;
    std::vector<int> refinedNb;
    MDoubleArray keys;
    MIntArray order;
    std::vector<MPoint> list;
    for (unsigned i = 0; i + 1 < n; ++i) {
        const MPoint P(outlinePoints[i]), Q(outlinePoints[i + 1]);
        list.assign(1, P);
        {
            const MPoint& a = P.x <= Q.x ? P : Q;
            const MPoint& b = P.x <= Q.x ? Q : P;
            for (int X = static_cast<int>(std::trunc(a.x + 1)); X < b.x; ++X)
                list.emplace_back(X, segmentYAtX(X, a, b), 0.0);
        }
        {
            const MPoint& a = P.y <= Q.y ? P : Q;
            const MPoint& b = P.y <= Q.y ? Q : P;
            for (int Y = static_cast<int>(std::trunc(a.y + 1)); Y < b.y; ++Y)
                list.emplace_back(segmentXAtY(Y, a, b), Y, 0.0);
        }
        const bool byX = std::fabs(P.x - Q.x) > std::fabs(P.y - Q.y);
        const bool ascending = (byX ? P.x - Q.x : P.y - Q.y) <= 0.0;
        keys.clear();
        order.clear();
        for (unsigned k = 0; k < list.size(); ++k) {
            keys.append(byX ? list[k].x : list[k].y);
            order.append(static_cast<int>(k));
        }
        sortDoubleRangeWithIndex(ascending, keys, order, 0, static_cast<int>(list.size()) - 1);
        for (unsigned k = 0; k < order.length(); ++k) {
            refined.push_back(list[static_cast<size_t>(order[k])]);
            refinedNb.push_back(outlineNeighbourIds[i]);
        }
    }
    // A crossing that repeats the one before it (a grid vertex met along both axes) goes.
    size_t kept = refined.empty() ? 0 : 1;
    for (size_t k = 1; k < refined.size(); ++k)
        if (!near(refined[k], refined[k - 1])) {
            refined[kept] = refined[k];
            refinedNb[kept++] = refinedNb[k];
        }
    refined.resize(kept);
    refinedNb.resize(kept);

    // 2. Bounds and vertex classes: 0 outside, 1 inside, 2 on the outline.
    int minX = 10000, minY = 10000, maxX = 0, maxY = 0;
    for (unsigned i = 0; i < n; ++i) {
        minX = std::min(minX, static_cast<int>(outlinePoints[i].x));
        minY = std::min(minY, static_cast<int>(outlinePoints[i].y));
        maxX = std::max(maxX, static_cast<int>(outlinePoints[i].x));
        maxY = std::max(maxY, static_cast<int>(outlinePoints[i].y));
    }
    const int W = maxX - minX + 1, H = maxY - minY + 1;
    const OutlineEdgeIndex edges(outlinePoints);
    std::vector<int> classes(static_cast<size_t>(W * H));
    std::vector<double> crossings;
    for (int Y = 0; Y < H; ++Y) {
        edges.rowCrossings(minY + Y, crossings);
        size_t passed = 0; // crossings at or before x
        for (int X = 0; X < W; ++X) {
            const double x = minX + X;
            while (passed < crossings.size() && crossings[passed] <= x)
                ++passed;
            classes[static_cast<size_t>(Y * W + X)] = static_cast<int>((crossings.size() - passed) % 2);
        }
    }
    for (const MPoint& q : refined) {
        const double fx = std::floor(q.x + 5e-6), fy = std::floor(q.y + 5e-6);
        const int X = static_cast<int>(fx) - minX, Y = static_cast<int>(fy) - minY;
        if (std::fabs(q.x - fx) < kNear && std::fabs(q.y - fy) < kNear && X >= 0 && X < W && Y >= 0 && Y < H)
            classes[static_cast<size_t>(Y * W + X)] = 2;
    }
    std::vector<int> slots(static_cast<size_t>(3 * (W + 1) * (H + 1)), -1);
    auto slotOf = [&](int X, int Y, int s) { return static_cast<size_t>(3 * ((Y - minY) * W + X - minX) + s); };

    // 3. Marching squares over the cells of the bounding box.
    std::vector<MPoint> polyPoints;
    std::vector<size_t> polySlots;
    CellPolygons cellPolygons;
    std::vector<std::vector<MPoint>> clipped;
    CellPolygons clippedPolygons;
    std::string cases[16];
    for (unsigned c = 0; c < 16; ++c)
        cases[c] = caseTable[c].asChar();
    // A cell with a corner on the outline that an outline edge runs through: only there can the
    // case text miss the outline's part of the cell (a cell no edge runs through is all in or out).
    auto cutThrough = [&](const int* cls, int x, int y) {
        return (cls[0] == 2 || cls[1] == 2 || cls[2] == 2 || cls[3] == 2) && edges.entersCell(x, y);
    };
    // The slot of a point on the boundary of cell (x, y): a corner, or a crossing on a side.
    auto boundarySlot = [&](const MPoint& q, int x, int y) {
        const int X = static_cast<int>(std::floor(q.x + 0.5)), Y = static_cast<int>(std::floor(q.y + 0.5));
        const bool onX = std::fabs(q.x - X) < kNear, onY = std::fabs(q.y - Y) < kNear;
        if (onX && onY)
            return slotOf(X, Y, 0);
        return onY ? slotOf(x, Y, 1) : slotOf(X, y, 2);
    };
    // The upper cap is gathered here and written to the piece once, with the lower cap beside it:
    // the piece's arrays are sized once instead of growing face by face. A face's corners are its
    // point ids, its UV ids and its cap entries alike.
    std::vector<MVector> capCoords;
    std::vector<int> capCorners, capSizes;
    {
        size_t covered = refined.size();
        for (int c : classes)
            covered += c != 0 ? 1 : 0;
        capCoords.reserve(covered);
        capCorners.reserve(4 * covered);
        capSizes.reserve(covered);
    }
    // A cap face on the given points, each new slot becoming a cap point.
    auto addCapFace = [&](const MPoint* points, const size_t* pointSlots, size_t count) {
        for (size_t k = 0; k < count; ++k) {
            int& slot = slots[pointSlots[k]];
            if (slot == -1) {
                slot = static_cast<int>(capCoords.size());
                capCoords.emplace_back(uMin + points[k].x * cellSizeU, vMin + points[k].y * cellSizeV, 0.0);
            }
            capCorners.push_back(slot);
        }
        capSizes.push_back(static_cast<int>(count));
    };
    // Most cells have all four corners inside, away from the outline: their case is the whole
    // cell, kept where its centre is inside, as the case text would have it.
    // Whether a centre is inside is read off the crossings of its row, found once a row.
    const bool wholeCellCase = cases[15] == "0123";
    std::vector<double> centreCrossings;
    for (int y = minY; y < maxY; ++y) {
        edges.rowCrossings(y + 0.5, centreCrossings);
        size_t centresPassed = 0; // crossings at or before the centre
        for (int x = minX; x < maxX; ++x) {
            const int cx[4] = {x, x + 1, x + 1, x}, cy[4] = {y, y, y + 1, y + 1};
            int cls[4], s[4] = {0, 0, 0, 0};
            for (int j = 0; j < 4; ++j)
                cls[j] = classes[static_cast<size_t>((cy[j] - minY) * W + cx[j] - minX)];
            const double centre = x + 0.5;
            while (centresPassed < centreCrossings.size() && centreCrossings[centresPassed] <= centre)
                ++centresPassed;
            if (wholeCellCase && cls[0] == 1 && cls[1] == 1 && cls[2] == 1 && cls[3] == 1) {
                if ((centreCrossings.size() - centresPassed) % 2 == 1) {
                    const MPoint corners[4] = {MPoint(x, y, 0.0), MPoint(x + 1, y, 0.0), MPoint(x + 1, y + 1, 0.0),
                                               MPoint(x, y + 1, 0.0)};
                    const size_t cornerSlots[4] = {slotOf(x, y, 0), slotOf(x + 1, y, 0), slotOf(x + 1, y + 1, 0),
                                                   slotOf(x, y + 1, 0)};
                    addCapFace(corners, cornerSlots, 4);
                }
                continue;
            }
            auto edgeTest = [&](int a, int b, double px, double py) {
                if (cls[a] == 2 && cls[b] == 2)
                    s[a] = s[b] = edges.inside(px, py) ? 1 : 0;
            };
            edgeTest(0, 1, x + 0.5, y + kNear);
            edgeTest(3, 2, x + 0.5, y + 1 - kNear);
            edgeTest(1, 2, x + 1 - kNear, y + 0.5);
            edgeTest(3, 0, x + kNear, y + 0.5);
            for (int j = 0; j < 4; ++j) {
                if (cls[j] != 2) {
                    s[j] = cls[j];
                    continue;
                }
                const int next = cls[(j + 1) % 4], prev = cls[(j + 3) % 4];
                if (next == 1 || prev == 1 || (next == 0 && prev == 0))
                    s[j] = 1;
            }
            cellPolygons.clear();
            const std::string& text = cases[8 * s[0] + 4 * s[1] + 2 * s[2] + s[3]];
            size_t start = 0;
            while (start <= text.size()) {
                size_t bar = text.find('|', start);
                if (bar == std::string::npos)
                    bar = text.size();
                polyPoints.clear();
                polySlots.clear();
                for (size_t c = start; c < bar; ++c) {
                    const char ch = text[c];
                    if (ch >= '0' && ch <= '3') {
                        const int j = ch - '0';
                        polyPoints.emplace_back(cx[j], cy[j], 0.0);
                        polySlots.push_back(slotOf(cx[j], cy[j], 0));
                    } else if (ch == 'A' || ch == 'C') {
                        const int row = ch == 'A' ? y : y + 1;
                        const double xa = edges.xAtY(row, x, x + 1, ch == 'A' ? y + 1 : y);
                        polyPoints.emplace_back(xa, row, 0.0);
                        polySlots.push_back(xa == x ? slotOf(x, row, 0) : xa == x + 1 ? slotOf(x + 1, row, 0)
                                                                                      : slotOf(x, row, 1));
                    } else {
                        const int column = ch == 'B' ? x + 1 : x;
                        const double yb = edges.yAtX(column, y, y + 1, ch == 'B' ? x : x + 1);
                        polyPoints.emplace_back(column, yb, 0.0);
                        polySlots.push_back(yb == y ? slotOf(column, y, 0) : yb == y + 1 ? slotOf(column, y + 1, 0)
                                                                                         : slotOf(column, y, 2));
                    }
                    const size_t m = polyPoints.size();
                    if (m > 1 && near(polyPoints[m - 1], polyPoints[m - 2])) {
                        polyPoints.pop_back();
                        polySlots.pop_back();
                    }
                }
                while (polyPoints.size() > 1 && near(polyPoints.back(), polyPoints.front())) {
                    polyPoints.pop_back();
                    polySlots.pop_back();
                }
                start = bar + 1;
                if (polyPoints.size() <= 2)
                    continue;
                MPoint centroid(0.0, 0.0, 0.0);
                for (const MPoint& q : polyPoints) {
                    centroid.x += q.x / polyPoints.size();
                    centroid.y += q.y / polyPoints.size();
                }
                if (!edges.inside(centroid.x, centroid.y))
                    continue;
                cellPolygons.add(polyPoints, polySlots);
            }
            // Where the outline meets a cell corner with two edges that both run into the cell,
            // the corner's single state cannot say which part of the cell is the piece's, and
            // the case text covers the wrong part; the cell then takes the outline clipped to it.
            // A side crossed twice has one slot for two points: such a cell keeps its case text.
            if (cutThrough(cls, x, y) && std::fabs(cellPolygons.coveredArea() - clipToCell(outlinePoints, x, y, clipped)) > 1e-6) {
                clippedPolygons.clear();
                std::map<size_t, MPoint> taken;
                bool fits = true;
                for (const std::vector<MPoint>& loop : clipped) {
                    polySlots.clear();
                    for (const MPoint& q : loop) {
                        const size_t slot = boundarySlot(q, x, y);
                        const int index = slots[slot];
                        const MPoint there = index == -1 ? q
                                                         : MPoint((capCoords[static_cast<size_t>(index)].x - uMin) / cellSizeU,
                                                                  (capCoords[static_cast<size_t>(index)].y - vMin) / cellSizeV, 0.0);
                        const MPoint& first = taken.emplace(slot, there).first->second;
                        fits = fits && near(first, q) && near(there, q);
                        polySlots.push_back(slot);
                    }
                    clippedPolygons.add(loop, polySlots);
                }
                if (fits)
                    cellPolygons.swap(clippedPolygons);
            }
            for (const auto& polygon : cellPolygons)
                addCapFace(polygon.first.data(), polygon.second.data(), polygon.first.size());
        }
    }

    // 4. The lower cap mirrors the upper one: its points follow the upper ones, and each lower
    // face is its upper face turned over onto them. The arrays are sized with room for the side
    // columns that follow: each outline sample has at most `profile` side points between its
    // upper and lower point, and one face fewer than the points of its column.
    const unsigned upper = static_cast<unsigned>(capCoords.size());
    const unsigned faces = static_cast<unsigned>(capSizes.size()), corners = static_cast<unsigned>(capCorners.size());
    const bool rampPoints = topoRampPointsOption == 1 || topoRampPointsOption == 2;
    const unsigned profile =
        rampPoints ? (topoRampPointsOption == 1 ? topoOuter : topoInner).ramp.positions().length()
                   : static_cast<unsigned>(std::max(0, bevelSegments >= 1 ? 2 * bevelSegments + edgeSegments : edgeSegments));
    const unsigned samples = static_cast<unsigned>(refined.size());
    const unsigned sidePoints = samples * profile, columnEntries = samples * (profile + 2),
                   sideFaces = samples * (profile + 1);
    p.upperCount = static_cast<int>(upper);
    p.upperFaceCount = static_cast<int>(faces);
    sizeWithRoom(p.surfaceCoords, 2 * upper, sidePoints);
    for (unsigned k = 0; k < upper; ++k)
        p.surfaceCoords[k] = p.surfaceCoords[upper + k] = capCoords[k];
    sizeWithRoom(p.vertexTable, 2 * corners, columnEntries);
    for (MIntArray* perCorner : {&p.polygonConnects, &p.uvIds})
        sizeWithRoom(*perCorner, 2 * corners, 4 * sideFaces);
    for (unsigned e = 0; e < corners; ++e) {
        const int corner = capCorners[e];
        p.vertexTable[e] = p.polygonConnects[e] = p.uvIds[e] = corner;
        p.vertexTable[corners + e] = p.upperCount + corner;
    }
    for (MIntArray* perFace : {&p.polygonCounts, &p.uvCounts, &p.faceIds, &p.faceCapFlags, &p.faceTypes})
        sizeWithRoom(*perFace, 2 * faces, sideFaces);
    for (unsigned f = 0, corner = 0; f < faces; ++f) {
        const unsigned count = static_cast<unsigned>(capSizes[f]);
        for (unsigned c = 0; c < count; ++c) {
            const unsigned from = corner + c, to = corners + corner + count - 1 - c;
            p.polygonConnects[to] = capCorners[from] + p.upperCount;
            p.uvIds[to] = capCorners[from];
        }
        corner += count;
        p.polygonCounts[f] = p.uvCounts[f] = p.polygonCounts[faces + f] = p.uvCounts[faces + f] = static_cast<int>(count);
        p.faceIds[f] = faceCounter++;
        p.faceCapFlags[f] = 1;
        p.faceTypes[f] = 0;
    }
    for (unsigned f = 0; f < faces; ++f) {
        p.faceIds[faces + f] = faceCounter++;
        p.faceCapFlags[faces + f] = 1;
        p.faceTypes[faces + f] = 1;
    }
    p.polygonCount = 2 * faces;
    const unsigned first = p.points.length(), firstUV = p.uArray.length();
    sizeWithRoom(p.points, first + 2 * upper, sidePoints);
    sizeWithRoom(p.normals, first + 2 * upper, sidePoints);
    for (unsigned k = 0; k < upper; ++k) {
        MVector normal;
        placeCapPair(p.surfaceCoords[k].x, p.surfaceCoords[k].y, p.points[first + k], p.points[first + upper + k],
                     normal);
        p.normals[first + k] = normal;
        p.normals[first + upper + k] = -normal;
    }
    sizeWithRoom(p.uArray, firstUV + 2 * upper, 2 * columnEntries);
    sizeWithRoom(p.vArray, firstUV + 2 * upper, 2 * columnEntries);
    for (unsigned k = 0; k < 2 * upper; ++k) {
        p.uArray[firstUV + k] = static_cast<float>(p.surfaceCoords[k].x);
        p.vArray[firstUV + k] = static_cast<float>(p.surfaceCoords[k].y);
    }
    p.pointCount = p.points.length();

    // 5. The refined outline onto the cap points.
    for (size_t k = 0; k < refined.size(); ++k) {
        const double qx = refined[k].x, qy = refined[k].y;
        const int X = static_cast<int>(std::floor(qx + 5e-4)), Y = static_cast<int>(std::floor(qy + 5e-4));
        const bool onX = std::fabs(qx - X) <= 0.001, onY = std::fabs(qy - Y) <= 0.001;
        const int s = onX && onY ? 0 : onY ? 1 : onX ? 2 : 3;
        int index = -1;
        if (s < 3 && X >= minX && X <= maxX && Y >= minY && Y <= maxY)
            index = slots[slotOf(X, Y, s)];
        if (index == -1) {
            // An outline vertex no cap face stands on (a spike thinner than a cell side can
            // hold): the piece cannot get its walls.
            warn("piece " + std::to_string(piece) + " cannot be meshed with quads, the piece is left out");
            p.invalid = true;
            return;
        }
        p.outlineVertexPoints.append(index);
        p.outlineNeighbours.append(refinedNb[k]);
        int key = 3 * (Y * vertexCountU + X) + s;
        if (s == 0 && periodicU && X == cellEndU)
            key = 3 * Y * vertexCountU;
        else if (s == 0 && periodicV && Y == cellEndV)
            key = 3 * X;
        p.outlineKeys.append(key);
    }
    p.capPointCount = 2 * p.upperCount;
    p.capUVCount = static_cast<int>(p.uArray.length());
    p.capFaceCount = static_cast<int>(p.polygonCount);
    for (unsigned k = 0; k < p.outlineVertexPoints.length(); ++k) {
        p.outlineU.append(p.uArray[static_cast<unsigned>(p.outlineVertexPoints[k])]);
        p.outlineV.append(p.vArray[static_cast<unsigned>(p.outlineVertexPoints[k])]);
    }
    buildSideColumns(p, p.outlineU, p.outlineV, p.outlineVertexPoints, p.outlineKeys, p.outlineNeighbours, true);
    buildExtents(p, piece, true, minX, minY, maxX, maxY);
}
