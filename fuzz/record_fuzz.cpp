// Feeds arbitrary bytes, as a whole record file, to the readers of the record file: the header
// and its slot table, the DebrisEmit and GlueObject blocks at every slot the header names (and
// at the first slot field, as an unpatched slot would), and every frame such a block lists. Whatever the
// bytes, the readers must refuse or read them without a fault, and what they accept must be
// safe to place and mesh, and to cut into the keyed pieces and sub-meshes of the keyers, whose
// reading of every frame and estimate of the keys stay within what the file holds.
#include "commands/KeyedDebris.h"
#include "commands/KeyedDebrisPieces.h"
#include "record/DebrisState.h"
#include "record/RecordHeader.h"
#include "record/ZqGlueRec.h"

#include "dg/Graph.h"
#include "dg/Registry.h"
#include "mel/MelHost.h"

#include <maya/MObject.h>
#include <maya/MPlug.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The plug-in's entry point, as Maya declares it: C linkage returning a class.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
extern "C" MStatus initializePlugin(MObject obj);
#pragma clang diagnostic pop

namespace {

void readBlockAt(std::FILE* file, std::int64_t size, std::int64_t offset)
{
    if (offset < 0 || offset + 4 > size || offset > 0x7fffffff)
        return;
    // The block's own id, so that the fuzzer gets past the id check.
    std::int32_t id = 0;
    if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0 || std::fread(&id, 4, 1, file) != 1)
        return;
    ZqGlueRec glue;
    if (glue.Read(file, id, static_cast<int>(offset), "fuzz")) {
        MVector t, r;
        for (double f : {-1.0, 0.0, 0.5, 1.0, 1e9})
            glue.sample(f, t, r);
    }
    DebrisState state;
    state.setLayerCount(2);
    if (!state.readBlock(file, id, static_cast<int>(offset), "fuzz"))
        return;
    state.buildIdVectorTable();
    for (std::uint32_t i = 0; i < state.frameCount && i < 64; ++i) {
        if (!state.readFrame(file, static_cast<int>(i)))
            continue;
        state.placePieces(i);
        state.buildLayerMeshes(i);
    }
}

// What the keyers take from a block, in their order: the checked sections, frames in order and
// holding the pieces born by then, the estimate of the keys the limit is held against, every
// frame read as the keyer reads it, and every piece cut whole and into one to four sub-meshes.
// Frames in order share no bytes, so all of them together are no longer than the file.
void keyBlockAt(std::FILE* file, std::int64_t size, std::int64_t offset)
{
    if (offset < 0 || offset + 8 > size)
        return;
    DebrisFrameRecord record;
    std::vector<std::int64_t> offsets;
    int frames = 0;
    if (!DebrisState::readSections(file, size, offset, "fuzz", record, offsets, frames))
        return;
    const kx::commands::RecordedDebrisFrames recorded(file, size, std::move(offsets));
    int bad = 0;
    if (!kx::commands::framesInOrder(recorded, bad) || !kx::commands::framesHoldBornPieces(record, recorded, bad))
        return;
    if (kx::commands::keysToBuild(record, recorded.count()) < 0)
        __builtin_trap();
    MFloatVectorArray positions, rotations;
    MIntArray states;
    std::int64_t entries = 0;
    for (int k = 0; k < recorded.count(); ++k)
        if (recorded.read(k, positions, rotations, states))
            entries += positions.length();
    if (28 * entries > size)
        __builtin_trap(); // frames that share bytes got past the check
    for (const kx::commands::KeyedDebrisBuilder::Piece& p : kx::commands::piecesOf(record)) {
        kx::commands::wholePiece(record, p);
        for (int S = 1; S <= 4; ++S)
            for (int k = 0; k < S; ++k)
                kx::commands::subMeshOf(record, p, k, S);
    }
}

} // namespace

// The bytes are read through a real file, as playback reads them (its positional reads need a
// file descriptor), and a file a DebrisEmit accepts is played by one in a scene: nearest and
// blended frames, the sub-meshes and the particle emission.
namespace {

// The bytes as a file with a descriptor, in memory: the positional scattered reads of playback
// run on it as they do on the record file.
std::FILE* openAsFile(const std::uint8_t* data, std::size_t size)
{
    const int fd = memfd_create("record_fuzz", 0);
    if (fd < 0)
        return nullptr;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) {
            close(fd);
            return nullptr;
        }
        done += static_cast<std::size_t>(n);
    }
    std::FILE* file = fdopen(fd, "rb");
    if (!file)
        close(fd);
    return file;
}

// ------------------------------------------------------------------ playback through the nodes

std::filesystem::path sceneFolder;

void removeSceneFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(sceneFolder, ignored);
}

bool setUpHost()
{
    char folder[] = "/tmp/kx_record_fuzz_XXXXXX";
    if (!mkdtemp(folder))
        return false;
    sceneFolder = folder;
    std::atexit(removeSceneFolder);
    kx::mel::MelHost::instance().interp().setOutput([](kx::mel::MelMessage, const std::string&) {});
    return static_cast<bool>(initializePlugin(kx::dg::Registry::pluginObject("kolvex")));
}

bool mel(const std::string& text)
{
    return kx::mel::MelHost::instance().run(text, false).ok;
}

void pull(const std::string& path)
{
    MObject data;
    kx::dg::Graph::instance().findPlug(MString(path.c_str())).getValue(data);
}

// What the scene does with a file: nothing when a DebrisEmit on RecordIndex[0] would refuse it
// (the scene costs far more than the readers, so only files its block reader accepts go
// through it); with emission only when the pieces are of a size that emits a few particles
// (the emission bounds a piece to a million particles a step, which is seconds of work).
enum class Play { kNo, kWithoutParticles, kWithParticles };

