// Particle stepping through the graph: 100,000 particles under two fields (gravity and
// turbulence) falling onto one collision mesh, one frame per iteration.
#include "dag/DagOps.h"
#include "dg/ArrayData.h"
#include "dg/Graph.h"
#include "geom/GeometryData.h"
#include "geom/Primitives.h"
#include "mel/MelHost.h"
#include "nodes/GeometryShape.h"

#include <maya/MPlug.h>
#include <maya/MVectorArray.h>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

kx::dg::Graph& graph() { return kx::dg::Graph::instance(); }
MPlug plug(const char* path) { return graph().findPlug(path); }
void connect(const char* src, const char* dst) { graph().connect(plug(src), plug(dst)); }

// Builds the whole scene from nothing: the particles, two fields that take their data and return
// forces, and a ground mesh that reaches them through a connector.
void buildScene(unsigned particles)
{
    graph().newScene();
    MObject shape;
    kx::dag::createDagNode("particle", "dropsShape", MObject(), nullptr, &shape);
    connect("time1.outTime", "dropsShape.currentTime");
    auto start = std::make_shared<kx::dg::VectorArrayData>();
    const unsigned side = 316;
    // Lays the particles out in rows of 316 along x, with z and one of seven heights chosen by the
    // row. Particle 1000 is column 52 of row 3, at about (-5.37, 2.9, -7.85). The factor 16.0
    // comes before the division, so it is not done in integers. With 100,000 particles the last
    // 144 wrap to the first z row, but at height 2.3 instead of 2.0.
    for (unsigned i = 0; i < particles; ++i)
        start->array.append(MVector(-8.0 + 16.0 * (i % side) / side, 2.0 + (i / side) % 7 * 0.3,
                                    -8.0 + 16.0 * ((i / side) % side) / side));
    MObject positions{std::shared_ptr<kx::Object>(start)};
    plug("dropsShape.position0").setValue(positions);

    graph().createNode("gravityField", "gravity1");
    graph().createNode("turbulenceField", "turbulence1");
    // Attenuation 0 keeps the turbulence from weakening with distance from the field.
    plug("turbulence1.attenuation").setValue(0.0);
    // Each field is wired in a loop, from the particles' fieldData and back to a force input. The
    // fields need separate inputForce indices for both to act.
    connect("dropsShape.fieldData", "gravity1.inputData[0]");
    connect("gravity1.outputForce[0]", "dropsShape.inputForce[0]");
    connect("dropsShape.fieldData", "turbulence1.inputData[0]");
    connect("turbulence1.outputForce[0]", "dropsShape.inputForce[1]");

    MObject ground;
    kx::dag::createDagNode("mesh", "groundShape", MObject(), nullptr, &ground);
    MObject data = kx::geom::MeshData::create();
    kx::geom::makePolyPlane(20, 20, 50, 50, kx::geom::Vec3{0, 1, 0}, &kx::objectAs<kx::geom::MeshData>(data)->edit());
    // The mesh is filled before it is handed to the shape, so the connections below start from
    // complete geometry.
    kx::nodes::GeometryShape::setGeometry(ground, data);
    graph().createNode("geoConnector", "geoConnector1");
    connect("groundShape.worldMesh[0]", "geoConnector1.localGeometry");
    connect("geoConnector1.sweptGeometry", "dropsShape.collisionGeometry[0]");
    // Uses index 0 like the geometry above, which pairs the resilience with its collider.
    connect("geoConnector1.resilience", "dropsShape.collisionResilience[0]");
    plug("geoConnector1.resilience").setValue(0.6);
}

void BM_ParticleStepTwoFieldsOneMesh(benchmark::State& state)
{
    const unsigned particles = static_cast<unsigned>(state.range(0));
    buildScene(particles);
    int frame = 1;
    // Frame 1 is evaluated before timing starts, so the first timed step goes from frame 1 to
    // frame 2.
    graph().setTimeSeconds(frame / 24.0);
    graph().evaluateFrame();
    for (auto _ : state) {
        // One fall gives 47 timed steps, frames 2 to 48. The next increment makes 49, so frame 1
        // is evaluated again with the clock paused.
        if (++frame > 48) { // restart the fall now and then so particles stay in flight
            state.PauseTiming();
            frame = 1;
            graph().setTimeSeconds(frame / 24.0);
            graph().evaluateFrame();
            // Moves on to frame 2; without it the timed step would ask for frame 1 again and time
            // would not advance.
            ++frame;
            state.ResumeTiming();
        }
        graph().setTimeSeconds(frame / 24.0);
        graph().evaluateFrame();
    }
    // As a rate, the total is divided by the elapsed time: 100,000 particles at 50 ms a step would
    // show 2,000,000 per second.
    state.counters["particle_steps/s"] =
        benchmark::Counter(static_cast<double>(particles) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParticleStepTwoFieldsOneMesh)->Arg(100000)->Unit(benchmark::kMillisecond);

// What the fluid particle node runs per particle: one setFluidAttr line, parsed and run.
void BM_SetFluidAttrLine(benchmark::State& state)
{
    graph().newScene();
    MObject shape;
    kx::dag::createDagNode("fluidShape", "smokeShape", MObject(), nullptr, &shape);
    auto& host = kx::mel::MelHost::instance();
    // With -ad the value is added to the voxel, so its density goes up by 0.01 per iteration. The
    // indices have to lie within the shape's default resolution, as none is set here.
    const std::string line = "setFluidAttr -at \"density\" -ad -fv 0.01 -xi 5 -yi 3 -zi 7 smokeShape";
    for (auto _ : state)
        benchmark::DoNotOptimize(host.run(line, false).ok);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetFluidAttrLine);

} // namespace

BENCHMARK_MAIN();
