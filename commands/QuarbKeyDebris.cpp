// "quarbhook -keydebris": the DebrisEmit nodes reached from the selection that are being played
// back get their recorded pieces built as keyed meshes next to them. The record file is another
// node's and may come from anywhere: every count, offset and index of the block is checked
// before anything is built, and an emitter whose block does not hold up is skipped with a word.
#include "commands/KeyedDebris.h"
#include "commands/SceneLookup.h"
#include "commands/ZqQuarbHook.h"

#include "foundation/RecordData.h"
#include "foundation/RecordFile.h"
#include "record/DebrisEmit.h"
#include "record/DebrisState.h"
#include "slab/RockNode.h"
#include "sweep/ZqSweepNode.h"

#include <maya/MFn.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnPluginData.h>
#include <maya/MGlobal.h>
#include <maya/MItDependencyGraph.h>
#include <maya/MPlugArray.h>
#include <maya/MSelectionList.h>

#include <cmath>
#include <cstdio>
#include <string>

using namespace kx::commands;

namespace {

void say(const std::string& text)
{
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

bool contains(const std::vector<MObject>& list, const MObject& node)
{
    for (const MObject& n : list)
        if (n == node)
            return true;
    return false;
}

void addOnce(std::vector<MObject>& list, const MObject& node)
{
    if (!contains(list, node))
        list.push_back(node);
}

// The walk root of a selected node: its first mesh child, else the node itself.
MObject walkRoot(const MObject& node)
{
    if (!node.hasFn(MFn::kDagNode))
        return node;
    MFnDagNode dag(node);
    for (unsigned i = 0; i < dag.childCount(); ++i)
        if (dag.child(i).apiType() == MFn::kMesh)
            return dag.child(i);
    return node;
}

// Breadth-first walks from root, downstream and then upstream; a Slab or Sweep met turns the walk
// downstream from that node. Each Slab or Sweep turns a walk once only, so a cycle through one ends.
void collectEmitters(const MObject& root, std::vector<MObject>& emitters)
{
    for (MItDependencyGraph::Direction direction : {MItDependencyGraph::kDownstream, MItDependencyGraph::kUpstream}) {
        std::vector<MObject> turnedAt;
        MObject start = root;
        MItDependencyGraph it(start, MFn::kInvalid, direction, MItDependencyGraph::kBreadthFirst,
                              MItDependencyGraph::kNodeLevel);
        for (; !it.isDone(); it.next()) {
            MObject node = it.currentItem();
            if ((hasTypeId(node, RockNode::id) || hasTypeId(node, ZqSweepNode::id)) && !contains(turnedAt, node)) {
                turnedAt.push_back(node);
                it.resetTo(node, MFn::kInvalid, MItDependencyGraph::kDownstream, MItDependencyGraph::kBreadthFirst,
                           MItDependencyGraph::kNodeLevel);
            } else if (hasTypeId(node, DebrisEmit::id)) {
                addOnce(emitters, node);
            }
        }
    }
}

std::vector<MObject> selectedEmitters()
{
    MSelectionList selection;
    MGlobal::getActiveSelectionList(selection);
    std::vector<MObject> emitters;
    for (unsigned i = 0; i < selection.length(); ++i) {
        MObject node;
        if (!selection.getDependNode(i, node) || node.isNull())
            continue;
        if (hasTypeId(node, DebrisEmit::id))
            addOnce(emitters, node);
        else
            collectEmitters(walkRoot(node), emitters);
    }
    return emitters;
}

// The shading engine downstream of an output element's first destination, or a null object.
MObject shadingEngineBelow(const MPlug& element)
{
    MPlugArray destinations;
    if (!element.connectedTo(destinations, false, true) || destinations.length() == 0)
        return MObject();
    MObject destination = destinations[0].node();
    MItDependencyGraph it(destination, MFn::kShadingEngine, MItDependencyGraph::kDownstream,
                          MItDependencyGraph::kDepthFirst, MItDependencyGraph::kNodeLevel);
    for (; !it.isDone(); it.next())
        if (it.currentItem().apiType() == MFn::kShadingEngine)
            return it.currentItem();
    return MObject();
}

// Each emitter starts with no shading engine: one without shaded outputs joins no set.
DebrisShading shadingOf(const MObject& emitter)
{
    DebrisShading s;
    const MPlug sub = plugOf(emitter, DebrisEmit::OutSubMesh);
    if (sub.elementByLogicalIndex(0).isConnected()) {
        s.subMeshMode = true;
        s.subMeshCount = static_cast<int>(sub.numConnectedElements());
        for (unsigned k = 0; k < 4; ++k) {
            const MPlug element = sub.elementByLogicalIndex(k);
            if (!element.isConnected())
                continue;
            s.subMeshEngines[k] = shadingEngineBelow(element);
            say("SubShader" + std::to_string(k) + ": " +
                (s.subMeshEngines[k].isNull() ? std::string() : nameOf(s.subMeshEngines[k]).asChar()) + "\n");
        }
    } else {
        const MPlug whole = plugOf(emitter, DebrisEmit::OutMesh).elementByLogicalIndex(0);
        if (whole.isConnected())
            s.emitterEngine = shadingEngineBelow(whole);
    }
    return s;
}

MObject transformParent(const MObject& node)
{
    if (!node.hasFn(MFn::kDagNode))
        return MObject();
    MFnDagNode dag(node);
    for (unsigned i = 0; i < dag.parentCount(); ++i)
        if (dag.parent(i).apiType() == MFn::kTransform)
            return dag.parent(i);
    return MObject();
}

} // namespace

namespace kx::commands {

bool playsUnfinishedTake(const MObject& node, const MObject& recordInfo, const MObject& recordIndex)
{
    const MPlug infoPlug = plugOf(node, recordInfo);
    const MPlug indexPlug = plugOf(node, recordIndex);
    if (!infoPlug.isConnected() || !indexPlug.isConnected())
        return false;
    MObject infoObject;
    infoPlug.getValue(infoObject);
    const RecordData* info = dynamic_cast<const RecordData*>(MFnPluginData(infoObject).data());
    if (!info || info->state != RecordData::kPlaying || !info->stream)
        return false;
    int blockOffset = 0;
    indexPlug.getValue(blockOffset);
    return blockOffset == 0;
}

MString unfinishedTakeRefusal(const char* command, const MObject& node)
{
    return MString(command) + ": " + nameOf(node) +
           " plays a take that was not finished (the recording ended before its blocks were written): "
           "the record file holds no block of this node to key; nothing was changed";
}

} // namespace kx::commands

void ZqQuarbHook::keyDebris()
{
    // Replayed as the set-up modifiers are: DAG nodes, then nodes and connections, then lines.
    MDagModifier& dagNodes = steps.dag();
    MDGModifier& nodes = steps.dg();
    MDGModifier& lines = steps.dg();
    KeyedDebrisBuilder builder(lines, nodes, dagNodes);
    const std::vector<MObject> emitters = selectedEmitters();
    if (emitters.empty()) {
        refusal.refuse("-keydebris needs a layer made by quarbhook -newquarb, its DebrisEmit or a debris mesh "
                       "selected");
        return;
    }
    for (const MObject& emitter : emitters)
        if (playsUnfinishedTake(emitter, DebrisEmit::RecordInfo, DebrisEmit::RecordIndex)) {
            refusal.refuse(unfinishedTakeRefusal("-keydebris", emitter));
            return;
        }
    for (const MObject& emitter : emitters)
        if (!keyEmitter(emitter, builder))
            MGlobal::displayWarning("quarbhook: " + nameOf(emitter) +
                                    " plays back no recording, so none of its debris is keyed (record the set-up, "
                                    "then play it back with quarbhook -bake and 2)");
    nodes.doIt();
    lines.doIt();
}

// False when the emitter has no recording playing back to key; true when it was keyed or its
// recording was reported unusable.
bool ZqQuarbHook::keyEmitter(const MObject& emitter, KeyedDebrisBuilder& builder)
{
    const MPlug infoPlug = plugOf(emitter, DebrisEmit::RecordInfo);
    if (!infoPlug.isConnected())
        return false;
    // The data object is held for the whole emitter: the stream it names stays the handler's.
    MObject infoObject;
    infoPlug.getValue(infoObject);
    const RecordData* info = dynamic_cast<const RecordData*>(MFnPluginData(infoObject).data());
    if (!info || info->state != RecordData::kPlaying || !info->stream)
        return false;
    const MPlug indexPlug = plugOf(emitter, DebrisEmit::RecordIndex);
    if (!indexPlug.isConnected())
        return false;
    int blockOffset = 0;
    indexPlug.getValue(blockOffset);
    KeyTiming timing;
    plugOf(emitter, DebrisEmit::PlayBackStart).getValue(timing.playBackStart);
    plugOf(emitter, DebrisEmit::TimeStretch).getValue(timing.timeStretch);
    timing.playbackStep = playbackStep();
    const std::string name = nameOf(emitter).asChar();
    if (!(timing.timeStretch > 0.0) || !std::isfinite(timing.timeStretch)) {
        say(name + " - TimeStretch must be a positive number to key its frames; skipped \n");
        return true;
    }

    const DebrisShading shading = shadingOf(emitter);
    const MObject parent = transformParent(emitter);
    if (parent.isNull()) {
        MGlobal::displayWarning("quarbhook: " + nameOf(emitter) + " has no transform above it to hold its keyed "
                                "debris; none of it is keyed");
        return true;
    }
    say("Parent: " + std::string(nameOf(parent).asChar()) + "\n");

    std::FILE* file = info->stream;
    const std::int64_t fileBytes = RecordFile::fileSize(file);
    if (blockOffset < 0 || fileBytes < 0 || blockOffset > fileBytes) {
        say("Bad File Index \n");
        return true;
    }
    RecordFile::Reader in(file, fileBytes);
    std::int32_t head[2] = {-9999, 0};
    if (!in.seek(blockOffset) || !in.read(head, 8) || head[0] != info->fileId) {
        say("Bad File ID \n");
        return true;
    }
    if (static_cast<std::uint32_t>(head[1]) != DebrisState::kNodeTypeId) {
        say("Bad Node Type \n" + std::to_string(DebrisState::kNodeTypeId) + " --- File: " +
            std::to_string(static_cast<std::uint32_t>(head[1])) + "\n");
        return true;
    }
    DebrisFrameRecord record;
    std::vector<std::int64_t> offsets;
    int frameCount = 0;
    if (!DebrisState::readSections(file, fileBytes, blockOffset, nameOf(emitter), record, offsets, frameCount))
        return true;
    const RecordedDebrisFrames frames(file, fileBytes, std::move(offsets));
    int badFrame = 0;
    if (!framesInOrder(frames, badFrame)) {
        say(name + " - Bad DebrisEmit block: frame " + std::to_string(badFrame) +
            " starts inside the frame before it; skipped \n");
        return true;
    }
    if (!framesHoldBornPieces(record, frames, badFrame)) {
        say(name + " - Bad DebrisEmit block: frame " + std::to_string(badFrame) +
            " does not hold every piece born by then; skipped \n");
        return true;
    }
    const std::int64_t keys = keysToBuild(record, frames.count());
    if (keys > kMaxKeysPerNode) {
        say(tooManyKeys(name, keys));
        return true;
    }
    builder.build(record, frames, parent, shading, timing);
    return true;
}
