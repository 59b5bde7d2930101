// MEL throughput: "setAttr node.attr 1" statements through MGlobal::executeCommand
// (parse, or parse-cache hit, then run), one core.
#include "dg/Graph.h"
#include "mel/MelHost.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MGlobal.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// A node with a dynamic double attribute, created once.
std::string makeNode()
{
    static std::string name;
    if (!name.empty()) return name;
    MObject node = kx::dg::Graph::instance().createNode("transform", "benchNode");
    if (node.isNull()) node = kx::dg::Graph::instance().createNode("time", "benchNode");
    MFnNumericAttribute na;
    MObject attr = na.create("benchValue", "bv", MFnNumericData::kDouble, 0.0);
    MFnDependencyNode(node).addAttribute(attr);
    name = MFnDependencyNode(node).name().asChar();
    return name;
}

void SetAttrSameLine(benchmark::State& state)
{
    const MString line = MString(makeNode().c_str()) + ".benchValue 1";
    const MString cmd = MString("setAttr ") + line;
    for (auto _ : state) {
        MStatus st = MGlobal::executeCommand(cmd);
        benchmark::DoNotOptimize(st);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SetAttrSameLine);

// Keying many values: each line differs, so each is parsed.
void SetAttrDistinctLines(benchmark::State& state)
{
    const std::string node = makeNode();
    std::vector<MString> lines;
    for (int k = 0; k < 4096; ++k)
        lines.push_back(MString(("setAttr " + node + ".benchValue " + std::to_string(k) + ".5").c_str()));
    size_t k = 0;
    for (auto _ : state) {
        MStatus st = MGlobal::executeCommand(lines[k++ & 4095]);
        benchmark::DoNotOptimize(st);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SetAttrDistinctLines);

// Every line new (a key value never seen before): parse, run, and the line's own building.
void SetAttrUncachedLines(benchmark::State& state)
{
    const MString prefix = MString(("setAttr " + makeNode() + ".benchValue ").c_str());
    double v = 0.25;
    for (auto _ : state) {
        MStatus st = MGlobal::executeCommand(prefix + v);
        v += 1.0;
        benchmark::DoNotOptimize(st);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SetAttrUncachedLines);

void NoiseCommand(benchmark::State& state)
{
    double r = 0.0;
    for (auto _ : state) {
        MGlobal::executeCommand("noise 0.37", r);
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(NoiseCommand);

// A 200,000-line script run as kxhost --script runs one: every statement a distinct setAttr and
// its own entry of the undo queue (which stays at its limit, dropping its oldest entry each time).
void SetAttrScript(benchmark::State& state)
{
    constexpr int kLines = 200000;
    const std::string node = makeNode();
    std::string script;
    for (int k = 0; k < kLines; ++k)
        script += "setAttr " + node + ".benchValue " + std::to_string(k) + ".5;\n";
    kx::mel::MelInterpreter& mel = kx::mel::MelHost::instance().interp();
    for (auto _ : state) {
        kx::mel::MelUndoChunk unused;
        mel.setUndoRecorder(&unused);
        const kx::mel::MelRunResult r = mel.execute(script, "bench.mel");
        mel.setUndoRecorder(nullptr);
        if (!r.ok) state.SkipWithError(r.error.c_str());
    }
    kx::mel::MelHost::instance().undoQueue().clear();
    state.SetItemsProcessed(state.iterations() * kLines);
    state.counters["statements_per_s"] =
        benchmark::Counter(double(state.iterations()) * kLines, benchmark::Counter::kIsRate);
}
BENCHMARK(SetAttrScript)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
