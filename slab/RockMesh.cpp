#include "slab/RockMesh.h"
#include "foundation/SameBits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

RockMesh::RockMesh(const MDataHandle& outMesh) : Mesh(outMesh, 1)
{
    pieces.emplace_back(new RockPiece);
}

RockMesh::~RockMesh() = default;

MIntArray RockMesh::ints(const std::vector<int>& values)
{
    return values.empty() ? MIntArray() : MIntArray(values.data(), static_cast<unsigned>(values.size()));
}

MPointArray RockMesh::restPoints() const
{
    return restPoints_.empty() ? MPointArray()
                               : MPointArray(restPoints_.data(), static_cast<unsigned>(restPoints_.size()));
}

MVectorArray RockMesh::pointNormals() const
{
    return pointNormals_.empty() ? MVectorArray()
                                 : MVectorArray(pointNormals_.data(), static_cast<unsigned>(pointNormals_.size()));
}

std::vector<std::unique_ptr<RockPiece>>& RockMesh::allocatePieces(int n)
{
    pieces.clear();
    pieceCount = n < 0 ? 0 : n;
    pieces.reserve(static_cast<size_t>(pieceCount) + 1);
    for (int i = 0; i <= pieceCount; ++i)
        pieces.emplace_back(new RockPiece);
    return pieces;
}

// Picks the pieces this frame lays out (the live ones; a piece released in the frame is laid out
// once more, then never again) and restarts the output counts.
void RockMesh::startOutput()
{
    outputPieces_.clear();
    for (int i = 1; i <= pieceCount; ++i) {
        RockPiece& p = piece(i);
        if (!p.live())
            continue;
        outputPieces_.push_back(i);
        if (p.released)
            p.removed = true;
    }
    numPoints = 0;
    numPolygons = 0;
    polygonCursor_ = connectCursor_ = uvCursor_ = uvIdCursor_ = 0;
}

// Every output buffer is sized once for the frame and filled in place: the assembly runs every
// frame over every piece, and growing the arrays element by element would cost more than the
// layout itself. The buffers keep their room from frame to frame.
void RockMesh::sizeOutput(unsigned pointTotal)
{
    unsigned polygons = 0, connects = 0, uvs = 0, uvCorners = 0;
    for (int i : outputPieces_) {
        const RockPiece& p = piece(i);
        polygons += p.polygonCount;
        connects += p.polygonConnects.length();
        uvs += p.uArray.length();
        uvCorners += p.uvIds.length();
    }
    points.setLength(pointTotal);
    restPoints_.resize(pointTotal);
    pointNormals_.resize(pointTotal);
    polygonCounts_.resize(polygons);
    uvCounts_.resize(polygons);
    faceIds_.resize(polygons);
    faceCapFlags_.resize(polygons);
    faceTypes_.resize(polygons);
    polygonConnects_.resize(connects);
    uValues_.resize(uvs);
    vValues_.resize(uvs);
    uvIds_.resize(uvCorners);
    numPoints = static_cast<int>(pointTotal);
}

namespace {

// The element loops below read a piece's array four elements at a time: four reads of neighbouring
// elements, which the compiler may join into one where the array's storage allows, and one store
// of the four into our buffer. Each store also gathers which bits it changed in what the buffer
// held: the buffers keep the last frame's layout, and most frames lay out the same faces again.
// Elements are 4-byte numbers.
class Stores {
public:
    explicit Stores(bool& changed) : changed_(changed) {}
    ~Stores() { changed_ = changed_ || any(); }
    Stores(const Stores&) = delete;
    Stores& operator=(const Stores&) = delete;

