// "quarbhook -keydetail": every glued piece whose GlueObject is being played back leaves its glue
// transform for the transform above it and is keyed to go on moving as recorded; the glue
// transform and the piece's rigid body go. The block is read and checked before anything is
// cut, so a glue object whose block does not hold up keeps its network as it was.
#include "commands/KeyedDebris.h"
#include "commands/PluginNodeSuspension.h"
#include "commands/SceneLookup.h"
#include "commands/ZqQuarbHook.h"

#include "foundation/PluginBusy.h"
#include "foundation/RecordData.h"
#include "foundation/RecordFile.h"
#include "record/GlueBake.h"
#include "record/ZqGlueRec.h"

#include <maya/MEulerRotation.h>
#include <maya/MFnAnimCurve.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnPluginData.h>
#include <maya/MFnTransform.h>
#include <maya/MGlobal.h>
#include <maya/MMatrix.h>
#include <maya/MPlugArray.h>
#include <maya/MSpace.h>
#include <maya/MVector.h>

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

std::string nameText(const MObject& node) { return node.isNull() ? std::string() : nameOf(node).asChar(); }

MObject firstOfType(const MObject& dagNode, bool parents, MFn::Type type)
{
    MFnDagNode dag(dagNode);
    const unsigned count = parents ? dag.parentCount() : dag.childCount();
    for (unsigned i = 0; i < count; ++i) {
        const MObject n = parents ? dag.parent(i) : dag.child(i);
        if (n.apiType() == type)
            return n;
    }
    return MObject();
}

// The node of the first destination of a plug (with the plug), or a null object.
MObject firstDestination(const MPlug& source, MPlug* destination = nullptr)
{
    MPlugArray plugs;
    if (!source.connectedTo(plugs, false, true) || plugs.length() == 0)
        return MObject();
    if (destination)
        *destination = plugs[0];
    return plugs[0].node();
}

MObject rigidBodyOf(const MObject& piece)
{
    MPlugArray plugs;
    plugOf(piece, "matrix").connectedTo(plugs, false, true);
    for (unsigned i = 0; i < plugs.length(); ++i)
        if (hasTypeId(plugs[i].node(), kRigidBodyId))
            return plugs[i].node();
    return MObject();
}

// The recorded motion of the glue transform, re-expressed for the piece hung straight under
// the parent transform: with the piece's rotate pivot p, translation t0 and rotation B (in its
// own rotation order), frame k's translate is T + (p + t0)·M − p and its rotation B·M, where M
// is the recorded rotation; rotations are then made continuous.
void reexpress(const MObject& piece, ZqGlueRec& rec)
{
    MFnTransform fn(piece);
    const MVector p(fn.rotatePivot(MSpace::kObject));
    const MVector t0 = fn.getTranslation(MSpace::kTransform);
    MEulerRotation own;
    fn.getRotation(own);
    const MEulerRotation::RotationOrder order = own.order;
    const MMatrix B = own.asMatrix();
    const MVector q = p + t0;
    MEulerRotation previous;
    for (unsigned k = 0; k < rec.translations.length(); ++k) {
        const MFloatVector& r = rec.rotations[k];
        const MMatrix M = MEulerRotation(r.x, r.y, r.z, MEulerRotation::kXYZ).asMatrix();
        const MVector moved = q * M - p;
        MFloatVector& t = rec.translations[k];
        t = MFloatVector(float(t.x + moved.x), float(t.y + moved.y), float(t.z + moved.z));
        MEulerRotation angles = MEulerRotation::decompose(B * M, order);
        if (k > 0)
            angles = angles.closestSolution(previous);
        previous = angles;
        rec.rotations[k] = MFloatVector(float(angles.x), float(angles.y), float(angles.z));
    }
}

// Whether the glue object's handler plays a recording back; one that is not connected to a
// handler at all is reported by keyGlueObject.
bool playsBack(const MObject& glueObject)
{
    const MPlug infoPlug = plugOf(glueObject, GlueBake::RecordInfo);
    if (!infoPlug.isConnected())
        return true;
    MObject infoObject;
    infoPlug.getValue(infoObject);
    const RecordData* info = dynamic_cast<const RecordData*>(MFnPluginData(infoObject).data());
    return info && info->state == RecordData::kPlaying && info->stream;
}

