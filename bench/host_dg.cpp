// Dependency graph overhead: a chain of nodes, one input change, the end pulled.
// Reports the cost per node (dirty propagation + compute dispatch + data block access).
#include "dg/Graph.h"
#include "dg/Registry.h"

#include <maya/MDataBlock.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnPlugin.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

class Step : public MPxNode {
public:
    static void* creator() { return new Step(); }
    static MStatus initialize()
    {
        MFnNumericAttribute n;
        input = n.create("input", "in", MFnNumericData::kDouble, 0.0);
        output = n.create("output", "out", MFnNumericData::kDouble, 0.0);
        n.setWritable(false);
        addAttribute(input);
        addAttribute(output);
        return attributeAffects(input, output);
    }
    MStatus compute(const MPlug& plug, MDataBlock& block) override
    {
        if (plug != output)
            return MS::kUnknownParameter;
        double v = block.inputValue(input).asDouble();
        MDataHandle out = block.outputValue(output);
        out.set(v + 1.0);
        out.setClean();
        return MS::kSuccess;
    }
    static MObject input, output;
};

MObject Step::input, Step::output;

struct Chain {
    explicit Chain(int n)
    {
        static bool registered = false;
        if (!registered) {
            MObject plugin = kx::dg::Registry::pluginObject("bench");
            MFnPlugin fn(plugin);
            fn.registerNode("BenchStep", MTypeId(0x7fb01), Step::creator, Step::initialize);
            registered = true;
        }
        kx::dg::Graph& g = kx::dg::Graph::instance();
        g.newScene();
        MObject prev;
        for (int i = 0; i < n; ++i) {
            MObject node = g.createNode("BenchStep");
            if (!prev.isNull())
                g.connect(MPlug(prev, Step::output), MPlug(node, Step::input));
            else // the scene's default nodes come first, so nodes() cannot tell the head
                first = MPlug(node, Step::input);
            prev = node;
        }
        last = MPlug(prev, Step::output);
    }
    MPlug first, last;
};

void BM_ChainChangeAndPull(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Chain chain(n);
    double v = 0.0;
    for (auto _ : state) {
        chain.first.setValue(v);
        v += 1.0;
        benchmark::DoNotOptimize(chain.last.asDouble());
    }
    state.SetItemsProcessed(state.iterations() * n);
    // Seconds per node, shown in ns.
    state.counters["per_node"] = benchmark::Counter(
        static_cast<double>(n) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChainChangeAndPull)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Dirty propagation alone: the chain is clean before each change.
void BM_ChainDirtyOnly(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Chain chain(n);
    double v = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        chain.last.asDouble();
        state.ResumeTiming();
        chain.first.setValue(v);
        v += 1.0;
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ChainDirtyOnly)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Reading a clean output: the cost of a plug read that computes nothing.
void BM_CleanPlugRead(benchmark::State& state)
{
    Chain chain(2);
    chain.last.asDouble();
    for (auto _ : state)
        benchmark::DoNotOptimize(chain.last.asDouble());
}
BENCHMARK(BM_CleanPlugRead);

} // namespace

BENCHMARK_MAIN();
