#pragma once
// The keyed copy of one emitter's recorded debris: under the emitter's parent transform, four
// groups holding one transform per piece with its mesh (or sub-meshes) and a hidden reference
// copy, shading-set membership, reference links, and seven curves per piece keyed for every
// recorded frame. Transforms go on the DAG modifier, curves and connections on the DG modifier,
// the MEL lines that hide the reference groups on the MEL modifier; meshes, UVs, normals, the
// face type attribute and keys are made directly.
#include "record/DebrisFrameRecord.h"

#include <maya/MDGModifier.h>
#include <maya/MDagModifier.h>
#include <maya/MFloatVectorArray.h>
#include <maya/MIntArray.h>
#include <maya/MObject.h>
#include <maya/MString.h>
#include <maya/MTime.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kx::commands {

// Where an emitter's recorded frames lie in its record file.
class RecordedDebrisFrames {
public:
    RecordedDebrisFrames(std::FILE* file, std::int64_t fileBytes, std::vector<std::int64_t> offsets)
        : file_(file), fileBytes_(fileBytes), offsets_(std::move(offsets))
    {
    }
    int count() const { return static_cast<int>(offsets_.size()); }
    std::int64_t offset(int k) const { return offsets_[static_cast<std::size_t>(k)]; }
    // Frame k's positions, rotations and states, n entries each; false when it cannot be read.
    bool read(int k, MFloatVectorArray& positions, MFloatVectorArray& rotations, MIntArray& states) const;
    // n of frame k (read alone), or -1 when it cannot be read.
    std::int64_t entries(int k) const;

private:
    std::FILE* file_;
    std::int64_t fileBytes_;
    std::vector<std::int64_t> offsets_;
    mutable std::vector<char> frameBytes_; // the frame last read, as in the file
};

// The time at which the emitter shows recorded frame k: the playback node maps the scene time t
// to round(TimeStretch * t / step - PlayBackStart), so frame k is on show from
// step * (PlayBackStart + k) / TimeStretch on, in the unit of PlayBackStart.
struct KeyTiming {
    MTime playBackStart;
    double timeStretch = 1.0;
    double playbackStep = 1.0;
    MTime at(double k) const;
};

// The shading engines of an emitter's outputs: one per sub-mesh in sub-mesh mode, one for the
// whole mesh otherwise (null where none was found).
struct DebrisShading {
    bool subMeshMode = false;
    int subMeshCount = 0;
    MObject subMeshEngines[4];
    MObject emitterEngine;
};

// True when every frame holds an entry for every piece born by then; otherwise `badFrame` names
// the first frame that does not (or cannot be read).
bool framesHoldBornPieces(const DebrisFrameRecord& record, const RecordedDebrisFrames& frames, int& badFrame);

// True when each frame lies after the end of the one before it, so that no two frames share
// bytes and reading every frame reads the file at most once; otherwise `badFrame` names the first
// frame that starts inside the frame before it (or cannot be read).
bool framesInOrder(const RecordedDebrisFrames& frames, int& badFrame);

// The most keys one node's recording is keyed with. Keying allocates for every key, and a
// recording's frame table may send many frames to few bytes: the estimate is made first, and a
// node past the limit is refused before anything is built.
constexpr std::int64_t kMaxKeysPerNode = 5000000;

// The keys KeyedDebrisBuilder::build adds for a record over `frameCount` frames: a piece born
// within the recording gets a visibility key in every frame and six transform keys in every
// frame from its birth on; a piece never born gets none.
std::int64_t keysToBuild(const DebrisFrameRecord& record, int frameCount);

// The words for a node refused for wanting `keys` keys.
std::string tooManyKeys(const std::string& node, std::int64_t keys);

// True when `node` plays back a take whose recording never finished: its handler plays a file
// whose header gives the node no block (a writer killed before it wrote its blocks leaves every
// slot at 0). Keying such a take would key nothing, so the keying commands refuse it before
// they change anything.
bool playsUnfinishedTake(const MObject& node, const MObject& recordInfo, const MObject& recordIndex);

// The words for refusing `command` because `node` plays such a take.
MString unfinishedTakeRefusal(const char* command, const MObject& node);

class KeyedDebrisBuilder {
public:
    KeyedDebrisBuilder(MDGModifier& melLines, MDGModifier& nodes, MDagModifier& dagNodes)
        : mel_(melLines), dg_(nodes), dag_(dagNodes)
    {
    }

    // Builds and keys one emitter's pieces under `parent`. The record must have passed the block
    // checks and the frames framesHoldBornPieces. Runs the DAG and DG modifiers; the MEL lines
    // stay queued for the caller.
    void build(const DebrisFrameRecord& record, const RecordedDebrisFrames& frames, const MObject& parent,
               const DebrisShading& shading, const KeyTiming& timing);

    int setMemberCounter() const { return setMemberCounter_; }

    struct Piece;
    struct Meshes;

private:
    void buildWhole(const DebrisFrameRecord& r, const Piece& p, Meshes& out);
    void buildSubMeshes(const DebrisFrameRecord& r, const Piece& p, int subMeshCount, Meshes& out);
    void joinSet(const MObject& engine, const MObject& mesh);
    void hideReferenceGroup(const MObject& group);
    void keyFrames(const DebrisFrameRecord& r, const RecordedDebrisFrames& frames, const std::vector<Piece>& pieces,
                   const std::vector<MObject>& curves, const KeyTiming& timing);

    MDGModifier& mel_;
    MDGModifier& dg_;
    MDagModifier& dag_;
    // Picks the dagSetMembers element of each new member; runs on across the emitters of a run.
    int setMemberCounter_ = 0;
};

} // namespace kx::commands
