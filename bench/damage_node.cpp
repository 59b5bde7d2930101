// A DamageObject playing back a recording of a 100,000-face mesh whose points move every frame:
// frames shown per second, the nearest recorded frame and the motion-blur blend of two, each
// including the output meshes the node builds (mesh creation, groups, hard edges, sub-meshes).
#include "DamageGrid.h"
#include "dg/Graph.h"
#include "dg/Registry.h"
#include "mel/MelHost.h"

#include "foundation/BakeData.h"

#include <maya/MDataBlock.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MFnPluginData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MPxNode.h>
#include <maya/MTime.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

extern "C" MStatus initializePlugin(MObject obj);

namespace {

constexpr int kFrames = 16;

kx::mel::MelHost& host() { return kx::mel::MelHost::instance(); }

// A grid whose points rise and fall with the time, with the per-face data a Slab publishes.
class GridSource : public MPxNode {
public:
    static MObject time, mesh, bake;
    static void* creator() { return new GridSource; }
    static MStatus initialize()
    {
        MFnUnitAttribute u;
        time = u.create("time", "tm", MFnUnitAttribute::kTime, 0.0);
        MFnTypedAttribute t;
        mesh = t.create("mesh", "ms", MFnData::kMesh);
        bake = t.create("bake", "bk", BakeData::id);
        for (const MObject& a : {time, mesh, bake})
            addAttribute(a);
        attributeAffects(time, mesh);
        attributeAffects(time, bake);
        return MS::kSuccess;
    }
    MStatus compute(const MPlug& plug, MDataBlock& block) override
    {
        const double t = block.inputValue(time).asTime().value();
        static const DamageGrid grid;
        MFloatPointArray points = grid.rest;
        for (unsigned i = 0; i < points.length(); ++i)
            points[i].y = float(0.01 * t * double(i % 97));
        MFnPluginData pluginFn;
        MObject bakeObject = pluginFn.create(BakeData::id);
        BakeData& b = *static_cast<BakeData*>(pluginFn.data());
        b.hasSlabMesh = true;
        b.slabFaceIds = grid.ids;
        b.slabFaceVisible = grid.flags;
        b.slabFaceTypes = grid.types;
        for (unsigned i = 0; i < grid.rest.length(); ++i)
            b.slabPoints.append(MPoint(grid.rest[i]));
        MFnMeshData dataFn;
        MObject data = dataFn.create();
        MFnMesh().create(int(points.length()), int(grid.counts.length()), points, grid.counts, grid.indices, data);
        block.outputValue(mesh).set(data);
        block.outputValue(bake).set(bakeObject);
        block.setClean(plug);
        return MS::kSuccess;
    }
};
MObject GridSource::time, GridSource::mesh, GridSource::bake;

void run(const std::string& mel) { host().run(mel, true); }

// Records kFrames frames through a DamageObject once, and leaves the handler playing them.
void recordOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    host().interp().setOutput([](kx::mel::MelMessage, const std::string&) {});
    initializePlugin(kx::dg::Registry::pluginObject("kolvex"));
    kx::dg::Registry::instance().registerNodeType("kxBenchGridSource", 0x7f0c01, &GridSource::creator,
                                                  &GridSource::initialize, MPxNode::kDependNode, "kxBench");
    // This process's own scratch folder, gone when it exits: two runs at once must not share the
    // record file, and a recording of 100,000 faces is not left behind.
    static const struct Scratch {
        std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("kolvex_damage_node_bench_" + std::to_string(getpid()));
        Scratch() { std::filesystem::create_directories(folder); }
        ~Scratch()
        {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } scratch;
    const std::filesystem::path& folder = scratch.folder;
    run("playbackOptions -ast 1 -min 1");
    run("createNode kxBenchGridSource -n src; connectAttr time1.outTime src.time");
    run("createNode DamageObject -n dmg; connectAttr time1.outTime dmg.currentTime");
    run("connectAttr src.mesh dmg.InMesh; connectAttr src.bake dmg.BakeInfo");
    run("createNode mesh -n shownShape; connectAttr dmg.OutMesh shownShape.inMesh");
    run("createNode QuarbDataHandler -n qdh; connectAttr time1.outTime qdh.Time");
    run("setAttr -type \"string\" qdh.FilePath \"" + folder.string() + "\"");
    run("setAttr -type \"string\" qdh.FileName \"grid\"");
    run("connectAttr qdh.RecordInfo dmg.RecordInfo; connectAttr qdh.RecordIndex[0] dmg.RecordIndex");
    run("setAttr qdh.RecordFlag 1");
    for (int t = 1; t <= kFrames; ++t)
        run("currentTime " + std::to_string(t));
    run("setAttr qdh.RecordFlag 2");
    run("currentTime " + std::to_string(kFrames + 1));
    run("currentTime " + std::to_string(kFrames + 2));
}

// Arg 0: the nearest frame at whole times; 1: blends of two frames at times between them.
void BM_DamageObjectPlayback(benchmark::State& state)
{
    recordOnce();
    const bool blend = state.range(0) == 1;
    run(std::string("setAttr dmg.MotionBlurFlag ") + (blend ? "1" : "0"));
    MPlug out = kx::dg::Graph::instance().findPlug("dmg.OutMesh");
    int step = 0;
    for (auto _ : state) {
        const double t = 1 + step % (kFrames - 1) + (blend ? 0.5 : 0.0);
        run("currentTime " + std::to_string(t));
        MObject mesh;
        out.getValue(mesh);
        benchmark::DoNotOptimize(mesh);
        ++step;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(blend ? "blended frames of 100,000 faces (items/s = frames/s)"
                         : "nearest frames of 100,000 faces (items/s = frames/s)");
}
BENCHMARK(BM_DamageObjectPlayback)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