const char* const kSuffixes[6] = {"_translateX", "_translateY", "_translateZ", "_rotateX", "_rotateY", "_rotateZ"};
const char* const kPlugs[6] = {"translateX", "translateY", "translateZ", "rotateX", "rotateY", "rotateZ"};

} // namespace

// Every step runs busy, and is replayed busy: the glue transforms and rigid bodies it deletes
// leave glue solvers without pieces, which the delete clean-up must not take for orphans.
void ZqQuarbHook::keyGlueObjects()
{
    PluginBusyScope busy;
    const std::vector<MObject> glueObjects = nodesOfType(GlueBake::id);
    say("Num Glue Objects Found: " + std::to_string(glueObjects.size()) + "\n");
    for (const MObject& glueObject : glueObjects)
        if (playsUnfinishedTake(glueObject, GlueBake::RecordInfo, GlueBake::RecordIndex)) {
            refusal.refuse(unfinishedTakeRefusal("-keydetail", glueObject));
            return;
        }
    suspendPluginNodes(steps.dg(true), SuspendScope::AllNodes);
    std::vector<MObject> glueTransforms;
    MString idle; // the glue objects with a recording that does not play back
    unsigned idleCount = 0;
    for (const MObject& glueObject : glueObjects) {
        if (!playsBack(glueObject))
            idle += MString(idleCount++ ? ", " : "") + nameOf(glueObject);
        keyGlueObject(glueObject, glueTransforms);
    }
    // Scripts run -keydetail with other flags whatever the scene plays: it says what it passed over.
    if (idleCount > 0)
        MGlobal::displayWarning("quarbhook: -keydetail keyed nothing of " + idle +
                                ": no recording plays back there (record the set-up, then play it back with "
                                "quarbhook -bake and 2)");
    if (!glueTransforms.empty()) {
        MDagModifier& removal = steps.dag(true);
        for (const MObject& t : glueTransforms)
            removal.deleteNode(t);
        removal.doIt();
    }
    resumePluginNodes(steps.dg(true), SuspendScope::AllNodes);
}

