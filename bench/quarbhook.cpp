// "quarbhook -newquarb" on many selected surfaces, and its undo: what a user waits for when
// turning a row of plates into effects at once. Each iteration builds the set-ups on a fresh
// scene.
#include "dg/Registry.h"
#include "mel/MelHost.h"

#include <maya/MStatus.h>

#include <benchmark/benchmark.h>

#include <string>

extern "C" MStatus initializePlugin(MObject obj);

namespace {

kx::mel::MelHost& host() { return kx::mel::MelHost::instance(); }

void loadOnce()
{
    static bool loaded = false;
    if (loaded) return;
    host().interp().setOutput([](kx::mel::MelMessage, const std::string&) {});
    initializePlugin(kx::dg::Registry::pluginObject("kolvex"));
    loaded = true;
}

void selectPlates(int count)
{
    host().run("file -f -new", true);
    std::string select = "select -r";
    for (int i = 0; i < count; ++i) {
        const std::string name = "plate" + std::to_string(i);
        host().run("nurbsPlane -n " + name, true);
        select += " " + name;
    }
    host().run(select, true);
}

void newSetups(benchmark::State& state)
{
    loadOnce();
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        selectPlates(count);
        state.ResumeTiming();
        host().run("quarbhook -newquarb", true);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(newSetups)->Arg(50)->Unit(benchmark::kMillisecond);

// Undo of the 50 set-ups; redo (untimed) brings them back for the next round.
void undoNewSetups(benchmark::State& state)
{
    loadOnce();
    const int count = static_cast<int>(state.range(0));
    selectPlates(count);
    host().run("quarbhook -newquarb", true);
    for (auto _ : state) {
        host().run("undo", true);
        state.PauseTiming();
        host().run("redo", true);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(undoNewSetups)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
