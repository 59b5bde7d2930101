// The slab engine: the start-frame build over a box pattern and over a fracture image, and the
// per-frame step beside its floor (one point-and-normal evaluation per output vertex).
#include "InTurns.h"
#include "foundation/Surface.h"
#include "slab/Rock.h"
#include "slab/RockMesh.h"

#include <maya/MFnNurbsSurface.h>
#include <maya/MFnNurbsSurfaceData.h>
#include <maya/MImage.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

// A bicubic 8 x 8 surface with a gentle bend; domain [0, 5] x [0, 5].
MObject bentSurface(double lift)
{
    MDoubleArray k;
    for (double v : {0.0, 0.0, 0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 5.0, 5.0})
        k.append(v);
    MPointArray cvs;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            cvs.append(MPoint(i, j, 0.05 * (i - 3.5) * (i - 3.5) + 0.03 * j * j + lift * std::sin(0.7 * i + 0.4 * j)));
    MObject data = MFnNurbsSurfaceData().create();
    MFnNurbsSurface().create(cvs, k, k, 3, 3, MFnNurbsSurface::kOpen, MFnNurbsSurface::kOpen, false, data);
    return data;
}

std::unique_ptr<Surface> model(const MObject& data)
{
    std::unique_ptr<Surface> s(new Surface(MDataHandle(), 1));
    s->object = data;
    s->nurbsSurfaceFn.setObject(data);
    return s;
}

struct Slab {
    MObject sourceData = bentSurface(0.0), deformData = bentSurface(0.0);
    std::unique_ptr<Surface> source = model(sourceData), deform = model(deformData);
    std::unique_ptr<RockMesh> mesh{new RockMesh(MDataHandle())};
    Rock rock;
    Slab()
    {
        rock.sourceSurface = source.get();
        rock.targetSurfaces[0] = deform.get();
        rock.rockMesh = mesh.get();
        rock.thickness = 0.2;
        rock.normalOffset = 0.05;
        rock.texThickness = 0.05;
        rock.optimizeOuterEdges = true;
    }
    void setDeform(double lift)
    {
        MPointArray cvs;
        MFnNurbsSurface(bentSurface(lift)).getCVs(cvs);
        MFnNurbsSurface(deformData).setCVs(cvs);
    }
};

// The blob pattern at any size: the blobs keep their size, a larger image holds more of them. With
// `discs`, one large disc in each quarter instead: few pieces, each of about a tenth of the cells.
std::string fractureImage(unsigned n = 512, bool discs = false)
{
    // The images written by this run, removed when it ends.
    struct Written : std::map<std::pair<unsigned, bool>, std::string> {
        ~Written()
        {
            for (const auto& image : *this)
                std::remove(image.second.c_str());
        }
    };
    static Written written;
    std::string& path = written[{n, discs}];
    if (!path.empty())
        return path;
    path = "/tmp/kolvex_bench_fracture_" + std::string(discs ? "discs_" : "") + std::to_string(n) + "_" +
           std::to_string(getpid()) + ".png";
    MImage image;
    image.create(n, n);
    unsigned char* px = image.pixels();
    // Bright blobs on dark cracks: about 60 seeds grow into pieces.
    for (unsigned y = 0; y < n; ++y)
        for (unsigned x = 0; x < n; ++x) {
            bool bright;
            if (discs) {
                const double dx = std::fmod(x, n / 2.0) - n / 4.0, dy = std::fmod(y, n / 2.0) - n / 4.0;
                bright = dx * dx + dy * dy < 0.04 * n * n;
            } else {
                bright = std::sin(x * 0.045) * std::sin(y * 0.05 + std::sin(x * 0.01)) > 0.1;
            }
            unsigned char* p = px + 4 * (y * n + x);
            p[0] = p[1] = p[2] = bright ? 255 : 0;
            p[3] = 255;
        }
    image.writeToFile(MString(path.c_str()), "png");
    return path;
}

} // namespace

static void BM_SlabBuildBoxPattern30(benchmark::State& state)
{
    Slab slab;
    slab.rock.cellCountU = slab.rock.cellCountV = 30;
    slab.rock.boxSizeU = slab.rock.boxSizeV = 2;
    slab.rock.meshType = static_cast<short>(state.range(0));
    for (auto _ : state)
        slab.rock.reset();
    state.counters["pieces"] = slab.rock.pieceCount - 1;
}
BENCHMARK(BM_SlabBuildBoxPattern30)->Arg(0)->Arg(1)->ArgName("meshType")->Unit(benchmark::kMillisecond);

static void BM_SlabBuildFractureImage512(benchmark::State& state)
{
    Slab slab;
    slab.rock.fractureOption = 2;
    slab.rock.fractureFile = MString(fractureImage().c_str());
    slab.rock.meshType = static_cast<short>(state.range(0));
    for (auto _ : state)
        slab.rock.reset();
    state.counters["pieces"] = slab.rock.pieceCount - 1;
}
BENCHMARK(BM_SlabBuildFractureImage512)->Arg(0)->Arg(1)->ArgName("meshType")->Unit(benchmark::kMillisecond);