    template <typename T>
    void four(T* out, const T (&values)[4])
    {
        static_assert(sizeof(T) == 4, "4-byte numbers");
#if KOLVEX_VECTOR_LANES
        Bits4 was, now;
        std::memcpy(&was, out, sizeof was);
        std::memcpy(&now, values, sizeof now);
        diff4_ |= was ^ now;
        std::memcpy(out, &now, sizeof now);
#else
        for (int k = 0; k < 4; ++k)
            one(out + k, values[k]);
#endif
    }
    template <typename T>
    void one(T* out, T value)
    {
        static_assert(sizeof(T) == 4, "4-byte numbers");
        std::uint32_t was, now;
        std::memcpy(&was, out, 4);
        std::memcpy(&now, &value, 4);
        diff_ |= was ^ now;
        *out = value;
    }

private:
    bool any() const
    {
#if KOLVEX_VECTOR_LANES
        return (diff_ | diff4_[0] | diff4_[1] | diff4_[2] | diff4_[3]) != 0;
#else
        return diff_ != 0;
#endif
    }

#if KOLVEX_VECTOR_LANES
    typedef std::uint32_t Bits4 __attribute__((vector_size(16)));
    Bits4 diff4_ = {0, 0, 0, 0};
#endif
    std::uint32_t diff_ = 0;
    bool& changed_;
};

// Copies the first n elements of a piece's array of numbers to `out`.
template <typename T, typename Array>
void copyOut(const Array& in, unsigned n, T* out)
{
    unsigned k = 0;
    for (; n - k >= 4; k += 4) {
        const T four[4] = {in[k], in[k + 1], in[k + 2], in[k + 3]};
        std::memcpy(out + k, four, sizeof four);
    }
    for (; k < n; ++k)
        out[k] = in[k];
}

// A piece's first n face sizes and UV counts into their buffers, noting in `changed` whether either
// changed, and its face ids and types into theirs: one pass over the faces for the four arrays.
void copyFaces(const RockPiece& p, unsigned n, int* counts, int* uvCounts, int* ids, int* types, bool& changed)
{
    Stores stores(changed);
    unsigned k = 0;
    for (; n - k >= 4; k += 4) {
        const int c[4] = {p.polygonCounts[k], p.polygonCounts[k + 1], p.polygonCounts[k + 2], p.polygonCounts[k + 3]};
        stores.four(counts + k, c);
        const int u[4] = {p.uvCounts[k], p.uvCounts[k + 1], p.uvCounts[k + 2], p.uvCounts[k + 3]};
        stores.four(uvCounts + k, u);
        const int i[4] = {p.faceIds[k], p.faceIds[k + 1], p.faceIds[k + 2], p.faceIds[k + 3]};
        std::memcpy(ids + k, i, sizeof i);
        const int t[4] = {p.faceTypes[k], p.faceTypes[k + 1], p.faceTypes[k + 2], p.faceTypes[k + 3]};
        std::memcpy(types + k, t, sizeof t);
    }
    for (; k < n; ++k) {
        stores.one(counts + k, static_cast<int>(p.polygonCounts[k]));
        stores.one(uvCounts + k, static_cast<int>(p.uvCounts[k]));
        ids[k] = p.faceIds[k];
        types[k] = p.faceTypes[k];
    }
}

// Copies n points or vectors of a piece's array, from `from` on, to `out`.
template <typename T, typename Array>
void copyRun(const Array& in, unsigned from, unsigned n, T* out)
{
    for (unsigned k = 0; k < n; ++k)
        out[k] = in[from + k];
}

// The same into an output array of the mesh, from `at` on.
template <typename Array>
void copyRun(const Array& in, unsigned from, unsigned n, Array& out, unsigned at)
{
    for (unsigned k = 0; k < n; ++k)
        out[at + k] = in[from + k];
}

// out[k] = (in[k] - min) / range * scale + offset for the piece's u and v values, each operation
// rounded to float as written out: four lanes at a time do the same IEEE operations, so every
// value keeps its bits. `changed` notes whether either buffer changed.
struct UVMap {
    float min, range, scale, offset;
};
void mapUVs(const MFloatArray& inU, const MFloatArray& inV, unsigned n, const UVMap& u, const UVMap& v, float* outU,
            float* outV, bool& changed)
{
    Stores stores(changed);
    unsigned k = 0;
#if KOLVEX_VECTOR_LANES
    typedef float Float4 __attribute__((vector_size(16)));
    const Float4 uMin = {u.min, u.min, u.min, u.min}, uRange = {u.range, u.range, u.range, u.range};
    const Float4 uScale = {u.scale, u.scale, u.scale, u.scale}, uOffset = {u.offset, u.offset, u.offset, u.offset};
    const Float4 vMin = {v.min, v.min, v.min, v.min}, vRange = {v.range, v.range, v.range, v.range};
    const Float4 vScale = {v.scale, v.scale, v.scale, v.scale}, vOffset = {v.offset, v.offset, v.offset, v.offset};
    for (; n - k >= 4; k += 4) {
        Float4 x = {inU[k], inU[k + 1], inU[k + 2], inU[k + 3]};
        x = (x - uMin) / uRange * uScale + uOffset;
        float four[4];
        std::memcpy(four, &x, sizeof x);
        stores.four(outU + k, four);
        Float4 y = {inV[k], inV[k + 1], inV[k + 2], inV[k + 3]};
        y = (y - vMin) / vRange * vScale + vOffset;
        std::memcpy(four, &y, sizeof y);
        stores.four(outV + k, four);
    }
#endif
    for (; k < n; ++k) {
        stores.one(outU + k, (inU[k] - u.min) / u.range * u.scale + u.offset);
        stores.one(outV + k, (inV[k] - v.min) / v.range * v.scale + v.offset);
    }
}

void mapConnects(const MIntArray& in, unsigned n, const int* __restrict pointMap, int* __restrict out, bool& changed)
{
    Stores stores(changed);
    unsigned c = 0;
    for (; n - c >= 4; c += 4) {
        const int four[4] = {pointMap[in[c]], pointMap[in[c + 1]], pointMap[in[c + 2]], pointMap[in[c + 3]]};
        stores.four(out + c, four);
    }
    for (; c < n; ++c)
        stores.one(out + c, pointMap[in[c]]);
}

void offsetIds(const MIntArray& in, unsigned n, int base, int* out, bool& changed)
{
    Stores stores(changed);
    unsigned c = 0;
#if KOLVEX_VECTOR_LANES
    typedef int Int4 __attribute__((vector_size(16)));
    const Int4 add = {base, base, base, base};
    for (; n - c >= 4; c += 4) {
        Int4 x = {in[c], in[c + 1], in[c + 2], in[c + 3]};
        x += add;
        int four[4];
        std::memcpy(four, &x, sizeof x);
        stores.four(out + c, four);
    }
#endif
    for (; c < n; ++c)
        stores.one(out + c, base + in[c]);
}

// A whole output array from the frame's buffer, unless it holds that already.
template <typename Array, typename T>
void handOver(Array& out, OutputBuffer<T>& buffer)
{
    if (!buffer.changed && out.length() == buffer.values.size())
        return;
    out = Array();
    if (!buffer.values.empty())
        out = Array(buffer.values.data(), static_cast<unsigned>(buffer.values.size()));
    buffer.changed = false;
}

} // namespace