bool tame(float v, float limit)
{
    return std::isfinite(v) && std::fabs(v) <= limit;
}

Play howToPlay(std::FILE* file, const RecordHeader& header)
{
    for (const RecordHeader::Slot& slot : header.slots) {
        if (slot.logicalIndex != 0)
            continue;
        if (slot.offset < 0 || slot.offset > 0x7fffffff)
            return Play::kNo;
        DebrisState state;
        state.setLayerCount(2);
        if (!state.readBlock(file, header.fileId(), static_cast<int>(slot.offset), "fuzz"))
            return Play::kNo;
        for (int l = 0; l < state.layerCount(); ++l)
            for (const std::unique_ptr<LayerPiece>& piece : state.layer(l).pieces())
                for (unsigned i = 0; i < piece->points.length(); ++i)
                    if (!tame(piece->points[i].x, 10) || !tame(piece->points[i].y, 10) ||
                        !tame(piece->points[i].z, 10))
                        return Play::kWithoutParticles;
        for (std::uint32_t k = 0; k < state.frameCount; ++k) {
            if (!state.readFrame(file, static_cast<int>(k)))
                continue;
            for (unsigned i = 0; i < state.positions.length(); ++i)
                if (!tame(state.positions[i].x, 1e4) || !tame(state.positions[i].y, 1e4) ||
                    !tame(state.positions[i].z, 1e4))
                    return Play::kWithoutParticles;
        }
        return Play::kWithParticles;
    }
    return Play::kNo;
}

// A handler playing the bytes as its record file into a DebrisEmit with both layer meshes, their
// reference meshes, three sub-meshes and a particle shape, stepped through times that read
// single frames, blend neighbours with and without detached pieces, stretch the time and emit.
void playThroughNodes(const std::uint8_t* data, std::size_t size, bool particles)
{
    static const bool ready = setUpHost();
    if (!ready)
        return;
    const std::filesystem::path file = sceneFolder / "take.qrb";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const char* const scene[] = {
        "file -f -new",
        "playbackOptions -ast 1 -min 1 -by 1",
        "createNode QuarbDataHandler -n qdh",
        "connectAttr time1.outTime qdh.Time",
        "setAttr -type \"string\" qdh.FileName \"take\"",
        "particle -n dust",
        "setAttr dustShape.maxCount 2000",
        "createNode DebrisEmit -n emit",
        "connectAttr time1.outTime emit.currentTime",
        "connectAttr qdh.RecordInfo emit.RecordInfo",
        "connectAttr qdh.RecordIndex[0] emit.RecordIndex",
        "connectDynamic -em emit dust",
        "setAttr emit.DebrisEmitRate 4",
        "setAttr emit.DynamicDecayRate 2",
        "setAttr emit.StaticDecayRate 3",
        "setAttr emit.OutputComponentsFlag 1",
        "setAttr emit.CompUpperFaceFlag 1",
        "setAttr emit.CompLowerBorderEdgeFlag 1",
    };
    for (const char* line : scene)
        if (!mel(line))
            return;
    if (particles && !mel("setAttr emit.DebrisEmitFlag 1"))
        return;
    if (!mel("setAttr -type \"string\" qdh.FilePath \"" + sceneFolder.string() + "\""))
        return;
    const char* const outputs[] = {"OutMesh[0]", "OutMesh[1]", "RefMesh[0]", "RefMesh[1]",
                                   "OutSubMesh[0]", "OutSubMesh[1]", "OutSubMesh[2]"};
    for (int i = 0; i < 7; ++i) {
        const std::string mesh = "m" + std::to_string(i);
        if (!mel("createNode mesh -n " + mesh) || !mel("connectAttr emit." + std::string(outputs[i]) + " " + mesh + ".inMesh"))
            return;
    }
    mel("setAttr qdh.RecordFlag 2");
    // Time, then the settings that take effect from it on.
    const struct {
        double time;
        const char* settings;
    } steps[] = {{50, ""},
                 {1, ""},
                 {2, ""},
                 {2.5, ""},
                 {3.5, "setAttr emit.BlurDetachFrameFlag 0"},
                 {4, "setAttr emit.MotionBlurFlag 0"},
                 {4.5, "setAttr emit.TimeStretch 0.5"},
                 {9, "setAttr emit.MotionBlurFlag 1; setAttr emit.ShutterTiming 2"},
                 {1e6, ""},
                 {-7.25, ""}};
    for (const auto& step : steps) {
        if (*step.settings)
            mel(step.settings);
        mel("currentTime " + std::to_string(step.time));
        for (const char* output : outputs)
            pull(std::string("emit.") + output);
        mel("getAttr dustShape.count");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::FILE* file = openAsFile(data, size);
    if (!file)
        return 0;
    const std::int64_t length = static_cast<std::int64_t>(size);
    RecordHeader header;
    MString why;
    const bool headerRead = header.read(file, length, why);
    if (headerRead) {
        for (const RecordHeader::Slot& slot : header.slots) {
            readBlockAt(file, length, slot.offset);
            keyBlockAt(file, length, slot.offset);
        }
    }
    // An unpatched slot sends a reader to the start of the file.
    readBlockAt(file, length, 0);
    const Play play = headerRead && header.version == 17 ? howToPlay(file, header) : Play::kNo;
    std::fclose(file);
    if (play != Play::kNo)
        playThroughNodes(data, size, play == Play::kWithParticles);
    return 0;
}
