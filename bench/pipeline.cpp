// The whole effect at scale, built as a user builds it with the plug-in's commands: a 20 x 20
// plate set up for destruction, an explosive under it, a Slab cutting the plate's layer along a
// fracture image into a grid of square pieces (50 x 50 or 100 x 100), released as the blast
// begins, the pieces handed to a ZqSolver with a floor collider, recorded by the set-up's
// DebrisEmit, played back from the record file and keyed with "quarbhook -keydebris".
//
// Each stage is timed per frame by pulling its node's output in the order the graph evaluates
// them, beside its anchor in the same run:
//   sim:  the ZqSolver's evaluation beside raw Bullet stepping a copy of the same bodies (same
//         shapes, poses, velocities, masses, materials and world settings), interleaved;
//   play: a played-back frame of the DebrisEmit beside an fseek and fread of that frame's bytes
//         from the same record file, interleaved, and beside the floor of a played frame: that
//         read, and every shown piece's rest points turned and moved by its pose into one array
//         of output points (pipeline_play_floor_ratio);
//   key:  the whole keying command beside the host's bare key appends (the same number of keys
//         on the same number of curves made beforehand).
// The other stages (the slab break, the DebrisSolver hand-over, the recording DebrisEmit) have
// no anchor and are reported per frame and per thousand pieces, so that the two sizes show how
// each grows. peak_rss_MB is the process's peak resident memory over the run of one size up to
// the end of keying (the peak is cleared at its start; the keying anchor is left out), and
// sim_manifolds / sim_touching count the solver world's contact manifolds at the last recorded
// frame, all and those holding a contact.
#include "InTurns.h"
#include "KeyAppendAnchor.h"
#include "PluginOnce.h"
#include "WorldCopy.h"

#include "dg/Graph.h"
#include "mel/MelHost.h"
#include "physics/bullet/ZqBulletScene.h"
#include "record/DebrisEmit.h"
#include "record/DebrisState.h"
#include "rigid/solver/ZqRigidSolver.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MImage.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MTime.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFrames = 16;
constexpr int kCrackPeriod = 4; // 3 light pixels and one dark crack line per piece

kx::mel::MelHost& host() { return kx::mel::MelHost::instance(); }
kx::dg::Graph& graph() { return kx::dg::Graph::instance(); }

void run(const std::string& mel)
{
    if (!host().run(mel, false).ok)
        throw std::runtime_error("MEL failed: " + mel);
}

std::string melString(const std::string& mel)
{
    const kx::mel::MelRunResult r = host().run(mel, false);
    if (!r.ok)
        throw std::runtime_error("MEL failed: " + mel);
    return r.value.asString();
}

double secondsSince(Clock::time_point begin) { return std::chrono::duration<double>(Clock::now() - begin).count(); }

MPlug plug(const std::string& path)
{
    MPlug p = graph().findPlug(MString(path.c_str()));
    if (p.isNull())
        throw std::runtime_error("no plug " + path);
    return p;
}

MObject node(const std::string& name)
{
    MObject o = graph().findNode(name.c_str());
    if (o.isNull())
        throw std::runtime_error("no node " + name);
    return o;
}

std::filesystem::path scratchDir()
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kx_bench_pipeline_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// side x side light squares of 3 x 3 pixels parted by one-pixel dark cracks.
std::string fractureImage(int side)
{
    const std::filesystem::path path = scratchDir() / ("grid_" + std::to_string(side) + ".png");
    const unsigned n = static_cast<unsigned>(side * kCrackPeriod);
    MImage image;
    image.create(n, n);
    unsigned char* px = image.pixels();
    for (unsigned y = 0; y < n; ++y)
        for (unsigned x = 0; x < n; ++x) {
            const bool crack = x % kCrackPeriod == kCrackPeriod - 1 || y % kCrackPeriod == kCrackPeriod - 1;
            unsigned char* p = px + 4 * (y * n + x);
            p[0] = p[1] = p[2] = crack ? 0 : 255;
            p[3] = 255;
        }
    image.writeToFile(MString(path.string().c_str()), "png");
    return path.string();
}