// The per-face and per-corner entries are laid out in the mesh's own buffers, read from the
// piece's arrays element by element and mapped on the way; at the end of the frame each buffer
// the frame changed becomes its output array, one copy each.
void RockMesh::appendPolygons(const RockPiece& p, int pointBase, const int* pointMap, float uMin, float uRange,
                              float vMin, float vRange, float uScale, float uOffset, float vScale, float vOffset)
{
    const unsigned polygons = p.polygonCount;
    const int uvBase = static_cast<int>(uvCursor_);
    const unsigned polygonAt = polygonCursor_, connectAt = connectCursor_, uvAt = uvCursor_, uvIdAt = uvIdCursor_;
    bool facesChanged = false;
    copyFaces(p, polygons, polygonCounts_.at(polygonAt), uvCounts_.at(polygonAt), faceIds_.data() + polygonAt,
              faceTypes_.data() + polygonAt, facesChanged);
    if (facesChanged)
        polygonCounts_.changed = uvCounts_.changed = true;
    // A piece released this frame is shown whole one last time.
    if (p.released)
        std::fill_n(faceCapFlags_.data() + polygonAt, polygons, 0);
    else
        copyOut(p.faceCapFlags, polygons, faceCapFlags_.data() + polygonAt);
    const unsigned corners = p.polygonConnects.length();
    if (pointMap)
        mapConnects(p.polygonConnects, corners, pointMap, polygonConnects_.at(connectAt), polygonConnects_.changed);
    else
        offsetIds(p.polygonConnects, corners, pointBase, polygonConnects_.at(connectAt), polygonConnects_.changed);
    const unsigned uvCount = p.uArray.length();
    bool uvsChanged = false;
    mapUVs(p.uArray, p.vArray, uvCount, {uMin, uRange, uScale, uOffset}, {vMin, vRange, vScale, vOffset},
           uValues_.at(uvAt), vValues_.at(uvAt), uvsChanged);
    if (uvsChanged)
        uValues_.changed = vValues_.changed = true;
    const unsigned uvCorners = p.uvIds.length();
    offsetIds(p.uvIds, uvCorners, uvBase, uvIds_.at(uvIdAt), uvIds_.changed);
    polygonCursor_ += polygons;
    connectCursor_ += corners;
    uvCursor_ += uvCount;
    uvIdCursor_ += uvCorners;
    numPolygons += static_cast<int>(polygons);
}