// 900 box pieces on a 60 x 60 grid; the deform target lifts a little every frame. The floor is
// what no step can avoid: placing each output vertex needs the target's point and normal there.
static void BM_SlabStep900Pieces(benchmark::State& state)
{
    Slab slab;
    Rock& rock = slab.rock;
    rock.cellCountU = rock.cellCountV = 60;
    rock.boxSizeU = rock.boxSizeV = 2;
    rock.meshType = static_cast<short>(state.range(0));
    rock.useSharedVertices = state.range(1) != 0;
    rock.previousTime = MTime(1.0, MTime::uiUnit());
    rock.reset();
    rock.currentTime = MTime(1.0, MTime::uiUnit());
    rock.step();
    const int vertices = slab.mesh->numPoints;
    double frame = 1.0, stepSeconds = 0.0, floorSeconds = 0.0;
    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        state.PauseTiming();
        frame += 1.0;
        slab.setDeform(0.01 * frame);
        rock.currentTime = MTime(frame, MTime::uiUnit());
        state.ResumeTiming();
        const auto t0 = clock::now();
        rock.step();
        const auto t1 = clock::now();
        // The floor, on the same surface and the same number of vertices.
        MPoint sum;
        for (int k = 0; k < vertices; ++k) {
            const double u = 5.0 * (k % 97) / 97.0, v = 5.0 * (k % 89) / 89.0;
            sum += slab.deform->pointAtParam(u, v, 0.0, MSpace::kObject);
            sum += slab.deform->normalAt(u, v, MSpace::kObject);
        }
        benchmark::DoNotOptimize(sum);
        const auto t2 = clock::now();
        stepSeconds += std::chrono::duration<double>(t1 - t0).count();
        floorSeconds += std::chrono::duration<double>(t2 - t1).count();
        rock.shiftFrame(rock.currentTime);
    }
    state.counters["pieces"] = rock.pieceCount - 1;
    state.counters["vertices"] = vertices;
    state.counters["step_ms"] = 1000.0 * stepSeconds / static_cast<double>(state.iterations());
    state.counters["floor_ms"] = 1000.0 * floorSeconds / static_cast<double>(state.iterations());
    state.counters["step_floor_ratio"] = stepSeconds / floorSeconds;
}
BENCHMARK(BM_SlabStep900Pieces)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({2, 0})
    ->ArgNames({"meshType", "shared"})
    ->Unit(benchmark::kMillisecond);

// One frame of Soft Quads on the pieces of the 512 x 512 fracture image beside the same frame of
// Hard Quads on the same pieces, stepped in turns: a soft piece follows the target as a spring
// mesh instead of moving rigidly, which should not cost more than a few rigid steps.
static void BM_SlabSoftStepImage512(benchmark::State& state)
{
    Slab soft, hard;
    const unsigned relaxPasses = static_cast<unsigned>(state.range(0));
    for (Slab* slab : {&soft, &hard}) {
        Rock& rock = slab->rock;
        rock.fractureOption = 2;
        rock.fractureFile = MString(fractureImage().c_str());
        rock.meshType = slab == &soft ? 2 : 1;
        rock.relaxUpper = rock.relaxLower = static_cast<short>(relaxPasses);
        rock.previousTime = MTime(1.0, MTime::uiUnit());
        rock.reset();
        rock.currentTime = MTime(1.0, MTime::uiUnit());
        rock.step();
    }
    double frame = 1.0, softSeconds = 0.0, hardSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        frame += 1.0;
        for (Slab* slab : {&soft, &hard}) {
            slab->setDeform(0.01 * frame);
            slab->rock.shiftFrame(slab->rock.currentTime);
            slab->rock.currentTime = MTime(frame, MTime::uiUnit());
        }
        state.ResumeTiming();
        double softFrame = 0.0, hardFrame = 0.0;
        timeInTurns(
            static_cast<int>(frame), [&] { return soft.rock.step(); }, [&] { return hard.rock.step(); }, softFrame,
            hardFrame);
        softSeconds += softFrame;
        hardSeconds += hardFrame;
    }
    state.counters["pieces"] = soft.rock.pieceCount - 1;
    state.counters["soft_ms"] = 1000.0 * softSeconds / static_cast<double>(state.iterations());
    state.counters["hard_ms"] = 1000.0 * hardSeconds / static_cast<double>(state.iterations());
    state.counters["soft_hard_ratio"] = softSeconds / hardSeconds;
}
BENCHMARK(BM_SlabSoftStepImage512)->Arg(0)->Arg(4)->ArgName("relax")->Unit(benchmark::kMillisecond)->Iterations(8);