// A memory line of /proc/self/status ("VmHWM:" the peak since the last clear, "VmRSS:" now),
// in MB.
double residentMB(const char* field)
{
    std::ifstream status("/proc/self/status");
    const std::string key(field);
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(key.size())) / 1024.0;
    return 0.0;
}

void clearPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::string firstOfType(const std::string& type)
{
    const std::string name = melString("string $kxNames[] = `ls -type " + type + "`; $kxNames[0];");
    if (name.empty())
        throw std::runtime_error("no node of type " + type);
    return name;
}

// The scene, as demo.mel builds it, with a Slab on a fracture image of side x side pieces that
// all break off as the blast begins.
struct Scene
{
    std::string slab, debrisSolver, solver, emitter, handler;
    std::filesystem::path recordFile;

    explicit Scene(int side)
    {
        run("file -f -new");
        run("nurbsPlane -n plate -w 20 -u 12 -v 12 -ch 0");
        run("select -r plate");
        run("quarbhook -newquarb");
        run("explosivehook -dft");
        run("setAttr BombLocator1.ty -1");
        const std::string explosive = firstOfType("Explosive");
        run("explosivehook -a " + explosive + " plate");
        run("setAttr " + explosive + ".Start 2");
        run("setAttr " + explosive + ".Size 40");
        run("setAttr " + explosive + ".Velocity 9");
        run("setAttr " + explosive + ".Magnitude 5");
        run("select -r plate_lyr1");
        run("damagehook -slab");
        slab = firstOfType("Slab");
        run("setAttr " + slab + ".FractureOption 2");
        run("setAttr -type \"string\" " + slab + ".FractureFile \"" + fractureImage(side) + "\"");
        run("setAttr " + slab + ".ReleaseOption 1");
        run("rbhook -newsolver");
        solver = firstOfType("ZqSolver");
        run("setAttr " + solver + ".GravityFlag 1");
        run("polyCube -n floor -w 60 -h 1 -d 60 -ch 0");
        run("setAttr floor.ty -3");
        run("select -r floor");
        run("rbhook -external");
        run("quarbhook -setdebrissolver plate_lyr1 1");
        run("rbhook -attachsolver");
        debrisSolver = firstOfType("DebrisSolver");
        emitter = firstOfType("DebrisEmit");
        handler = firstOfType("QuarbDataHandler");
        const std::filesystem::path dir = scratchDir();
        run("setAttr -type \"string\" " + handler + ".FilePath \"" + dir.string() + "\"");
        run("setAttr -type \"string\" " + handler + ".FileName \"pipeline\"");
        recordFile = dir / "pipeline.qrb";
        run("playbackOptions -min 1 -max " + std::to_string(kFrames) + " -ast 1 -aet " + std::to_string(kFrames));
        run("currentTime 1");
    }

    ZqRigidSolver& rigidSolver() const
    {
        return *static_cast<ZqRigidSolver*>(MFnDependencyNode(node(solver)).userNode());
    }

    btDiscreteDynamicsWorld* solverWorld() const
    {
        auto* scene = dynamic_cast<ZqBulletScene*>(rigidSolver().scene());
        return scene ? scene->world() : nullptr;
    }

    const DebrisState* emitterState() const
    {
        return static_cast<DebrisEmit*>(MFnDependencyNode(node(emitter)).userNode())->debrisState();
    }

    static void setFrame(int f) { graph().setTimeSeconds(MTime(double(f), MTime::kFilm).as(MTime::kSeconds)); }

    static double pull(MPlug& p)
    {
        MObject data;
        p.getValue(data);
        return data.isNull() ? 0.0 : 1.0;
    }
};

// The floor of a played frame: the frame's bytes read, and the rest points of every piece the
// frame shows (born, not held) turned by its recorded rotation (XYZ Euler angles) and moved by
// its position into one array of output points, once each.
struct PlacingFloor {
    std::vector<char> bytes;
    std::vector<float> out;

