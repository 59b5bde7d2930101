// Recording and playback of 5,000 debris pieces through the DebrisEmit record state: frames
// recorded and played per second, and one frame read beside a raw fread of the same bytes.
#include "foundation/BakeData.h"
#include "foundation/RecordFile.h"
#include "record/DebrisState.h"
#include "record/RecordHeader.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The labels below spell this number out, so change them along with it.
constexpr int kPieces = 5000;
constexpr int kFrames = 50;

struct FileCloser {
    // Closing a std::tmpfile stream also deletes the file, so no scratch file outlives its owner.
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// kPieces cubes of 8 points and 6 quads each, spread over both layers.
BakeData makeBake()
{
    BakeData b;
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (int p = 0; p < kPieces; ++p) {
        for (int c = 0; c < 8; ++c) {
            // The bits of c pick the corner: bit 0 sets x, bit 1 sets z and bit 2 sets y. For c =
            // 5 that gives (0.5, -0.5, -0.5).
            const MPoint corner((c & 1) ? 0.5 : -0.5, (c & 4) ? -0.5 : 0.5, (c & 2) ? 0.5 : -0.5);
            b.points.append(corner);
            b.restPoints.append(corner);
            b.normals.append(MVector(0, 1, 0));
        }
        for (int f = 0; f < 6; ++f) {
            b.polygonVertexCounts.append(4);
            // Gives the six faces the types 0, 1, 2, 3, 2, 3.
            b.faceTypes.append(f < 2 ? f : 2 + f % 2);
            b.uvFaceCounts.append(4);
            for (int k = 0; k < 4; ++k) {
                // Vertex and UV ids count from 0 within each piece, with no running offset;
                // pointCounts and uvCounts tell how far each piece reaches in the shared arrays.
                b.polygonConnects.append(faces[f][k]);
                b.uvIds.append(k);
            }
        }
        for (int k = 0; k < 4; ++k) {
            b.uValues.append(0.25f * k);
            b.vValues.append(0.5f);
        }
        // Lays the pieces out in rows of 100, so piece 4999 sits at x = 99, z = 49.
        b.positions.append(MFloatVector(float(p % 100), 0.0f, float(p / 100)));
        b.rotations.append(MFloatVector(0.01f * p, 0.0f, 0.0f));
        b.eventCounts.append(0);
        // Alternates 0 and 1, giving each of the two layers 2500 pieces. States fed from this bake
        // therefore call setLayerCount(2) first.
        b.debrisTypes.append(p % 2);
        b.pieceIds.append(p);
        b.birthTimes.append(0.0);
        b.pointCounts.append(8);
        b.polygonCounts.append(6);
        b.uvCounts.append(4);
        b.centreU.append(0.0f);
        b.centreV.append(0.0f);
        // Reads back the position appended above for this piece, so that append has to come first.
        b.pivots.append(b.positions[static_cast<unsigned>(p)]);
        ++b.pieceCount;
    }
    return b;
}

File headedFile()
{
    File f(std::tmpfile());
    std::vector<std::int64_t> fields;
    MIntArray slot;
    slot.append(0);
    RecordHeader::write(f.get(), 77, slot, fields);
    return f;
}

void liveFrame(DebrisState& s, BakeData& b, int frame)
{
    // The height is set from the frame number, not added to, so one bake can serve any run of
    // frames: frame 10 puts every piece at y = 1.
    for (unsigned i = 0; i < b.positions.length(); ++i)
        b.positions[i].y = 0.1f * frame;
    s.addPiecesFromBake(b, MMatrix());
    s.toLocalSpace(MMatrix());
    s.placePieces(frame);
    s.buildLayerMeshes(frame);
}

// A recorded file of kFrames frames with its block, and a state that has read the block.
struct Recording {
    // Initialised before the constructor body runs, so the header is already in the file when the
    // first frame is written.
    File file = headedFile();
    DebrisState state;
    int block = 528;

