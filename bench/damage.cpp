// Damage frames of a 100,000-face mesh whose points (and, in a second case, per-point vectors) move
// every frame: frames recorded and played per second through the frame cache, each beside a raw
// fwrite / fread of the same bytes timed in the same run (a played frame and its fread in turns,
// so that neither always finds the bytes warm).
#include "DamageGrid.h"
#include "InTurns.h"
#include "damage/DamageCache.h"

#include <maya/MFnMesh.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFnMeshData.h>
#include <maya/MVector.h>
#include <maya/MVectorArray.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kShapes = 8;                  // distinct point positions cycled through
constexpr std::int64_t kHeaderBytes = 540;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;
using Clock = std::chrono::steady_clock;

File headedFile()
{
    File f(std::tmpfile());
    const std::vector<char> zeros(kHeaderBytes, 0);
    std::fwrite(zeros.data(), 1, zeros.size(), f.get());
    return f;
}

struct Grid : DamageGrid {
    std::vector<MObject> shapes;
    // Per-point vectors of each shape, tilting with it, as a Slab's point normals do.
    std::vector<MVectorArray> normals;

    Grid()
    {
        for (int s = 0; s < kShapes; ++s) {
            MFloatPointArray moved = rest;
            MVectorArray tilted(moved.length());
            for (unsigned i = 0; i < moved.length(); ++i) {
                moved[i].y = 0.01f * float(s) * float(i % 97);
                tilted[i] = MVector(0.001 * s * (i % 89), 1.0, 0.002 * s * (i % 83));
            }
            normals.push_back(tilted);
            MFnMeshData data;
            MObject owner = data.create();
            MFnMesh().create(int(moved.length()), int(counts.length()), moved, counts, indices, owner);
            shapes.push_back(owner);
        }
    }
};

const Grid& grid()
{
    static const Grid g;
    return g;
}

std::int64_t fileEnd(std::FILE* f)
{
    std::fseek(f, 0, SEEK_END);
    return std::ftell(f);
}

