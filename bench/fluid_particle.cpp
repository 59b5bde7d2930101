// FluidParticle evaluations pouring 5,000 particles into a 64^3 fluid: each iteration moves the
// time one frame on and pulls the fluid, so the node injects every particle through its
// setFluidAttr lines (three per particle, four with colour). In the same iteration lines of the
// same form are run again on their own through MEL; mel_share is their time over the evaluation's.
#include "dg/Graph.h"
#include "dg/Registry.h"
#include "mel/MelHost.h"

#include "record/FluidVoxel.h"
#include "../tests/record/ParticleSourceNode.h"

#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnArrayAttrsData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>
#include <maya/MTime.h>
#include <maya/MVectorArray.h>

#include <benchmark/benchmark.h>

#include <ctime>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" MStatus initializePlugin(MObject obj);

namespace {

constexpr int kParticles = 5000;

void run(const std::string& mel)
{
    if (!kx::mel::MelHost::instance().run(mel, false).ok)
        throw std::runtime_error("MEL failed: " + mel);
}

void FluidParticleEvaluation(benchmark::State& state)
{
    const bool colour = state.range(0) != 0;
    kx::mel::MelHost& host = kx::mel::MelHost::instance();
    host.interp().setOutput([](kx::mel::MelMessage, const std::string&) {});
    static bool loaded = false;
    if (!loaded) {
        initializePlugin(kx::dg::Registry::pluginObject("kolvex"));
        kx::dg::Registry::instance().registerNodeType("benchParticleSource", 0x7f0c01, &KxParticleSource::creator,
                                                      &KxParticleSource::initialize, MPxNode::kDependNode,
                                                      "kxBench");
        loaded = true;
    }
    run("file -f -new");
    run("createNode transform -n smoke; createNode fluidShape -n smokeShape -p smoke");
    run("setAttr smokeShape.resolutionW 64; setAttr smokeShape.resolutionH 64; setAttr smokeShape.resolutionD 64");
    run("setAttr smokeShape.dimensionsW 10; setAttr smokeShape.dimensionsH 10; setAttr smokeShape.dimensionsD 10");
    run("createNode FluidParticle -n fp; createNode benchParticleSource -n src");
    run("connectAttr time1.outTime src.time; connectAttr time1.outTime fp.Time");
    run("connectAttr -f fp.Time smokeShape.currentTime; connectAttr smokeShape.message fp.FluidShape");
    run("connectAttr src.output fp.ParticleData[0]");
    run(std::string("setAttr fp.FluidColorFlag ") + (colour ? "1" : "0"));

    MFnArrayAttrsData fn;
    KxParticleSource::data = fn.create();
    MVectorArray& positions = MFnArrayAttrsData(KxParticleSource::data).vectorArray("position");
    std::mt19937 random(7);
    std::uniform_real_distribution<double> inside(-4.99, 4.99);
    for (int i = 0; i < kParticles; ++i)
        positions.append(MVector(inside(random), inside(random), inside(random)));

    // The voxel part of the node's lines for these particles (the fluid is neither moved nor
    // rotated).
    FluidVoxel grid;
    grid.dimensions[0] = grid.dimensions[1] = grid.dimensions[2] = 10.0;
    grid.resolution[0] = grid.resolution[1] = grid.resolution[2] = 64;
    std::vector<MString> voxels;
    for (unsigned i = 0; i < positions.length(); ++i) {
        unsigned index[3];
        if (!grid.voxelOf(MPoint(positions[i]), index))
            continue;
        MString voxel(" -xi ");
        voxel += double(index[0]);
        voxel += " -yi ";
        voxel += double(index[1]);
        voxel += " -zi ";
        voxel += double(index[2]);
        voxel += " smokeShape";
        voxels.push_back(voxel);
    }
    // The node's lines with amounts that change every frame, as the node's would while they are
    // keyed; no line is seen twice, so MEL does its full work for each.
    std::vector<MString> lines;
    auto makeLines = [&](double amount) {
        lines.clear();
        for (const MString& voxel : voxels) {
            for (const auto& a : {std::make_pair(" -at \"density\" -ad -fv ", amount),
                                  std::make_pair(" -at \"temperature\"  -ad -fv ", 2 * amount),
                                  std::make_pair(" -at \"fuel\" -ad -fv ", 0.5 * amount)}) {
                MString line("setFluidAttr");
                line += a.first;
                line += a.second;
                line += voxel;
                lines.push_back(line);
            }
            if (colour) {
                MString line("setFluidAttr -at \"color\" -vectorValue ");
                line += amount;
                line += " ";
                line += 0.4;
                line += " ";
                line += 0.6;
                line += voxel;
                lines.push_back(line);
            }
        }
    };

    MPlug grids = kx::dg::Graph::instance().findPlug("smokeShape.outGrid");
    // Thread CPU time: the machine may be shared, and the work is all on this thread.
    auto now = [] {
        timespec t;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
    };
    double evaluation = 0.0, mel = 0.0;
    int frame = 2;
    for (auto _ : state) {
        const double amount = 0.001 * frame;
        run("setAttr fp.Density " + std::to_string(amount) + "; setAttr fp.Heat " + std::to_string(2 * amount) +
            "; setAttr fp.Fuel " + std::to_string(0.5 * amount) + "; setAttr fp.FluidColor " +
            std::to_string(amount) + " 0.4 0.6");
        makeLines(amount + 0.0005);
        const double start = now();
        kx::dg::Graph::instance().setTimeSeconds(frame / 24.0);
        benchmark::DoNotOptimize(grids.asMTime());
        const double seconds = now() - start;
        state.SetIterationTime(seconds);
        evaluation += seconds;
        const double melStart = now();
        for (const MString& line : lines)
            MGlobal::executeCommand(line, false, false);
        mel += now() - melStart;
        ++frame;
    }
    state.counters["particles"] = kParticles;
    state.counters["mel_lines"] = static_cast<double>(lines.size());
    state.counters["lines_per_s"] = mel > 0.0 ? static_cast<double>(lines.size()) * state.iterations() / mel : 0.0;
    state.counters["mel_share"] = evaluation > 0.0 ? mel / evaluation : 0.0;
    KxParticleSource::data = MObject();
}
BENCHMARK(FluidParticleEvaluation)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
