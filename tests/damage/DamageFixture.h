/*
 * Builds the inputs for recording tests and exposes the resulting file as raw bytes. A test makes
 * a mesh description and matching face lists, and the append helper turns them into one
 * appendFrame call on a temporary stream. The stream's contents can then be copied out and decoded
 * at byte offsets, or swapped for altered content before the cache uses the stream again. The
 * stream object owns its file handle, and its inspection methods put the file position back where
 * they found it.
 */
#pragma once
// A record file stand-in (a zeroed header with one slot, the stream at its end), small meshes the
// tests record, and byte readers for checking what lands in the file.
#include "damage/DamageCache.h"

#include <maya/MFloatArray.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MIntArray.h>
#include <maya/MObject.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace damagetest {

constexpr std::int64_t kHeaderBytes = 540; // fixed header plus one slot
// The slot takes the last 12 bytes of the header, 528 through 539, so the first appended data
// lands at 540.
constexpr std::int64_t kSlot = 528;
constexpr std::int32_t kFileId = 0x5a5a1234;

struct RecordStream {
    std::FILE* file = std::tmpfile();
    RecordStream()
    {
        const std::vector<char> zeros(kHeaderBytes, 0);
        std::fwrite(zeros.data(), 1, zeros.size(), file);
    }
    ~RecordStream() { std::fclose(file); }
    // A copy would close the same handle a second time.
    RecordStream(const RecordStream&) = delete;
    RecordStream& operator=(const RecordStream&) = delete;

    std::int64_t size() const
    {
        std::fflush(file);
        const long at = std::ftell(file);
        std::fseek(file, 0, SEEK_END);
        const long end = std::ftell(file);
        std::fseek(file, at, SEEK_SET);
        return end;
    }
    std::vector<unsigned char> bytes() const
    {
        std::fflush(file);
        const long at = std::ftell(file);
        // size() seeks too, but returns to the saved position, so the rewind has to come after
        // this call.
        std::vector<unsigned char> all(static_cast<std::size_t>(size()));
        std::fseek(file, 0, SEEK_SET);
        const std::size_t got = std::fread(all.data(), 1, all.size(), file);
        all.resize(got);
        std::fseek(file, at, SEEK_SET);
        return all;
    }
    // Replaces the file's content (the stream left at its end).
    void replace(const std::vector<unsigned char>& content)
    {
        std::FILE* fresh = std::tmpfile();
        std::fwrite(content.data(), 1, content.size(), fresh);
        // Closing the old handle invalidates any copy of it, so callers must read the file member
        // again after a replace.
        std::fclose(file);
        file = fresh;
    }
    void toEnd() const { std::fseek(file, 0, SEEK_END); }
};

template <typename T> T at(const std::vector<unsigned char>& bytes, std::int64_t offset)
{
    T value{};
    // Copying avoids a misaligned read, since record fields can sit at any byte offset. The caller
    // keeps offset plus the size of T within the vector.
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// A mesh with its UV set described explicitly.
struct MeshSpec {
    MFloatPointArray points;
    MIntArray counts, indices;
    MFloatArray u, v;
    MIntArray uvCounts, uvIds;

    MObject build() const
    {
        MFnMeshData data;
        MObject owner = data.create();
        MFnMesh fn;
        fn.create(static_cast<int>(points.length()), static_cast<int>(counts.length()), points, counts, indices, owner);
        if (u.length()) {
            // The UV table must exist before uvIds can index into it.
            fn.setUVs(u, v);
            fn.assignUVs(uvCounts, uvIds);
        }
        return owner;
    }
};

// A strip of `quads` unit quads along x, with one UV per vertex.
inline MeshSpec strip(int quads, float lift = 0.0f, bool uvs = true)
{
    MeshSpec m;
    for (int i = 0; i <= quads; ++i) {
        m.points.append(MFloatPoint(static_cast<float>(i), lift, 0.0f));
        m.points.append(MFloatPoint(static_cast<float>(i), lift, 1.0f));
    }
    for (int q = 0; q < quads; ++q) {
        m.counts.append(4);
        // Each step along x adds a pair of points, z = 0 then z = 1. Quad 1 has a = 2 and takes
        // points 2, 4, 5, 3, walking around its outline and sharing 2 and 3 with quad 0.
        const int a = 2 * q;
        for (int index : {a, a + 2, a + 3, a + 1})
            m.indices.append(index);
    }
    if (uvs) {
        for (unsigned i = 0; i < m.points.length(); ++i) {
            m.u.append(m.points[i].x / static_cast<float>(quads));
            m.v.append(m.points[i].z);
        }
        m.uvCounts = m.counts;
        // UVs are appended in point order, so the vertex indices serve as UV ids.
        m.uvIds = m.indices;
    }
    return m;
}

// Per-face lists for a recording: ids 100 + face, every face shown, types cycling 0..3.
struct FaceLists {
    MIntArray ids, flags, types;
    explicit FaceLists(int faces)
    {
        for (int f = 0; f < faces; ++f) {
            ids.append(100 + f);
            flags.append(1);
            types.append(f % 4);
        }
    }
};

inline MStatus append(DamageCache& cache, RecordStream& stream, const MeshSpec& mesh, const FaceLists& faces,
                      const MVector& translation = MVector(), const MVectorArray& vectors = MVectorArray(),
                      std::int16_t bake = 7)
{
    // An earlier read or seek may have left the position elsewhere, and stdio needs a reposition
    // between reading and writing.
    stream.toEnd();
    return cache.appendFrame(mesh.build(), bake, translation, faces.ids, faces.flags, faces.types, mesh.points,
                             vectors, stream.file, kFileId);
}

// Google Test allows one stdout capture at a time, so run must not start another.
inline std::string captured(const std::function<void()>& run)
{
    ::testing::internal::CaptureStdout();
    run();
    return ::testing::internal::GetCapturedStdout();
}

} // namespace damagetest
