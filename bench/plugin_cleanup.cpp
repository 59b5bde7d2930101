// The delete clean-up runs after every deletion and walks the whole scene once per pass. This
// measures one clean-up over a scene of N nodes with six passes, none of which finds an orphan:
// the cost every user deletion pays.
#include "dg/Graph.h"
#include "dg/Registry.h"

#include "plugin/OrphanCleanup.h"

#include <maya/MFnNumericAttribute.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>

#include <benchmark/benchmark.h>

namespace {

class Fed : public MPxNode {
public:
    static MObject input, output;
    static void* creator() { return new Fed; }
    static MStatus initialize()
    {
        MFnNumericAttribute n;
        input = n.create("input", "in", MFnNumericData::kDouble, 0.0);
        output = n.create("output", "out", MFnNumericData::kDouble, 0.0);
        addAttribute(input);
        addAttribute(output);
        return MS::kSuccess;
    }
};
MObject Fed::input, Fed::output;

const unsigned kFedId = 0x7f0501;

void cleanUpScene(benchmark::State& state)
{
    kx::dg::Registry& registry = kx::dg::Registry::instance();
    if (!registry.findType("kxBenchFed"))
        registry.registerNodeType("kxBenchFed", kFedId, &Fed::creator, &Fed::initialize, MPxNode::kDependNode,
                                  "kxBench");
    kx::dg::Graph& graph = kx::dg::Graph::instance();
    graph.newScene();
    // A chain: every node but the first is fed, so none is an orphan; the first is fed by the last.
    const int count = static_cast<int>(state.range(0));
    std::vector<MObject> nodes;
    for (int i = 0; i < count; ++i)
        nodes.push_back(graph.createNode(kFedId));
    for (int i = 0; i < count; ++i)
        graph.connect(MPlug(nodes[static_cast<size_t>(i)], Fed::output),
                      MPlug(nodes[static_cast<size_t>((i + 1) % count)], Fed::input));
    const std::vector<OrphanPass> passes(6, OrphanPass{kFedId, OrphanRule::InputUnconnected, &Fed::input, nullptr});
    for (auto _ : state)
        cleanOrphanNodes(passes, {});
    state.SetItemsProcessed(state.iterations() * count);
    graph.newScene();
}
BENCHMARK(cleanUpScene)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