void BM_RecordFrame(benchmark::State& st)
{
    const Grid& g = grid();
    File ours = headedFile(), raw = headedFile();
    DamageCache cache;
    cache.reset();
    std::vector<char> bytes;
    double oursTotal = 0, rawTotal = 0;
    int frame = 0;
    for (auto _ : st) {
        if (frame % 64 == 0) { // keep the scratch files small: start the recording again
            cache.reset();
            std::fseek(ours.get(), kHeaderBytes, SEEK_SET);
            std::fseek(raw.get(), kHeaderBytes, SEEK_SET);
        }
        const std::int64_t before = std::ftell(ours.get());
        auto begin = Clock::now();
        cache.appendFrame(g.shapes[std::size_t(frame % kShapes)], 0, MVector(frame, 0, 0), g.ids, g.flags, g.types,
                          g.rest, MVectorArray(), ours.get(), 77);
        const double oursTime = std::chrono::duration<double>(Clock::now() - begin).count();
        bytes.resize(std::size_t(std::ftell(ours.get()) - before));
        begin = Clock::now();
        std::fwrite(bytes.data(), 1, bytes.size(), raw.get());
        std::fflush(raw.get());
        const double rawTime = std::chrono::duration<double>(Clock::now() - begin).count();
        oursTotal += oursTime;
        rawTotal += rawTime;
        st.SetIterationTime(oursTime);
        ++frame;
    }
    st.SetItemsProcessed(st.iterations());
    st.counters["fwrite_us"] = benchmark::Counter(rawTotal * 1e6, benchmark::Counter::kAvgIterations);
    st.counters["record_ratio"] = rawTotal > 0 ? oursTotal / rawTotal : 0.0;
    st.SetLabel("frames of 100,000 moving faces (items/s = frames/s)");
}
BENCHMARK(BM_RecordFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// A recording of kShapes * 2 frames read back through a block, as playback does; with vectors,
// each frame also holds its shape's per-point vectors.
struct Recording {
    File file = headedFile();
    DamageCache player;

    explicit Recording(bool vectors)
    {
        const Grid& g = grid();
        DamageCache writer;
        writer.reset();
        for (int k = 0; k < 2 * kShapes; ++k)
            writer.appendFrame(g.shapes[std::size_t(k % kShapes)], 0, MVector(k, 0, 0), g.ids, g.flags, g.types, g.rest,
                               vectors ? g.normals[std::size_t(k % kShapes)] : MVectorArray(), file.get(), 77);
        const std::int64_t block = fileEnd(file.get());
        writer.writeBlock(file.get(), 528, kHeaderBytes, "bench");
        player.reset();
        player.readBlock(file.get(), 77, block);
        player.rebuildFrameList();
        // Walk once so every header is loaded: the timed steps read the moved sections only.
        for (int k = 0; k < 2 * kShapes; ++k)
            player.loadFrame(file.get(), k);
    }
};

// Arg 0: frames whose points move; 1: frames whose points and per-point vectors move. The anchor
// reads the same moved sections: the points, then the translation with the vectors after it.
// play_ratio times loading the frame; play_taken_ratio adds taking its points (and vectors) into
// API arrays, the first thing the node's mesh builder does with a played frame.
void BM_PlayFrame(benchmark::State& st)
{
    const bool vectors = st.range(0) == 1;
    Recording r(vectors);
    const std::size_t pointBytes = std::size_t(12) * grid().rest.length();
    const std::size_t tailBytes = 24 + (vectors ? 4 + std::size_t(24) * grid().rest.length() : 0);
    std::vector<char> raw(pointBytes + tailBytes);
    // The frame's points (and vectors) as the mesh builder takes them, into arrays kept from frame
    // to frame.
    MFloatPointArray taken;
    MVectorArray takenVectors;
    double oursTotal = 0, rawTotal = 0, takenTotal = 0;
    int frame = 0;
    for (auto _ : st) {
        const int k = frame % (2 * kShapes);
        double oursTime = 0, rawTime = 0, takenTime = 0;
        // The points section to read raw is the one frame k holds; its header was loaded above.
        const std::int64_t pointsAt = r.player.header(k)->positions[DamageSection::kPoints];
        const std::int64_t translationAt = r.player.header(k)->positions[DamageSection::kTranslation];
        if (vectors && r.player.header(k)->positions[DamageSection::kVectors] != translationAt + 24) {
            st.SkipWithError("the vectors do not follow the translation");
            break;
        }
        timeInTurns(
            frame,
            [&] {
                r.player.loadFrame(r.file.get(), k);
                const auto begin = Clock::now();
                r.player.held().points.copyTo(taken);
                if (vectors)
                    r.player.held().vectors.copyTo(takenVectors);
                takenTime = std::chrono::duration<double>(Clock::now() - begin).count();
                return taken.length();
            },
            [&] {
                std::fseek(r.file.get(), long(pointsAt), SEEK_SET);
                std::size_t got = std::fread(raw.data(), 1, pointBytes, r.file.get());
                std::fseek(r.file.get(), long(translationAt), SEEK_SET);
                return got + std::fread(raw.data() + pointBytes, 1, tailBytes, r.file.get());
            },
            oursTime, rawTime);
        oursTotal += oursTime - takenTime;
        takenTotal += takenTime;
        rawTotal += rawTime;
        st.SetIterationTime(oursTime - takenTime);
        ++frame;
    }
    st.SetItemsProcessed(st.iterations());
    st.counters["fread_us"] = benchmark::Counter(rawTotal * 1e6, benchmark::Counter::kAvgIterations);
    st.counters["play_ratio"] = rawTotal > 0 ? oursTotal / rawTotal : 0.0;
    // With the points (and vectors) taken into API arrays, as a played node's mesh builder does next.
    st.counters["play_taken_ratio"] = rawTotal > 0 ? (oursTotal + takenTotal) / rawTotal : 0.0;
    st.SetLabel(vectors ? "frames of 100,000 moving faces with point vectors (items/s = frames/s)"
                        : "frames of 100,000 moving faces (items/s = frames/s)");
}
BENCHMARK(BM_PlayFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
