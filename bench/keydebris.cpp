// "quarbhook -keydebris" on 1,000 recorded pieces over 100 frames: reading the block and every
// frame, building the 2,000 transforms, 2,000 meshes and 7,000 curves, and adding the 700,000
// keys. Beside it, in the same run, the host's own MFnAnimCurve append rate: the same number of
// keys added to 7,000 curves made beforehand. keys_per_second counts the whole command;
// keydebris_ratio is ours over the bare appends (goal: at least 0.6).
#include "../tests/commands/DebrisRecordFile.h"
#include "KeyAppendAnchor.h"
#include "PluginOnce.h"

#include "mel/MelHost.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

namespace {

kx::mel::MelHost& host() { return kx::mel::MelHost::instance(); }

// P cube pieces tumbling over F frames, saved once.
std::filesystem::path recording(int pieces, int frames)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kx_bench_keydebris";
    const std::filesystem::path file = dir / "debris.qrb";
    if (std::filesystem::exists(file))
        return dir;
    std::filesystem::create_directories(dir);
    DebrisRecording r;
    for (int i = 0; i < pieces; ++i)
        r.addCube(i, i % 3 == 1 ? 1 : 0);
    for (int k = 0; k < frames; ++k) {
        DebrisFrame f;
        for (int i = 0; i < pieces; ++i)
            f.add({float(i % 40), 10.0f - 0.1f * k, float(i / 40)}, {0.05f * k, 0.1f * k, float(std::sin(k + i))});
        r.frames.push_back(f);
    }
    debrisFile(r).save(file);
    return dir;
}

void sceneWithEmitter(const std::filesystem::path& dir)
{
    host().run("file -f -new", true);
    host().run("createNode QuarbDataHandler -n qdh", true);
    host().run("connectAttr time1.outTime qdh.Time", true);
    host().run("setAttr -type \"string\" qdh.FilePath \"" + dir.string() + "\"", true);
    host().run("setAttr -type \"string\" qdh.FileName \"debris\"", true);
    host().run("setAttr qdh.RecordFlag 2", true);
    host().run("currentTime 1", true);
    host().run("createNode transform -n debrisT", true);
    host().run("createNode DebrisEmit -n emit -p debrisT", true);
    host().run("connectAttr qdh.RecordInfo emit.RecordInfo", true);
    host().run("connectAttr qdh.RecordIndex[0] emit.RecordIndex", true);
    host().run("select -r emit", true);
}

void keyDebris(benchmark::State& state)
{
    loadPluginOnce();
    const int pieces = static_cast<int>(state.range(0)), frames = static_cast<int>(state.range(1));
    const std::filesystem::path dir = recording(pieces, frames);
    const double keys = 7.0 * pieces * frames;
    double ours = 0.0, anchor = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        sceneWithEmitter(dir);
        state.ResumeTiming();
        const auto begin = std::chrono::steady_clock::now();
        host().run("quarbhook -keydebris", true);
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.PauseTiming();
        anchor += keyAppendSeconds(7 * pieces, frames);
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["keys_per_second"] = keys * n / ours;
    state.counters["anchor_keys_per_second"] = keys * n / anchor;
    state.counters["keydebris_ratio"] = anchor / ours;
}
BENCHMARK(keyDebris)->Args({1000, 100})->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
BENCHMARK_MAIN();