// The output assembly alone, for 900 bevelled pieces, beside the anchor: copying the same
// output arrays once.
static void BM_SlabAssembly900Pieces(benchmark::State& state)
{
    Slab slab;
    Rock& rock = slab.rock;
    rock.cellCountU = rock.cellCountV = 60;
    rock.boxSizeU = rock.boxSizeV = 2;
    rock.bevelSegments = 1;
    rock.bevelOffset = 0.1;
    rock.edgeSegments = 1;
    const bool shared = state.range(0) != 0;
    rock.useSharedVertices = shared;
    rock.previousTime = MTime(1.0, MTime::uiUnit());
    rock.reset();
    rock.currentTime = MTime(1.0, MTime::uiUnit());
    rock.step();
    RockMesh& mesh = *slab.mesh;
    const float u0 = static_cast<float>(rock.uMin), ur = static_cast<float>(rock.uRange);
    const float v0 = static_cast<float>(rock.vMin), vr = static_cast<float>(rock.vRange);
    double assembleSeconds = 0.0, copySeconds = 0.0;
    using clock = std::chrono::steady_clock;
    // The copies go into arrays kept across iterations, as the mesh's own arrays are: the anchor
    // is moving the data, not the allocator.
    MPointArray points, rest;
    MVectorArray normals;
    MIntArray counts, connects, uvCounts, uvIds, ids, flags, types;
    MFloatArray us, vs;
    for (auto _ : state) {
        const auto t0 = clock::now();
        if (shared)
            mesh.assembleSharedOutput(u0, ur, v0, vr, 0.0f, 0.0f, 1.0f, 1.0f);
        else
            mesh.assembleOutput(u0, ur, v0, vr);
        const auto t1 = clock::now();
        points = mesh.points;
        rest = mesh.restPoints();
        normals = mesh.pointNormals();
        counts = mesh.polygonCounts;
        connects = mesh.polygonConnects;
        uvCounts = mesh.uvCounts;
        uvIds = mesh.uvIds;
        ids = mesh.faceIds();
        flags = mesh.faceCapFlags();
        types = mesh.faceTypes();
        us = mesh.uValues;
        vs = mesh.vValues;
        benchmark::DoNotOptimize(points);
        benchmark::DoNotOptimize(connects);
        benchmark::DoNotOptimize(us);
        const auto t2 = clock::now();
        assembleSeconds += std::chrono::duration<double>(t1 - t0).count();
        copySeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["vertices"] = mesh.numPoints;
    state.counters["polygons"] = mesh.numPolygons;
    state.counters["assembly_ms"] = 1000.0 * assembleSeconds / static_cast<double>(state.iterations());
    state.counters["copy_ms"] = 1000.0 * copySeconds / static_cast<double>(state.iterations());
    state.counters["assembly_copy_ratio"] = assembleSeconds / copySeconds;
}
BENCHMARK(BM_SlabAssembly900Pieces)->Arg(0)->Arg(1)->ArgName("shared")->Unit(benchmark::kMillisecond);

// Hard Quads against Simple on the same fracture image, built in turns: the quad mesher refines
// every outline at the grid lines and covers each piece's cells, which must cost no more than a
// few times the Simple build however large the image or its pieces.
static void BM_SlabHardQuadsFractureImage(benchmark::State& state)
{
    const std::string image = fractureImage(static_cast<unsigned>(state.range(0)), state.range(1) != 0);
    Slab simple, quads;
    for (Slab* slab : {&simple, &quads}) {
        slab->rock.fractureOption = 2;
        slab->rock.fractureFile = MString(image.c_str());
    }
    simple.rock.meshType = 0;
    quads.rock.meshType = 1;
    double quadsSeconds = 0.0, simpleSeconds = 0.0;
    int frame = 0;
    for (auto _ : state) {
        double q = 0.0, s = 0.0;
        timeInTurns(frame++, [&] { return quads.rock.reset(); }, [&] { return simple.rock.reset(); }, q, s);
        quadsSeconds += q;
        simpleSeconds += s;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["pieces"] = quads.rock.pieceCount - 1;
    double polygons = 0.0;
    for (int i = 1; i <= quads.mesh->pieceCount; ++i)
        polygons += quads.mesh->piece(i).polygonCount;
    state.counters["quad_polygons"] = polygons;
    state.counters["hardquads_ms"] = 1000.0 * quadsSeconds / iterations;
    state.counters["simple_ms"] = 1000.0 * simpleSeconds / iterations;
    state.counters["hardquads_simple_ratio"] = quadsSeconds / simpleSeconds;
}
BENCHMARK(BM_SlabHardQuadsFractureImage)
    ->Args({512, 0})
    ->Args({1024, 0})
    ->Args({512, 1})
    ->Args({1024, 1})
    ->ArgNames({"side", "discs"})
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