void RockMesh::handOverOutput()
{
    handOver(polygonCounts, polygonCounts_);
    handOver(uvCounts, uvCounts_);
    handOver(polygonConnects, polygonConnects_);
    handOver(uValues, uValues_);
    handOver(vValues, vValues_);
    handOver(uvIds, uvIds_);
}

void RockMesh::assembleOutput(float uMin, float uRange, float vMin, float vRange)
{
    startOutput();
    unsigned total = 0;
    for (int i : outputPieces_)
        total += piece(i).pointCount;
    sizeOutput(total);
    unsigned base = 0;
    for (int i : outputPieces_) {
        const RockPiece& p = piece(i);
        copyRun(p.currentPoints, 0, p.pointCount, points, base);
        copyRun(p.points, 0, p.pointCount, restPoints_.data() + base);
        copyRun(p.currentNormals, 0, p.pointCount, pointNormals_.data() + base);
        appendPolygons(p, static_cast<int>(base), nullptr, uMin, uRange, vMin, vRange, 1.0f, 0.0f, 1.0f, 0.0f);
        base += p.pointCount;
    }
    handOverOutput();
}

// Output index of a shared point, by its kind (0 upper, 1 lower, 2 side) and raw key; -1 when
// the key has no point yet this frame. Keys are small grid-based numbers, so a table addressed
// by key with a frame stamp answers in one read and needs no clearing between frames. Key
// ranges too wide for such a table go through the hash table.
inline int RockMesh::sharedIndex(int kind, int rawKey, int candidate)
{
    if (denseKeys_) {
        std::uint64_t& slot = keySlots_[static_cast<size_t>(kind) * keyRange_ + static_cast<size_t>(rawKey)];
        if ((slot >> 32) == frameStamp_)
            return static_cast<int>(slot & 0xFFFFFFFFu);
        slot = (static_cast<std::uint64_t>(frameStamp_) << 32) | static_cast<std::uint32_t>(candidate);
        return -1;
    }
    const int key = rawKey + (kind == 2 ? kSideKeyOffset : kind == 1 ? kLowerKeyOffset : 0);
    const int found = sharedVertexTable->find(key);
    if (found != IntHashTable::kAbsent)
        return found;
    sharedVertexTable->insert(key, candidate);
    return -1;
}

// Whether the welding kept from the last frame still holds: the same pieces laid out, each with
// the same point counts and the same key for every point. Shared points open between frames and
// pieces leave, but most frames change nothing, and finding every keyed point in the key table
// costs more than the rest of the layout.
bool RockMesh::weldHolds() const
{
    if (!weldKept_ || outputPieces_ != weldPieces_)
        return false;
    size_t at = 0, keyAt = 0;
    for (int i : outputPieces_) {
        const RockPiece& p = *pieces[static_cast<size_t>(i)];
        if (static_cast<int>(p.pointCount) != weldCounts_[at] || p.upperCount != weldCounts_[at + 1] ||
            p.capPointCount != weldCounts_[at + 2] || keyAt + p.pointCount > weldKeys_.size())
            return false;
        at += 3;
        const unsigned keys = std::min(p.pointCount, p.sharedKeys.length());
        if (!sameElementBits(p.sharedKeys, keys, weldKeys_.data() + keyAt))
            return false;
        for (unsigned k = keys; k < p.pointCount; ++k)
            if (weldKeys_[keyAt + k] != -1)
                return false;
        keyAt += p.pointCount;
    }
    return true;
}

