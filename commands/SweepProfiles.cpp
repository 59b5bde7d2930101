// Sweep profiles and the recoil curve: the default profiles under "Profiles", the empty recoil
// curve, and plugging another profile into, or reading the profile of, the selected sweeps. The
// curves and the group are made on the command's modifiers: a sweep undone leaves none behind.
#include "commands/SceneLookup.h"
#include "commands/ZqDamageHook.h"
#include "sweep/ZqSweepNode.h"

#include <maya/MDagPath.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnNurbsCurve.h>
#include <maya/MGlobal.h>
#include <maya/MItDependencyNodes.h>
#include <maya/MPlugArray.h>
#include <maya/MSelectionList.h>

#include <algorithm>
#include <vector>

using namespace kx::commands;

namespace {

const char* const kCircleProfile = "circle -c 0 0 0 -nr 0 0 1 -sw 360 -r 0.5 -d 1 -ut 0 -tol 0.01 -s 8 -ch 1";
const char* const kSquareProfile = "curve -d 1 -per on -p 0.5 0.5 0 -p -0.5 0.5 0 -p -0.5 -0.5 0 -p 0.5 -0.5 0 "
                                   "-p 0.5 0.5 0 -k -1 -k 0 -k 1 -k 2 -k 3";

// The MEL that makes curves selects what it makes; the handlers that run after it in the same
// call read the user's selection, so it is put back (redoIt puts it back after a redo too).
class KeepSelection {
public:
    KeepSelection() { MGlobal::getActiveSelectionList(selection_); }
    ~KeepSelection() { MGlobal::setActiveSelectionList(selection_); }
    KeepSelection(const KeepSelection&) = delete;
    KeepSelection& operator=(const KeepSelection&) = delete;

private:
    MSelectionList selection_;
};

std::vector<MObject> nodesOfApiType(MFn::Type type)
{
    std::vector<MObject> nodes;
    for (MItDependencyNodes it(type); !it.isDone(); it.next()) nodes.push_back(it.thisNode());
    return nodes;
}

// Runs MEL through the modifier, so that undo takes away what it made and redo brings the same
// nodes back, and gives the node of the type that it made, or a null object.
MObject runForNewNode(MDGModifier& mod, const MString& command, MFn::Type type)
{
    const std::vector<MObject> before = nodesOfApiType(type);
    mod.commandToExecute(command);
    mod.doIt();
    for (const MObject& node : nodesOfApiType(type))
        if (std::find(before.begin(), before.end(), node) == before.end()) return node;
    return MObject();
}

} // namespace

// The group default profiles go under: the user's "Profiles" transform when there is one, else a
// new empty group at the top (named "Profiles" unless another kind of node holds that name).
MObject ZqDamageHook::profilesGroup()
{
    MObject group;
    if (resolveNode("Profiles", group) && group.apiType() == MFn::kTransform && !MFnDagNode(group).inUnderWorld())
        return group;
    MDagModifier& made = steps.dag();
    group = made.createNode("transform");
    made.doIt();
    MFnDependencyNode(group).setName("Profiles");
    return group;
}

bool ZqDamageHook::isUsableCurve(const MObject& shape, MStatus& status)
{
    if (shape.apiType() != MFn::kNurbsCurve) return false;
    MFnNurbsCurve curve(shape, &status);
    return status && curve.numSpans() != 0;
}

// The profile, its group and the parenting are steps of their own ahead of the network's, so redo
// replays them before the network's connections to the profile and undo takes them back after.
MObject ZqDamageHook::createDefaultProfile(int kind)
{
    const KeepSelection keep;
    profileMade = true;
    const MObject group = profilesGroup();
    MDagModifier& made = steps.dag();
    const MObject shape = runForNewNode(made, kind == 0 ? kCircleProfile : kSquareProfile, MFn::kNurbsCurve);
    if (shape.isNull() || group.isNull()) return MObject();
    made.reparentNode(MFnDagNode(shape).parent(0), group);
    made.doIt();
    return shape;
}

// Made in a step ahead of the connection from it, so undo removes it after the network.
MObject ZqDamageHook::createRecoilCurve()
{
    MDGModifier& made = steps.dg();
    const MObject curve = made.createNode("animCurveTU");
    made.doIt();
    if (!curve.isNull()) recoilCurveName = nameOf(curve);
    return curve;
}

std::vector<MObject> ZqDamageHook::findSweeps(const MSelectionList& selection)
{
    std::vector<MObject> sweeps;
    for (unsigned int i = 0; i < selection.length(); ++i) {
        MObject item;
        if (selection.getDependNode(i, item) && item.apiType() == MFn::kTransform) appendSweepsOf(item, sweeps);
    }
    return sweeps;
}

void ZqDamageHook::modifyProfile(const MString& curveName)
{
    MDagPath path;
    if (!refusal.dagPath(curveName, path)) return;
    path.extendToShape();
    if (!isUsableCurve(path.node(), status)) {
        refusal.refuse("-modifyprofile needs a NURBS curve with at least one span; " + curveName + " is not one");
        return;
    }
    const MPlug source = plugOf(path.node(), "worldSpace").elementByLogicalIndex(0);

    MSelectionList selection;
    MGlobal::getActiveSelectionList(selection);
    const std::vector<MObject> sweeps = findSweeps(selection);
    if (sweeps.empty()) {
        refusal.refuse("-modifyprofile needs a sweep's curve on surface or damage mesh selected");
        return;
    }
    MDGModifier& rewiring = steps.dg();
    std::vector<MObject> done;
    for (const MObject& sweep : sweeps) {
        // A sweep reached twice is rewired once: its old input is still in place until doIt.
        if (std::find(done.begin(), done.end(), sweep) != done.end()) continue;
        done.push_back(sweep);
        const MPlug profile = plugOf(sweep, ZqSweepNode::InProfile);
        MPlugArray sources;
        if (profile.connectedTo(sources, true, false) && sources.length() > 0)
            rewiring.disconnect(sources[0], profile);
        rewiring.connect(source, profile);
    }
    rewiring.doIt();
}

void ZqDamageHook::findProfile()
{
    MSelectionList selection;
    MGlobal::getActiveSelectionList(selection);
    for (const MObject& sweep : findSweeps(selection)) {
        MPlugArray sources;
        if (!plugOf(sweep, ZqSweepNode::InProfile).connectedTo(sources, true, false) || sources.length() == 0)
            continue;
        const MObject shape = sources[0].node();
        if (!shape.hasFn(MFn::kDagNode)) continue;
        MDagPath path;
        if (!MDagPath::getAPathTo(MFnDagNode(shape).parent(0), path)) continue;
        setResult(path.partialPathName());
        return;
    }
    setResult(MString(""));
}