    std::size_t frame(const DebrisState* played, int index, std::size_t read)
    {
        if (!played || read < 4)
            return 0;
        std::int32_t n = 0;
        std::memcpy(&n, bytes.data(), 4);
        if (n < 0 || read < 4 + 28 * std::size_t(n))
            return 0;
        const float* positions = reinterpret_cast<const float*>(bytes.data() + 4);
        const float* rotations = positions + 3 * std::size_t(n);
        const std::int32_t* states = reinterpret_cast<const std::int32_t*>(rotations + 3 * std::size_t(n));
        std::size_t k = 0;
        for (int l = 0; l < played->layerCount(); ++l)
            for (const std::unique_ptr<LayerPiece>& piece : played->layer(l).pieces()) {
                if (piece->birth > index)
                    break;
                const std::uint32_t id = piece->id;
                if (id >= static_cast<std::uint32_t>(n) || states[id] == -1)
                    continue;
                const float* r = rotations + 3 * std::size_t(id);
                const float* t = positions + 3 * std::size_t(id);
                const double sx = std::sin(r[0]), cx = std::cos(r[0]), sy = std::sin(r[1]), cy = std::cos(r[1]),
                             sz = std::sin(r[2]), cz = std::cos(r[2]);
                const float m[3][3] = {{float(cy * cz), float(cy * sz), float(-sy)},
                                       {float(sx * sy * cz - cx * sz), float(sx * sy * sz + cx * cz), float(sx * cy)},
                                       {float(cx * sy * cz + sx * sz), float(cx * sy * sz - sx * cz), float(cx * cy)}};
                const MFloatPointArray& p = piece->points;
                if (out.size() < 3 * (k + p.length()))
                    out.resize(3 * (k + p.length()));
                for (unsigned i = 0; i < p.length(); ++i, ++k) {
                    out[3 * k] = p[i].x * m[0][0] + p[i].y * m[1][0] + p[i].z * m[2][0] + t[0];
                    out[3 * k + 1] = p[i].x * m[0][1] + p[i].y * m[1][1] + p[i].z * m[2][1] + t[1];
                    out[3 * k + 2] = p[i].x * m[0][2] + p[i].y * m[1][2] + p[i].z * m[2][2] + t[2];
                }
            }
        return k;
    }
};