// Gives every laid-out point its output index: the first point of each key (by kind) a new one,
// the later ones that point's; and notes what the indices were found from.
void RockMesh::weld()
{
    weldPieces_ = outputPieces_;
    weldCounts_.clear();
    weldKeys_.clear();
    int highest = -1;
    unsigned total = 0;
    for (int i : outputPieces_) {
        const RockPiece& p = piece(i);
        total += p.pointCount;
        weldCounts_.insert(weldCounts_.end(), {static_cast<int>(p.pointCount), p.upperCount, p.capPointCount});
        for (unsigned k = 0; k < p.pointCount; ++k)
            weldKeys_.push_back(p.sharedKeys.length() > k ? p.sharedKeys[k] : -1);
        for (unsigned k = 0; k < p.sharedKeys.length(); ++k)
            highest = std::max(highest, p.sharedKeys[k]);
    }
    const size_t range = static_cast<size_t>(highest) + 1;
    denseKeys_ = highest < kSideKeyOffset / 2 && range * 3 <= (size_t(1) << 26);
    if (denseKeys_) {
        if (range != keyRange_ || ++frameStamp_ == 0) {
            keyRange_ = range;
            keySlots_.assign(3 * range, 0);
            frameStamp_ = 1;
        }
    }

    if (pointMap_.size() < total)
        pointMap_.resize(total);
    unsigned next = 0, mapAt = 0;
    for (int i : outputPieces_) {
        const RockPiece& p = piece(i);
        int* map = pointMap_.data() + mapAt;
        for (unsigned k = 0; k < p.pointCount; ++k) {
            const int key = weldKeys_[mapAt + k];
            if (key >= 0) {
                const int kind = static_cast<int>(k) >= p.capPointCount ? 2 : static_cast<int>(k) >= p.upperCount ? 1 : 0;
                const int found = sharedIndex(kind, key, static_cast<int>(next));
                if (found >= 0) {
                    map[k] = found;
                    continue;
                }
            }
            map[k] = static_cast<int>(next++);
        }
        mapAt += p.pointCount;
    }
    weldedCount_ = next;
    // The new points as runs of consecutive piece points: a point is new when its index is the
    // next one handed out, and the points of a piece are mostly new in long stretches.
    newRuns_.clear();
    runStarts_.assign(1, 0);
    unsigned written = 0;
    mapAt = 0;
    for (int i : outputPieces_) {
        const RockPiece& p = piece(i);
        const int* map = pointMap_.data() + mapAt;
        for (unsigned k = 0; k < p.pointCount; ++k) {
            if (map[k] != static_cast<int>(written))
                continue;
            if (newRuns_.size() > runStarts_.back() && newRuns_.back().first + newRuns_.back().count == k)
                ++newRuns_.back().count;
            else
                newRuns_.push_back({k, 1, written});
            ++written;
        }
        runStarts_.push_back(newRuns_.size());
        mapAt += p.pointCount;
    }
    // Keys past the key table's reach go through the hash table, which the frame fills: those
    // are found again every frame.
    weldKept_ = denseKeys_;
}