bool ZqQuarbHook::keyGlueObject(const MObject& glueObject, std::vector<MObject>& glueTransforms)
{
    const std::string name = nameText(glueObject);
    const MPlug infoPlug = plugOf(glueObject, GlueBake::RecordInfo);
    if (!infoPlug.isConnected()) {
        say("ERROR: RecordInfo not connected to: " + name + "\n");
        return false;
    }
    MObject infoObject; // held while the handler's stream is read
    infoPlug.getValue(infoObject);
    const RecordData* info = dynamic_cast<const RecordData*>(MFnPluginData(infoObject).data());
    if (!info || info->state != RecordData::kPlaying || !info->stream)
        return false;
    const MPlug indexPlug = plugOf(glueObject, GlueBake::RecordIndex);
    if (!indexPlug.isConnected()) {
        say("ERROR: RecordIndex not connected to: " + name + "\n");
        return false;
    }
    int blockOffset = 0;
    indexPlug.getValue(blockOffset);
    double timeStretch = 1.0;
    MTime playBackStart;
    plugOf(glueObject, GlueBake::TimeStretch).getValue(timeStretch);
    plugOf(glueObject, GlueBake::PlayBackStart).getValue(playBackStart);
    if (!(timeStretch > 0.0) || !std::isfinite(timeStretch)) {
        say("ERROR: " + name + " - TimeStretch must be a positive number to key its frames; skipped \n");
        return false;
    }

    MPlug translateDestination;
    const MObject glueTransform = firstDestination(plugOf(glueObject, GlueBake::OutTranslate), &translateDestination);
    if (glueTransform.apiType() != MFn::kTransform) {
        say("ERROR: OutTranslate not connected to: " + name + "\n");
        return false;
    }
    const MObject piece = firstOfType(glueTransform, false, MFn::kTransform);
    if (piece.isNull()) {
        say("ERROR: Child Object not found on: " + nameText(glueTransform) + "\n");
        return false;
    }
    const MObject parent = firstOfType(glueTransform, true, MFn::kTransform);
    if (parent.isNull()) {
        say("ERROR: Parent Object not found on: " + nameText(glueTransform) + "\n");
        return false;
    }
    const MObject rigidBody = rigidBodyOf(piece);
    const std::string rule(72, '-');
    say(rule + "\nGlueObj : " + name + "\nParent  : " + nameText(parent) + "\nChild   : " + nameText(piece) +
        "\nControl : " + nameText(glueTransform) + "\nRB      : " + nameText(rigidBody) + "\n" + rule + "\n");

    // The block first: nothing is cut for a glue object whose recording cannot be keyed.
    const std::int64_t fileBytes = RecordFile::fileSize(info->stream);
    if (blockOffset < 0 || fileBytes < 0 || blockOffset > fileBytes) {
        say("ERROR: Bad File Index \n");
        return false;
    }
    ZqGlueRec rec;
    std::uint32_t foundType = 0;
    switch (rec.readBlock(info->stream, info->fileId, blockOffset, foundType)) {
    case ZqGlueRec::ReadResult::kRead:
        break;
    case ZqGlueRec::ReadResult::kOutsideFile:
    case ZqGlueRec::ReadResult::kBadFileId:
        say("ERROR: Bad File ID \n");
        return false;
    case ZqGlueRec::ReadResult::kBadNodeType:
        say("ERROR: Bad Node Type \n" + std::to_string(ZqGlueRec::kNodeTypeId) + " --- File: " +
            std::to_string(foundType) + "\n");
        return false;
    case ZqGlueRec::ReadResult::kBadFrames:
        say("ERROR: " + name + " - Bad GlueObject block: its frames do not fit the record file \n");
        return false;
    }

    const std::int64_t keys = 6 * static_cast<std::int64_t>(rec.translations.length());
    if (keys > kMaxKeysPerNode) {
        say(tooManyKeys("ERROR: " + name, keys));
        return false;
    }

    MDGModifier& cut = steps.dg(true);
    cut.disconnect(plugOf(glueObject, GlueBake::OutTranslate), translateDestination);
    cut.disconnect(plugOf(glueObject, GlueBake::OutRotate), plugOf(glueTransform, "rotate"));
    MPlugArray sources;
    const MPlug detail = plugOf(glueObject, GlueBake::InDetailInfo);
    if (detail.connectedTo(sources, true, false) && sources.length() > 0)
        cut.disconnect(sources[0], detail);
    cut.doIt();

    reexpress(piece, rec);

    // The piece, and any other child the glue transform holds, move up to the parent.
    MDagModifier& move = steps.dag(true);
    move.reparentNode(piece, parent);
    MFnDagNode glue(glueTransform);
    for (unsigned i = 0; i < glue.childCount(); ++i) {
        const MObject child = glue.child(i);
        if (child == piece)
            continue;
        move.reparentNode(child, parent);
        say("Kept " + nameText(child) + ": moved from " + nameText(glueTransform) + " to " + nameText(parent) + "\n");
    }
    move.doIt();
    glueTransforms.push_back(glueTransform);

    MDGModifier& curvesStep = steps.dg(true);
    MObject curves[6];
    for (int c = 0; c < 6; ++c) {
        curves[c] = curvesStep.createNode(c < 3 ? "animCurveTL" : "animCurveTA");
        MFnDependencyNode(curves[c]).setName((name + kSuffixes[c]).c_str());
    }
    curvesStep.doIt();
    // Frame k is on show when the glue object's frame position (TimeStretch (t - start) / step)
    // reaches k.
    const double step = playbackStep();
    MFnAnimCurve fn[6];
    for (int c = 0; c < 6; ++c)
        fn[c].setObject(curves[c]);
    for (unsigned k = 0; k < rec.translations.length(); ++k) {
        const MTime t(playBackStart.value() + k * step / timeStretch, playBackStart.unit());
        const MFloatVector& T = rec.translations[k];
        const MFloatVector& R = rec.rotations[k];
        const double values[6] = {T.x, T.y, T.z, R.x, R.y, R.z};
        for (int c = 0; c < 6; ++c)
            fn[c].addKeyframe(t, values[c]);
    }

    MDGModifier& wiring = steps.dg(true);
    for (int c = 0; c < 6; ++c)
        wiring.connect(plugOf(curves[c], "output"), plugOf(piece, kPlugs[c]));
    wiring.doIt();
    if (!rigidBody.isNull()) {
        MDGModifier& removal = steps.dg(true);
        removal.deleteNode(rigidBody);
        removal.doIt();
    }
    return true;
}
