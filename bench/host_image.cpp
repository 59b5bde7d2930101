/*
 * Measures how fast texture and ramp nodes are sampled through MRenderUtil, and how fast a small
 * TIFF is written. Both sampling benchmarks empty the shared scene graph, create one node, set its
 * plugs by name and pass its outColor plug to a common timed loop. That set-up must come first,
 * since the loop knows the network only by plug name. The TIFF benchmark uses no scene and writes
 * one image to the same temporary path over and over.
 */
#include <maya/MFloatArray.h>
#include <maya/MFloatMatrix.h>
#include <maya/MFloatVectorArray.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MImage.h>
#include <maya/MPlug.h>
#include <maya/MRenderUtil.h>

#include <kxtiff.h>

#include "dg/Graph.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Samples per second through one sampleShadingNetwork call of state.range(0) samples, as the
// map readers make once per frame over every point of a surface.
void sampleNetwork(benchmark::State& state, const MString& plugName)
{
    const unsigned n = static_cast<unsigned>(state.range(0));
    MFloatArray u(n), v(n);
    for (unsigned i = 0; i < n; ++i) {
        // The periods 317 and 211 share no factor, so a (u, v) pair recurs only after 66887
        // samples. Both coordinates stay below 1.
        u[i] = float(i % 317) / 317.0f;
        v[i] = float(i % 211) / 211.0f;
    }
    MFloatMatrix camera;
    MFloatVectorArray colors, transparencies;
    for (auto _ : state) {
        // Only u and v are supplied; the null arrays are the optional points, normals, reference
        // points, tangents and filter sizes. The result arrays are declared outside the loop and
        // reused by each call.
        MRenderUtil::sampleShadingNetwork(plugName, int(n), false, false, camera, nullptr, &u, &v, nullptr, nullptr,
                                          nullptr, nullptr, nullptr, colors, transparencies);
        benchmark::DoNotOptimize(colors.length());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

MString makeNode(const char* type)
{
    // The name is read back from the created node, because the callers build plug paths from it.
    return MFnDependencyNode(kx::dg::Graph::instance().createNode(type)).name();
}

} // namespace

static void BM_SampleFileTexture(benchmark::State& state)
{
    kx::dg::Graph::instance().newScene();
    const std::string path = (std::filesystem::temp_directory_path() / "kx_bench_texture.png").string();
    MImage image;
    image.create(256, 256);
    // Four channels per pixel make 262144 bytes. The cast wraps modulo 256, so byte 36 is 252 and
    // byte 37 is 3, which gives a varied image.
    for (unsigned i = 0; i < 256 * 256 * 4; ++i)
        image.pixels()[i] = static_cast<unsigned char>(i * 7);
    image.writeToFile(path.c_str(), "png");
    const MString file = makeNode("file");
    kx::dg::Graph::instance().findPlug(file + ".fileTextureName").setValue(MString(path.c_str()));
    sampleNetwork(state, file + ".outColor");
    std::remove(path.c_str());
}
BENCHMARK(BM_SampleFileTexture)->Arg(100000);

static void BM_SampleRamp(benchmark::State& state)
{
    kx::dg::Graph::instance().newScene();
    const MString ramp = makeNode("ramp");
    // Entries are spaced evenly from position 0 to 1; entry 2, for example, sits at 0.5 with red
    // 0.4.
    for (int e = 0; e < 5; ++e) {
        const MString entry = ramp + ".colorEntryList[" + e + "]";
        kx::dg::Graph::instance().findPlug(entry + ".position").setValue(0.25 * e);
        kx::dg::Graph::instance().findPlug(entry + ".colorR").setValue(0.2 * e);
    }
    sampleNetwork(state, ramp + ".outColor");
}
BENCHMARK(BM_SampleRamp)->Arg(100000);

// One deform-data image at the largest sampling grid (250 x 250).
static void BM_TiffWrite(benchmark::State& state)
{
    const std::string path = (std::filesystem::temp_directory_path() / "kx_bench.tiff").string();
    // Created once, so the loop times only the writing of 250 x 250 x 3 samples.
    KxTiffImage* image = kxTiffCreate(250, 250, 3, KXTIFF_UINT8, 8);
    for (auto _ : state)
        benchmark::DoNotOptimize(kxTiffWrite(image, path.c_str()));
    kxTiffRelease(image);
    std::remove(path.c_str());
}
BENCHMARK(BM_TiffWrite);

BENCHMARK_MAIN();
