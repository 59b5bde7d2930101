#pragma once
// A record file written by hand: a one-slot header, debris frames and one DebrisEmit block, so
// that readers can be fed exactly the pieces, frames and damage they need. Plain C++, for the
// tests and the benchmarks alike.
#include "record/RecordHeader.h"

#include <maya/MIntArray.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using Vec3 = std::array<float, 3>;

// One debris frame: position, rotation and state per slot.
struct DebrisFrame {
    std::vector<Vec3> positions, rotations;
    std::vector<std::int32_t> states;
    void add(Vec3 p, Vec3 r = {0, 0, 0}, std::int32_t state = 0)
    {
        positions.push_back(p);
        rotations.push_back(r);
        states.push_back(state);
    }
};

// The lists of a DebrisEmit block, filled piece by piece.
struct DebrisRecording {
    std::vector<std::int32_t> layers, slots, pointCounts, polygonCounts, uvCountsPerPiece;
    std::vector<double> births;
    std::vector<std::int32_t> faceVertexCounts, faceTypes, connects, faceUvCounts, uvIds;
    std::vector<float> us, vs;
    std::vector<Vec3> points, refPoints, normals;
    std::vector<DebrisFrame> frames;

    // A unit cube piece around its own origin: top (normal up), bottom (down), four sides with
    // no recorded normal; four UVs shared by every face.
    void addCube(int slot, int layer = 0, double birth = 0.0, std::array<int, 6> types = {0, 1, 2, 2, 2, 2})
    {
        layers.push_back(layer);
        slots.push_back(slot);
        births.push_back(birth);
        const float h = 0.5f;
        const float c[8][3] = {{-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h},
                               {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}};
        for (const auto& p : c) {
            points.push_back({p[0], p[1], p[2]});
            refPoints.push_back({p[0] + 10.0f, p[1], p[2]});
            normals.push_back({0.0f, p[1] > 0 ? 1.0f : -1.0f, 0.0f});
        }
        const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
        for (int f = 0; f < 6; ++f) {
            faceVertexCounts.push_back(4);
            faceTypes.push_back(types[static_cast<std::size_t>(f)]);
            faceUvCounts.push_back(4);
            for (int k = 0; k < 4; ++k) {
                connects.push_back(faces[f][k]);
                uvIds.push_back(k);
            }
        }
        const float u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
        for (int k = 0; k < 4; ++k) {
            us.push_back(u[k]);
            vs.push_back(v[k]);
        }
        pointCounts.push_back(8);
        polygonCounts.push_back(6);
        uvCountsPerPiece.push_back(4);
    }
    // A piece without geometry: 48 bytes of the block, for files that are large in count only.
    void addBarePiece(int slot, double birth)
    {
        layers.push_back(0);
        slots.push_back(slot);
        births.push_back(birth);
        pointCounts.push_back(0);
        polygonCounts.push_back(0);
        uvCountsPerPiece.push_back(0);
    }
};

// Bytes of a record file.
class RecordBytes {
public:
    static constexpr std::int64_t kTimeStamp = 0x1234567;
    static std::int32_t fileId() { return static_cast<std::int32_t>(kTimeStamp & 0xffffffff); }

    template <typename T>
    void put(const T& v)
    {
        const char* p = reinterpret_cast<const char*>(&v);
        data.insert(data.end(), p, p + sizeof(T));
    }
    template <typename T>
    void putAll(const std::vector<T>& v)
    {
        for (const T& x : v)
            put(x);
    }
    template <typename T>
    void patch(std::size_t at, const T& v)
    {
        std::memcpy(data.data() + at, &v, sizeof(T));
    }
    // Header with one slot (logical index 0); its offset field lies at 528.
    void header()
    {
        // An anonymous file: test programs of several build folders may run at once.
        std::FILE* f = std::tmpfile();
        std::vector<std::int64_t> fields;
        MIntArray indices;
        indices.append(0);
        RecordHeader::write(f, kTimeStamp, indices, fields);
        const long size = std::ftell(f);
        std::rewind(f);
        data.resize(static_cast<std::size_t>(size));
        if (std::fread(data.data(), 1, data.size(), f) != data.size())
            data.clear();
        std::fclose(f);
    }
    void save(const std::filesystem::path& file) const
    {
        std::ofstream out(file, std::ios::binary);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
    }

    std::vector<char> data;
};

// The file of a debris recording; blockAt receives the block's offset.
inline RecordBytes debrisFile(const DebrisRecording& r, std::int64_t* blockAt = nullptr)
{
    RecordBytes b;
    b.header();
    std::vector<std::int64_t> frameOffsets;
    for (const DebrisFrame& f : r.frames) {
        frameOffsets.push_back(static_cast<std::int64_t>(b.data.size()));
        b.put(static_cast<std::int32_t>(f.positions.size()));
        b.putAll(f.positions);
        b.putAll(f.rotations);
        b.putAll(f.states);
    }
    const std::int64_t block = static_cast<std::int64_t>(b.data.size());
    b.patch(528, block);
    if (blockAt)
        *blockAt = block;
    const std::int32_t head[11] = {RecordBytes::fileId(),
                                   0x1073B0,
                                   static_cast<std::int32_t>(r.frames.size()),
                                   2,
                                   static_cast<std::int32_t>(r.slots.size()),
                                   static_cast<std::int32_t>(r.points.size()),
                                   static_cast<std::int32_t>(r.faceVertexCounts.size()),
                                   static_cast<std::int32_t>(r.connects.size()),
                                   static_cast<std::int32_t>(r.us.size()),
                                   static_cast<std::int32_t>(r.faceUvCounts.size()),
                                   static_cast<std::int32_t>(r.uvIds.size())};
    for (std::int32_t h : head)
        b.put(h);
    b.putAll(frameOffsets);
    b.putAll(r.layers);
    b.putAll(r.slots);
    b.putAll(r.births);
    for (int twice = 0; twice < 2; ++twice)
        for (std::size_t i = 0; i < r.slots.size(); ++i)
            b.put(0.5f);
    b.putAll(r.pointCounts);
    b.putAll(r.polygonCounts);
    b.putAll(r.uvCountsPerPiece);
    b.putAll(r.faceVertexCounts);
    b.putAll(r.faceTypes);
    b.putAll(r.connects);
    b.putAll(r.faceUvCounts);
    b.putAll(r.uvIds);
    b.putAll(r.us);
    b.putAll(r.vs);
    b.putAll(r.points);
    b.putAll(r.refPoints);
    b.putAll(r.normals);
    for (std::size_t i = 0; i < r.slots.size(); ++i)
        b.put(Vec3{0, 0, 0});
    return b;
}