// Two passes: every point first finds its output index (a shared key met before gives that
// point's), so that the output arrays are sized to the welded count; then the new points are
// copied in the same order and the polygons laid out through the indices.
void RockMesh::assembleSharedOutput(float uMin, float uRange, float vMin, float vRange, float texUOffset,
                                    float texVOffset, float texULength, float texVLength)
{
    if (!sharedVertexTable)
        sharedVertexTable.reset(new IntHashTable(30, 64));
    sharedVertexTable->clear();
    startOutput();

    if (!weldHolds())
        weld();
    const unsigned next = weldedCount_;
    sizeOutput(next);
    unsigned mapAt = 0;
    for (size_t at = 0; at < outputPieces_.size(); ++at) {
        const RockPiece& p = piece(outputPieces_[at]);
        const int* map = pointMap_.data() + mapAt;
        for (size_t r = runStarts_[at]; r < runStarts_[at + 1]; ++r) {
            const NewRun& run = newRuns_[r];
            copyRun(p.currentPoints, run.first, run.count, points, run.out);
            copyRun(p.points, run.first, run.count, restPoints_.data() + run.out);
            copyRun(p.currentNormals, run.first, run.count, pointNormals_.data() + run.out);
        }
        appendPolygons(p, 0, map, uMin, uRange, vMin, vRange, texULength, texUOffset, texVLength, texVOffset);
        mapAt += p.pointCount;
    }
    handOverOutput();
}

void RockMesh::markBorderFaces(float uMax, float uMin, float vMax, float vMin, bool periodicU, bool periodicV)
{
    for (int i = 1; i <= pieceCount; ++i) {
        RockPiece& p = piece(i);
        if (!p.live() || p.columnSegments <= 0)
            continue;
        unsigned o = 0;
        for (int f = 0; f < p.capFaceCount; ++f)
            o += static_cast<unsigned>(p.uvCounts[static_cast<unsigned>(f)]);
        for (int f = p.capFaceCount; f < static_cast<int>(p.polygonCount); f += p.columnSegments) {
            const int a = p.uvIds[o];
            const int b = p.uvIds[o + 1];
            o += 4u * static_cast<unsigned>(p.columnSegments);
            const float uA = p.uArray[static_cast<unsigned>(a)], vA = p.vArray[static_cast<unsigned>(a)];
            const float uB = p.uArray[static_cast<unsigned>(b)], vB = p.vArray[static_cast<unsigned>(b)];
            const bool onU = !periodicU && uA == uB && (uA == uMin || uA == uMax);
            const bool onV = !periodicV && vA == vB && (vA == vMax || vA == vMin);
            if (!onU && !onV)
                continue;
            for (int s = 0; s < p.columnLength - 1 && f + s < static_cast<int>(p.polygonCount); ++s) {
                p.faceCapFlags[static_cast<unsigned>(f + s)] = 1;
                p.faceTypes[static_cast<unsigned>(f + s)] = 3;
            }
        }
    }
}

namespace {

// The candidate nearest above `centre` and the one nearest below it, within 10 parameter units;
// `missing` where a side has none.
void nearestEitherSide(const MIntArray& candidates, const MFloatArray& coords, float centre, int missing, int& above,
                       int& below)
{
    float bestAbove = 10.0f, bestBelow = 10.0f;
    above = below = missing;
    for (unsigned c = 0; c < candidates.length(); ++c) {
        const float d = coords[static_cast<unsigned>(candidates[c])] - centre;
        if (d > 0.0f && d < bestAbove) {
            bestAbove = d;
            above = candidates[c];
        } else if (d < 0.0f && -d < bestBelow) {
            bestBelow = -d;
            below = candidates[c];
        }
    }
}

void pickPair(const MIntArray& candidates, const MFloatArray& coords, float centre, int missing, MIntArray& a,
              MIntArray& b)
{
    int first = missing, second = missing;
    if (candidates.length() < 3) {
        if (candidates.length() > 0)
            first = candidates[0];
        if (candidates.length() > 1)
            second = candidates[1];
    } else {
        nearestEitherSide(candidates, coords, centre, missing, first, second);
    }
    a.append(first);
    b.append(second);
}

} // namespace