void BM_Pipeline(benchmark::State& state)
{
    loadPluginOnce();
    const int side = static_cast<int>(state.range(0));
    for (auto _ : state) {
        clearPeakResident();
        const double rssStart = residentMB("VmRSS:");
        auto begin = Clock::now();
        Scene scene(side);
        const double buildSeconds = secondsSince(begin);
        MPlug slabOut = plug(scene.slab + ".OutMesh");
        MPlug debrisOut = plug(scene.debrisSolver + ".DebrisSolverInfo");
        MPlug solverOut = plug(scene.solver + ".DebrisEmitInfo[0]");
        MPlug emitOut0 = plug(scene.emitter + ".OutMesh[0]");
        MPlug emitOut1 = plug(scene.emitter + ".OutMesh[1]");
        const float dt = 1.0f / 24.0f;
        const int maxSubSteps = plug(scene.solver + ".MaxSubSteps").asInt();
        const float fixedStep = plug(scene.solver + ".MaxTimeStep").asFloat();

        // Recording: the first frames start the effect, break the plate and hand every piece
        // over (the hand-over frame is the one the solver's world fills in); the frames after it
        // are timed stage by stage, the solver beside raw Bullet stepping a copy of its bodies.
        run("quarbhook -bake plate 1");
        double breakSeconds = 0, debrisSeconds = 0, simSeconds = 0, rawSeconds = 0, recordSeconds = 0, restSeconds = 0;
        double startSeconds = 0, handoverSeconds = 0;
        int timedFrames = 0;
        std::unique_ptr<WorldCopy> raw;
        int bodies = 0;
        for (int f = 1; f <= kFrames; ++f) {
            const bool timed = raw != nullptr;
            double frameSeconds = 0;
            auto stage = [&](double& total, auto&& work) {
                const auto stageBegin = Clock::now();
                work();
                const double s = secondsSince(stageBegin);
                frameSeconds += s;
                if (timed)
                    total += s;
            };
            Scene::setFrame(f);
            stage(breakSeconds, [&] { Scene::pull(slabOut); });
            stage(debrisSeconds, [&] { Scene::pull(debrisOut); });
            if (timed) {
                double ours = 0, anchor = 0;
                timeInTurns(f, [&] { return Scene::pull(solverOut); }, [&] { return raw->frame(); }, ours, anchor);
                simSeconds += ours;
                rawSeconds += anchor;
            } else {
                stage(simSeconds, [&] { Scene::pull(solverOut); });
            }
            stage(recordSeconds, [&] { Scene::pull(emitOut0); Scene::pull(emitOut1); });
            stage(restSeconds, [&] { graph().evaluateFrame(); });
            if (timed) {
                ++timedFrames;
                continue;
            }
            btDiscreteDynamicsWorld* world = scene.solverWorld();
            if (world && world->getNumCollisionObjects() > 1) {
                handoverSeconds = frameSeconds;
                raw = std::make_unique<WorldCopy>(*world, dt, maxSubSteps, fixedStep);
                bodies = static_cast<int>(raw->bodies.size());
            } else {
                startSeconds += frameSeconds;
            }
        }
        if (timedFrames == 0)
            throw std::runtime_error("no piece reached the solver");
        const double rssRecorded = residentMB("VmRSS:");
        // Bullet keeps a contact manifold for every pair of overlapping bounds, touching or not:
        // at scale they are much of the solver's memory.
        int manifolds = 0, touching = 0;
        if (btDiscreteDynamicsWorld* world = scene.solverWorld()) {
            btDispatcher* d = world->getDispatcher();
            manifolds = d->getNumManifolds();
            for (int i = 0; i < manifolds; ++i)
                touching += d->getManifoldByIndexInternal(i)->getNumContacts() > 0;
        }
        raw.reset();
        run("quarbhook -bake plate 0");
        run("currentTime 1");

        // Playback: each frame pulled from the emitter beside a raw read of its bytes, and beside
        // the least a played frame must do: read those bytes and place every shown piece's rest
        // points by its pose, once (the floor).
        run("quarbhook -bake plate 2");
        std::FILE* file = std::fopen(scene.recordFile.string().c_str(), "rb");
        if (!file)
            throw std::runtime_error("no record file " + scene.recordFile.string());
        double playSeconds = 0, freadSeconds = 0, floorSeconds = 0;
        std::size_t frameBytes = 0;
        std::vector<char> bytes;
        PlacingFloor floor;
        for (int f = 1; f <= kFrames; ++f) {
            Scene::setFrame(f);
            const DebrisState* played = scene.emitterState();
            auto readFrame = [&](std::vector<char>& into) {
                // The frame's bytes: a count and 28 bytes per piece, where the emitter reads them.
                const std::size_t index = static_cast<std::size_t>(f - 1);
                if (!played || index >= played->frameTable.size())
                    return std::size_t(0);
                frameBytes = 4 + 28 * std::size_t(played->pieceCount);
                into.resize(frameBytes);
                std::fseek(file, static_cast<long>(played->frameTable[index]), SEEK_SET);
                return std::fread(into.data(), 1, frameBytes, file);
            };
            auto timeFloor = [&] {
                const auto floorBegin = Clock::now();
                benchmark::DoNotOptimize(floor.frame(played, f - 1, readFrame(floor.bytes)));
                floorSeconds += secondsSince(floorBegin);
            };
            // The floor goes before the frame at odd frames and after it at even ones (and at the
            // first, whose evaluation reads the block the floor reads the pieces from).
            const bool floorFirst = f % 2 == 1 && f > 1;
            if (floorFirst)
                timeFloor();
            double ours = 0, anchor = 0;
            timeInTurns(
                f, [&] { return Scene::pull(emitOut0) + Scene::pull(emitOut1); }, [&] { return readFrame(bytes); },
                ours, anchor);
            played = scene.emitterState();
            if (!floorFirst)
                timeFloor();
            graph().evaluateFrame();
            playSeconds += ours;
            freadSeconds += anchor;
        }
        std::fclose(file);
        const double rssPlayed = residentMB("VmRSS:");

        // Keying.
        run("select -r " + scene.emitter);
        begin = Clock::now();
        run("quarbhook -keydebris");
        const double keySeconds = secondsSince(begin);
        const double rssKeyed = residentMB("VmRSS:");
        // The effect's peak: the anchor below makes curves of its own.
        const double peakResident = residentMB("VmHWM:");
        const int keyedPieces = std::stoi(melString("size(`ls -type transform \"Primary*\"`) - size(`ls -type transform \"PrimaryGroup*\"`);"));
        const double appendAnchor = keyAppendSeconds(7 * keyedPieces, kFrames);

        const double kpieces = bodies / 1000.0;
        auto perFrame = [&](double s) { return s * 1e3 / timedFrames; };
        state.counters["pieces"] = bodies - 1; // less the floor
        state.counters["keyed_pieces"] = keyedPieces;
        state.counters["build_ms"] = buildSeconds * 1e3;
        state.counters["start_ms"] = startSeconds * 1e3;
        state.counters["handover_ms"] = handoverSeconds * 1e3;
        state.counters["timed_frames"] = timedFrames;
        state.counters["break_ms"] = perFrame(breakSeconds);
        state.counters["debris_ms"] = perFrame(debrisSeconds);
        state.counters["sim_ms"] = perFrame(simSeconds);
        state.counters["raw_ms"] = perFrame(rawSeconds);
        state.counters["record_ms"] = perFrame(recordSeconds);
        state.counters["rest_ms"] = perFrame(restSeconds);
        state.counters["play_ms"] = playSeconds * 1e3 / kFrames;
        state.counters["fread_ms"] = freadSeconds * 1e3 / kFrames;
        state.counters["floor_ms"] = floorSeconds * 1e3 / kFrames;
        state.counters["key_ms"] = keySeconds * 1e3;
        state.counters["append_ms"] = appendAnchor * 1e3;
        state.counters["sim_ms_per_kpiece"] = perFrame(simSeconds) / kpieces;
        state.counters["break_ms_per_kpiece"] = perFrame(breakSeconds) / kpieces;
        state.counters["debris_ms_per_kpiece"] = perFrame(debrisSeconds) / kpieces;
        state.counters["record_ms_per_kpiece"] = perFrame(recordSeconds) / kpieces;
        state.counters["play_ms_per_kpiece"] = playSeconds * 1e3 / kFrames / kpieces;
        state.counters["key_ms_per_kpiece"] = keySeconds * 1e3 / kpieces;
        state.counters["pipeline_sim_ratio"] = rawSeconds > 0 ? simSeconds / rawSeconds : 0.0;
        state.counters["pipeline_play_ratio"] = freadSeconds > 0 ? playSeconds / freadSeconds : 0.0;
        state.counters["pipeline_play_floor_ratio"] = floorSeconds > 0 ? playSeconds / floorSeconds : 0.0;
        state.counters["pipeline_key_ratio"] = keySeconds > 0 ? appendAnchor / keySeconds : 0.0;
        state.counters["frame_bytes"] = static_cast<double>(frameBytes);
        state.counters["sim_manifolds"] = manifolds;
        state.counters["sim_touching"] = touching;
        state.counters["peak_rss_MB"] = peakResident;
        state.counters["rss_start_MB"] = rssStart;
        state.counters["rss_recorded_MB"] = rssRecorded;
        state.counters["rss_played_MB"] = rssPlayed;
        state.counters["rss_keyed_MB"] = rssKeyed;
        run("file -f -new");
        std::filesystem::remove_all(scratchDir());
        state.SetIterationTime(simSeconds + playSeconds + keySeconds);
    }
}

BENCHMARK(BM_Pipeline)
    ->ArgNames({"side"})
    ->Arg(50)
    ->Arg(100)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