    Recording()
    {
        BakeData b = makeBake();
        DebrisState writer;
        writer.setLayerCount(2);
        for (int i = 0; i < kFrames; ++i) {
            liveFrame(writer, b, i);
            writer.writeFrame(file.get(), 77, b, "bench");
        }
        // Written once all 50 frames are out, because the block has to cover every one of them. A
        // separate state then reads it, so playback relies on what the file holds and not on the
        // writer's memory.
        writer.writeBlock(file.get(), block, 536, "bench");
        state.setLayerCount(2);
        state.readBlock(file.get(), 77, block, "bench");
    }
};

void BM_RecordFrame(benchmark::State& st)
{
    BakeData b = makeBake();
    File f = headedFile();
    DebrisState s;
    s.setLayerCount(2);
    int frame = 0;
    for (auto _ : st) {
        // At 140,004 bytes a frame (see BM_FrameRead), 200 frames come to about 28 MB. Count,
        // table and file position go back together, so that the table matches the frames in the
        // file. The frame number itself runs on, and the pieces keep rising.
        if (frame % 200 == 0) { // keep the scratch file small: start the recording again
            s.frameCount = 0;
            s.frameTable.clear();
            std::fseek(f.get(), 536, SEEK_SET);
        }
        liveFrame(s, b, frame);
        s.writeFrame(f.get(), 77, b, "bench");
        ++frame;
    }
    st.SetItemsProcessed(st.iterations());
    st.SetLabel("frames of 5000 pieces, meshes included");
}
BENCHMARK(BM_RecordFrame)->Unit(benchmark::kMillisecond);

void BM_PlayFrame(benchmark::State& st)
{
    Recording r;
    int frame = 0;
    for (auto _ : st) {
        // Wraps round the recording: iteration 50 plays frame 0 again.
        const int i = frame++ % kFrames;
        r.state.readFrame(r.file.get(), i);
        r.state.placePieces(i);
        r.state.buildLayerMeshes(i);
    }
    st.SetItemsProcessed(st.iterations());
    st.SetLabel("frames of 5000 pieces, meshes included");
}
BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMillisecond);

// Reading one frame into the state beside a raw fseek and fread of the same bytes.
void BM_FrameRead(benchmark::State& st)
{
    Recording r;
    // A 4-byte count, then 12 bytes of position, 12 of rotation and 4 of state per piece: 140,004
    // bytes for 5000 pieces.
    const std::size_t bytes = 4 + 28 * std::size_t(kPieces);
    std::vector<char> raw(bytes);
    using Clock = std::chrono::steady_clock;
    double ours = 0, anchor = 0;
    int frame = 0;
    for (auto _ : st) {
        const int i = frame % kFrames;
        double oursTime = 0, rawTime = 0;
        for (int pass = 0; pass < 2; ++pass) {
            // Swaps the order each iteration: the state reads first on even frames, fread first on
            // odd ones. Whoever goes second finds the bytes already cached, and alternating shares
            // that advantage evenly.
            const bool oursTurn = (pass == 0) == (frame % 2 == 0);
            const auto begin = Clock::now();
            if (oursTurn) {
                r.state.readFrame(r.file.get(), i);
                benchmark::DoNotOptimize(r.state.positions.length());
            } else {
                // Both readers share one stream and its position, so the raw read seeks for
                // itself.
                std::fseek(r.file.get(), static_cast<long>(r.state.frameTable[static_cast<std::size_t>(i)]), SEEK_SET);
                benchmark::DoNotOptimize(std::fread(raw.data(), 1, bytes, r.file.get()));
            }
            (oursTurn ? oursTime : rawTime) = std::chrono::duration<double>(Clock::now() - begin).count();
        }
        ours += oursTime;
        anchor += rawTime;
        // Only the state's own read counts as benchmark time; the anchor shows up in the counters
        // alone.
        st.SetIterationTime(oursTime);
        ++frame;
    }
    st.counters["ours_us"] = benchmark::Counter(ours * 1e6, benchmark::Counter::kAvgIterations);
    st.counters["fread_us"] = benchmark::Counter(anchor * 1e6, benchmark::Counter::kAvgIterations);
    // Taken from the totals over all iterations: 30 us against 20 us would give 1.5.
    st.counters["read_ratio"] = anchor > 0 ? ours / anchor : 0.0;
}
BENCHMARK(BM_FrameRead)->UseManualTime()->MinTime(1.0)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
