// Damage frame points and vectors as the cache holds them (x, y and z each) and as the mesh builder
// takes them (the API's arrays): exact bits both ways, and large frames, whose vertex lists are
// read a run at a time, come back whole.
#include "DamageFixture.h"
#include "damage/PackedTriples.h"

#include <maya/MIntArray.h>
#include <maya/MVector.h>
#include <maya/MVectorArray.h>

#include <cstdint>
#include <cstring>

using namespace damagetest;

namespace {

// Float bits from a hash of where the coordinate sits; every fifth value is one the file must
// keep although arithmetic would not (negative zero, denormals, infinities, NaNs with payloads).
// Mesh points must be finite (their infinities and NaNs lose the top exponent bit); the reference
// points, which no mesh checks, take every value but signalling NaNs, which are made quiet.
float coordinate(int frame, unsigned point, int axis, bool finite)
{
    std::uint32_t h = static_cast<std::uint32_t>(frame) * 0x9e3779b9u ^ point * 0x85ebca6bu ^
                      static_cast<std::uint32_t>(axis) * 0xc2b2ae35u;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    static const std::uint32_t kept[] = {0x80000000u, 0x00000001u, 0x807fffffu, 0x7f800000u, 0xff800000u,
                                         0x7fc12345u, 0xffe54321u, 0x7f7fffffu};
    std::uint32_t bits = h % 5 == 0 ? kept[(h >> 8) % 8] : h;
    if ((bits & 0x7f800000u) == 0x7f800000u)
        bits = finite ? bits & ~0x40000000u : (bits & 0x007fffffu) != 0 ? bits | 0x00400000u : bits;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Double bits from the float bits of two coordinates: any value, NaN payloads included.
double component(int frame, unsigned vector, int axis)
{
    const float high = coordinate(frame, vector, 6 + 2 * axis, false);
    const float low = coordinate(frame, vector, 7 + 2 * axis, false);
    std::uint32_t halves[2];
    std::memcpy(&halves[1], &high, 4);
    std::memcpy(&halves[0], &low, 4);
    double value;
    std::memcpy(&value, halves, sizeof value);
    return value;
}

template <typename T> bool sameBits(T a, T b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

// Frames of tens of thousands of points and as many vectors (as a Slab's point normals) between
// frames of three and four, so that runs start and end at many places of the held lists; played
// in order, backwards and skipping.
TEST(DamagePlayback, LargeFramesComeBackBitForBitAcrossReadRuns)
{
    const unsigned counts[] = {40000, 3, 70001, 4, 16385, 33};
    constexpr int kFrames = 6;
    RecordStream stream;
    DamageCache cache;
    cache.reset();
    for (int k = 0; k < kFrames; ++k) {
        MeshSpec m; // one polygon through every point
        MFloatPointArray refs;
        MVectorArray vectors;
        for (unsigned i = 0; i < counts[k]; ++i) {
            vectors.append(MVector(component(k, i, 0), component(k, i, 1), component(k, i, 2)));
            m.points.append(MFloatPoint(coordinate(k, i, 0, true), coordinate(k, i, 1, true), coordinate(k, i, 2, true)));
            refs.append(MFloatPoint(coordinate(k, i, 3, false), coordinate(k, i, 4, false), coordinate(k, i, 5, false)));
            m.indices.append(static_cast<int>(i));
        }
        m.counts.append(static_cast<int>(counts[k]));
        const FaceLists faces(1);
        stream.toEnd();
        ASSERT_TRUE(cache.appendFrame(m.build(), 0, MVector(), faces.ids, faces.flags, faces.types, refs, vectors,
                                      stream.file, kFileId));
    }
    stream.toEnd();
    const std::int64_t blockAt = stream.size();
    ASSERT_TRUE(cache.writeBlock(stream.file, kSlot, kHeaderBytes, "d"));
    DamageCache player;
    player.reset();
    ASSERT_TRUE(player.readBlock(stream.file, kFileId, blockAt));
    player.rebuildFrameList();

    for (int k : {0, 1, 2, 3, 4, 5, 4, 2, 0, 5, 2}) {
        ASSERT_TRUE(player.loadFrame(stream.file, k));
        const MFloatPointArray& points = player.held().points;
        const MFloatPointArray& refs = player.held().referencePoints;
        const MVectorArray& vectors = player.held().vectors;
        ASSERT_EQ(points.length(), counts[k]) << "frame " << k;
        ASSERT_EQ(refs.length(), counts[k]) << "frame " << k;
        ASSERT_EQ(vectors.length(), counts[k]) << "frame " << k;
        unsigned wrong = 0, first = 0;
        for (unsigned i = 0; i < counts[k]; ++i) {
            bool same = sameBits(points[i].w, 1.0f) && sameBits(refs[i].w, 1.0f);
            for (int axis = 0; axis < 3; ++axis)
                same = same && sameBits(points[i][static_cast<unsigned>(axis)], coordinate(k, i, axis, true)) &&
                       sameBits(refs[i][static_cast<unsigned>(axis)], coordinate(k, i, axis + 3, false)) &&
                       sameBits(vectors[i][static_cast<unsigned>(axis)], component(k, i, axis));
            if (!same && wrong++ == 0)
                first = i;
        }
        EXPECT_EQ(wrong, 0u) << "frame " << k << ": first point or vector off at " << first;
        // The polygon's vertex list, read in runs as well, names every point in order.
        const MIntArray& indices = player.held().vertexIndices;
        ASSERT_EQ(indices.length(), counts[k]) << "frame " << k;
        wrong = 0;
        for (unsigned i = 0; i < counts[k]; ++i)
            if (indices[i] != static_cast<int>(i) && wrong++ == 0)
                first = i;
        EXPECT_EQ(wrong, 0u) << "frame " << k << ": first vertex index off at " << first;
    }
}

// The builder's array is reused from frame to frame: widening into it sets every point's x, y and z
// bit for bit and w to 1 whatever the array held, at lengths that grow and shrink, the last point
// and single points included.
TEST(DamagePackedPoints, CopyToSetsEveryBitAndW)
{
    MFloatPointArray out;
    for (unsigned n : {9u, 1u, 40u, 2u, 0u, 17u}) {
        // What a longer or earlier frame left: other coordinates and a w that is not 1.
        out.setLength(n + 5);
        for (unsigned i = 0; i < out.length(); ++i)
            out[i] = MFloatPoint(-7.0f, -7.0f, -7.0f, 7.0f);
        PackedPoints packed;
        packed.setLength(n);
        for (unsigned i = 0; i < 3 * n; ++i)
            packed.data()[i] = coordinate(static_cast<int>(n), i / 3, static_cast<int>(i % 3), false);
        packed.copyTo(out);
        ASSERT_EQ(out.length(), n);
        for (unsigned i = 0; i < n; ++i) {
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_TRUE(sameBits(out[i][static_cast<unsigned>(axis)],
                                     coordinate(static_cast<int>(n), i, axis, false)))
                    << n << " points: point " << i << " axis " << axis;
            EXPECT_TRUE(sameBits(out[i].w, 1.0f)) << n << " points: point " << i;
        }
    }
}
