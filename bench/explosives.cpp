// QuarbSurface evaluations: a 50 x 50-CV control surface under 4 explosives of 25 shots each,
// every CV within reach of every shot, all four targets connected. Each iteration moves the
// time and pulls the deform target, so the node reads its explosives, displaces the CVs and
// writes its four targets once.
#include "dg/Graph.h"
#include "dg/Registry.h"
#include "mel/MelHost.h"

#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MTime.h>

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

extern "C" MStatus initializePlugin(MObject obj);

namespace {

void run(const std::string& mel)
{
    if (!kx::mel::MelHost::instance().run(mel, false).ok)
        throw std::runtime_error("MEL failed: " + mel);
}

MPlug plug(const char* path)
{
    return kx::dg::Graph::instance().findPlug(MString(path));
}

void buildScene()
{
    static bool loaded = false;
    if (!loaded) {
        kx::mel::MelHost::instance().interp().setOutput([](kx::mel::MelMessage, const std::string&) {});
        initializePlugin(kx::dg::Registry::pluginObject("kolvex"));
        loaded = true;
    }
    run("file -f -new");
    // Degree 3 with 47 spans: 50 CVs each way.
    run("nurbsPlane -n ctl -w 100 -u 47 -v 47 -ch 0");
    run("createNode QuarbSurface -n quarb");
    run("connectAttr ctlShape.worldSpace[0] quarb.Source");
    const char* const targets[] = {"deformed", "pressured", "secondary", "cracked"};
    for (int t = 0; t < 4; ++t) {
        run(std::string("nurbsPlane -n ") + targets[t] + " -ch 0");
        run("connectAttr quarb.Target[" + std::to_string(t) + "] " + targets[t] + "Shape.create");
    }
    const char* const carriers[] = {"carrierA", "carrierB", "carrierC", "carrierD"};
    for (int e = 0; e < 4; ++e) {
        const std::string c = carriers[e];
        const std::string x = "explosive" + c;
        // A 5 x 5-CV plane below the surface: its 25 CVs are the shots.
        run("nurbsPlane -n " + c + " -w 20 -u 2 -v 2 -ch 0");
        run("setAttr " + c + ".ty " + std::to_string(-5 - e));
        run("createNode Explosive -n " + x);
        run("connectAttr " + c + ".worldMatrix[0] " + x + ".QuarbMatrix");
        run("connectAttr " + c + "Shape.worldSpace[0] " + x + ".QuarbGeometry");
        run("setAttr " + x + ".UseVertFlag 1");
        run("setAttr " + x + ".Size 500");
        run("setAttr " + x + ".Magnitude 0.2");
        run("setAttr " + x + ".Velocity 1000");
        run("setAttr " + x + ".NoiseMagnitude 0.5");
        run("setAttr " + x + ".SineMagnitude 0.5");
        run("setAttr " + x + ".PressureFlag 1");
        run("setAttr " + x + ".SecondaryFlag 1");
        run("setAttr " + x + ".CracksFlag 1");
        run("connectAttr " + x + ".Clip quarb.Clip[" + std::to_string(e) + "]");
    }
}

} // namespace

static void BM_QuarbSurfaceEvaluation(benchmark::State& state)
{
    buildScene();
    MPlug time = plug("quarb.InTime");
    MPlug deformed = plug("quarb.Target[0]");
    double frame = 10.0;
    for (auto _ : state) {
        frame = frame == 10.0 ? 11.0 : 10.0;
        time.setValue(MTime(frame, MTime::kFilm));
        MObject surface;
        deformed.getValue(surface);
        benchmark::DoNotOptimize(surface);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["cvs"] = 2500;
    state.counters["shots"] = 100;
}
BENCHMARK(BM_QuarbSurfaceEvaluation)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
