// Sweep profiles and the recoil curve: the default profiles under "Profiles", the empty recoil
// curve, and plugging another profile into, or reading the profile of, the selected sweeps.
#include "commands/SceneLookup.h"
#include "commands/ZqDamageHook.h"
#include "sweep/ZqSweepNode.h"

#include <maya/MDagPath.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnNurbsCurve.h>
#include <maya/MGlobal.h>
#include <maya/MPlugArray.h>
#include <maya/MStringArray.h>

#include <algorithm>

using namespace kx::commands;

namespace {

const char* const kCircleProfile = "circle -c 0 0 0 -nr 0 0 1 -sw 360 -r 0.5 -d 1 -ut 0 -tol 0.01 -s 8 -ch 1";
const char* const kSquareProfile = "curve -d 1 -per on -p 0.5 0.5 0 -p -0.5 0.5 0 -p -0.5 -0.5 0 -p 0.5 -0.5 0 "
                                   "-p 0.5 0.5 0 -k -1 -k 0 -k 1 -k 2 -k 3";

// The MEL that makes curves and groups selects what it makes; the handlers that run after it in
// the same call read the user's selection, so it is put back.
class KeepSelection {
public:
    KeepSelection() { MGlobal::getActiveSelectionList(selection_); }
    ~KeepSelection() { MGlobal::setActiveSelectionList(selection_); }
    KeepSelection(const KeepSelection&) = delete;
    KeepSelection& operator=(const KeepSelection&) = delete;

private:
    MSelectionList selection_;
};

// Runs MEL at once, outside the command's undo, and takes the one node its first result names.
MObject runForNode(const MString& command)
{
    MStringArray result;
    MObject node;
    if (!MGlobal::executeCommand(command, result, true, false) || result.length() == 0) return MObject();
    return resolveNode(result[0], node) ? node : MObject();
}

// The group default profiles go under: the user's "Profiles" transform when there is one, else a
// new empty group (named "Profiles" unless another kind of node holds that name).
MObject profilesGroup()
{
    MObject group;
    if (resolveNode("Profiles", group) && group.apiType() == MFn::kTransform && !MFnDagNode(group).inUnderWorld())
        return group;
    return runForNode("group -em -name Profiles");
}

} // namespace

bool ZqDamageHook::isUsableCurve(const MObject& shape, MStatus& status)
{
    if (shape.apiType() != MFn::kNurbsCurve) return false;
    MFnNurbsCurve curve(shape, &status);
    return status && curve.numSpans() != 0;
}

MObject ZqDamageHook::createDefaultProfile(int kind)
{
    const KeepSelection keep;
    const MObject group = profilesGroup();
    const MObject curve = runForNode(kind == 0 ? kCircleProfile : kSquareProfile);
    MObject shape;
    if (!curve.isNull() && !group.isNull()) {
        MGlobal::executeCommand("parent " + pathOf(curve) + " " + pathOf(group), true, false);
        MDagPath path;
        if (MDagPath::getAPathTo(curve, path) && path.extendToShape() && path.node().apiType() == MFn::kNurbsCurve)
            shape = path.node();
    }
    return shape;
}

MObject ZqDamageHook::createRecoilCurve()
{
    const KeepSelection keep;
    const MObject curve = runForNode("createNode animCurveTU");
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
    if (!resolveDagPath(curveName, path)) return;
    path.extendToShape();
    if (!isUsableCurve(path.node(), status)) return;
    const MPlug source = plugOf(path.node(), "worldSpace").elementByLogicalIndex(0);

    MSelectionList selection;
    MGlobal::getActiveSelectionList(selection);
    std::vector<MObject> done;
    for (const MObject& sweep : findSweeps(selection)) {
        // A sweep reached twice is rewired once: its old input is still in place until doIt.
        if (std::find(done.begin(), done.end(), sweep) != done.end()) continue;
        done.push_back(sweep);
        const MPlug profile = plugOf(sweep, ZqSweepNode::InProfile);
        MPlugArray sources;
        if (profile.connectedTo(sources, true, false) && sources.length() > 0)
            dgModB.disconnect(sources[0], profile);
        dgModB.connect(source, profile);
    }
    dgModB.doIt();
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