// An outline sample standing on the cap point is its own neighbour on all four sides; otherwise
// the candidates are the samples on the point's row (same v, another u) and column. Samples are
// found through their order by v and by u, so a large piece is not walked once per cap point;
// the candidates keep the outline's order.
namespace {

struct OrderedSample {
    float along, across;
    int k;
};

// The samples ordered by their coordinate along one axis, in outline order where it ties.
void orderSamples(std::vector<OrderedSample>& order, const MFloatArray& along, const MFloatArray& across)
{
    order.resize(along.length());
    for (unsigned k = 0; k < along.length(); ++k)
        order[k] = {along[k], across[k], static_cast<int>(k)};
    std::stable_sort(order.begin(), order.end(),
                     [](const OrderedSample& a, const OrderedSample& b) { return a.along < b.along; });
}

// The samples within 0.0001 of `at` along the order's axis, as a range of the order. The cap points
// of one row ask for the same `at` one after another: the range found last serves again while
// `at` keeps its bits and the order stays.
class NearRange {
public:
    using Iterator = std::vector<OrderedSample>::const_iterator;
    void forget() { known_ = false; }
    void find(const std::vector<OrderedSample>& order, float at)
    {
        if (known_ && std::memcmp(&at, &at_, sizeof at) == 0)
            return;
        auto before = [at](const OrderedSample& s) { return s.along - at <= -0.0001f; };
        // Successive points along a row or column ask for growing `at`: everything before the last
        // range is still before, and the new range lies a few steps on, found by doubling steps.
        Iterator from = order.begin(), to = order.end();
        if (known_ && at > at_) {
            from = first_;
            for (long step = 1; to - from > step; step *= 2) {
                if (!before(from[step])) {
                    to = from + step;
                    break;
                }
                from += step;
            }
        }
        first_ = std::partition_point(from, to, before);
        last_ = first_;
        while (last_ != order.end() && last_->along - at < 0.0001f)
            ++last_;
        at_ = at;
        known_ = true;
    }
    Iterator begin() const { return first_; }
    Iterator end() const { return last_; }

private:
    bool known_ = false;
    float at_ = 0.0f;
    Iterator first_, last_;
};

// The samples within 0.0001 of `at` along the order's axis and 0.0001 or more from `off` across
// it, in outline order.
void samplesNear(const std::vector<OrderedSample>& order, NearRange& range, float at, float off,
                 std::vector<int>& picked, MIntArray& found)
{
    range.find(order, at);
    picked.clear();
    for (const OrderedSample& k : range)
        if (std::fabs(k.across - off) >= 0.0001f)
            picked.push_back(k.k);
    std::sort(picked.begin(), picked.end());
    found.clear();
    for (int s : picked)
        found.append(s);
}

} // namespace

void RockMesh::findSampleNeighbours()
{
    MIntArray rows, columns;
    std::vector<int> onPoint, picked;
    std::vector<OrderedSample> byU, byV;
    NearRange nearU, nearV;
    for (int i = 1; i <= pieceCount; ++i) {
        RockPiece& p = piece(i);
        if (!p.live() || p.upperCount <= 0)
            continue;
        p.rowSampleA.clear();
        p.rowSampleB.clear();
        p.columnSampleA.clear();
        p.columnSampleB.clear();
        const int n = static_cast<int>(p.outlineU.length());
        onPoint.assign(static_cast<size_t>(p.upperCount), -1);
        for (int k = n - 1; k >= 0; --k) {
            const int j = p.outlineVertexPoints[static_cast<unsigned>(k)];
            if (j >= 0 && j < p.upperCount)
                onPoint[static_cast<size_t>(j)] = k;
        }
        orderSamples(byU, p.outlineU, p.outlineV);
        orderSamples(byV, p.outlineV, p.outlineU);
        nearU.forget();
        nearV.forget();
        for (int j = 0; j < p.upperCount; ++j) {
            const int k = onPoint[static_cast<size_t>(j)];
            if (k != -1) {
                p.rowSampleA.append(k);
                p.rowSampleB.append(k);
                p.columnSampleA.append(k);
                p.columnSampleB.append(k);
                continue;
            }
            const float uj = static_cast<float>(p.surfaceCoords[static_cast<unsigned>(j)].x);
            const float vj = static_cast<float>(p.surfaceCoords[static_cast<unsigned>(j)].y);
            samplesNear(byV, nearV, vj, uj, picked, rows);
            samplesNear(byU, nearU, uj, vj, picked, columns);
            // A side without a sample gets n, which the crack opening reads as "no neighbour".
            pickPair(rows, p.outlineU, uj, n, p.rowSampleA, p.rowSampleB);
            pickPair(columns, p.outlineV, vj, n, p.columnSampleA, p.columnSampleB);
        }
    }
}
