#include "commands/QuarbShader.h"

#include "commands/SceneLookup.h"
#include "damage/DamageCache.h"
#include "record/DebrisEmit.h"

#include <maya/MArgList.h>
#include <maya/MDagPath.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MObjectArray.h>
#include <maya/MPlugArray.h>
#include <maya/MSelectionList.h>

#include <utility>
#include <vector>

using namespace kx::commands;

namespace {

const MFn::Type kMaterials[] = {MFn::kLambert,     MFn::kBlinn,          MFn::kPhong,      MFn::kPhongExplorer,
                                MFn::kLayeredShader, MFn::kSurfaceShader, MFn::kShadingMap, MFn::kUseBackground,
                                MFn::kAnisotropy,  MFn::kRampShader,     MFn::kOceanShader};

bool isMaterial(const MObject& node)
{
    for (MFn::Type t : kMaterials)
        if (node.apiType() == t) return true;
    return false;
}

bool isFaceGroupOwner(const MObject& node)
{
    return hasTypeId(node, DebrisEmit::id) || hasTypeId(node, MTypeId(DamageCache::kDamageEmitTypeId)) ||
           hasTypeId(node, MTypeId(DamageCache::kDamageObjectTypeId));
}

// The shading group a material's "outColor" feeds; the particle default group does not count.
// The last such group wins, as it does when a material feeds several.
MObject shadingGroupOfMaterial(const MObject& material)
{
    MObject found;
    MPlugArray fed;
    plugOf(material, "outColor").connectedTo(fed, false, true);
    for (unsigned int i = 0; i < fed.length(); ++i) {
        const MObject node = fed[i].node();
        if (node.apiType() == MFn::kShadingEngine && nameOf(node) != "initialParticleSE") found = node;
    }
    return found;
}

// The first shading group of the selection (a material stands for its own) and every mesh
// shape selected directly or through its transform, duplicates kept.
void scanSelection(MObject& shadingGroup, MObjectArray& meshes)
{
    MSelectionList selection;
    MGlobal::getActiveSelectionList(selection);
    for (unsigned int i = 0; i < selection.length(); ++i) {
        MObject item;
        if (!selection.getDependNode(i, item) || item.isNull()) continue;
        if (shadingGroup.isNull()) {
            if (item.apiType() == MFn::kShadingEngine) shadingGroup = item;
            else if (isMaterial(item)) shadingGroup = shadingGroupOfMaterial(item);
        }
        if (item.apiType() == MFn::kMesh) {
            meshes.append(item);
        } else if (item.apiType() == MFn::kTransform) {
            MFnDagNode transform(item);
            for (unsigned int c = 0; c < transform.childCount(); ++c) {
                const MObject child = transform.child(c);
                if (child.apiType() == MFn::kMesh) meshes.append(child);
            }
        }
    }
}

// Walks the mesh's history through "inMesh" (or "inputGeometry") to the debris or damage node
// that makes it. A history that ends, or turns back on itself, before one is met has no owner.
MObject findOwner(const MObject& mesh)
{
    std::vector<MObject> visited;
    MObject current = mesh;
    while (true) {
        visited.push_back(current);
        MPlugArray feeding;
        plugOf(current, "inMesh").connectedTo(feeding, true, false);
        if (feeding.length() == 0) plugOf(current, "inputGeometry").connectedTo(feeding, true, false);
        if (feeding.length() == 0) return MObject();
        current = feeding[0].node();
        if (isFaceGroupOwner(current)) return current;
        for (const MObject& seen : visited)
            if (seen == current) return MObject();
    }
}

// A DAG owner is named by its full path, so that a short name shared by two nodes cannot
// send the line to the wrong one.
MString ownerName(const MObject& owner)
{
    return owner.hasFn(MFn::kDagNode) ? pathOf(owner) : nameOf(owner);
}

bool inUse(const MPlug& plug)
{
    if (plug.isConnected()) return true;
    for (unsigned int c = 0; c < plug.numChildren(); ++c)
        if (plug.child(c).isConnected()) return true;
    return false;
}

MPlug objectGroupsOf(const MObject& mesh)
{
    return plugOf(mesh, "instObjGroups").elementByLogicalIndex(0).child(0);
}

unsigned int firstFreeObjectGroup(const MPlug& objectGroups)
{
    unsigned int n = 0;
    while (n < kMaxArrayScan && inUse(objectGroups.elementByLogicalIndex(n))) ++n;
    return n;
}

unsigned int firstFreeSetMember(const MObject& shadingGroup)
{
    const MPlug members = plugOf(shadingGroup, "dagSetMembers");
    const MPlug groups = plugOf(shadingGroup, "groupNodes");
    unsigned int m = 0;
    while (m < kMaxArrayScan &&
           (members.elementByLogicalIndex(m).isConnected() || groups.elementByLogicalIndex(m).isConnected()))
        ++m;
    return m;
}

// Queues the disconnection of a plug from the first plug it feeds, if it feeds any.
void disconnectFirstOut(MDGModifier& modifier, const MPlug& plug)
{
    MPlugArray fed;
    plug.connectedTo(fed, false, true);
    if (fed.length() > 0) modifier.disconnect(plug, fed[0]);
}

MString objectGroupIdLine(const MObject& group, const MObject& mesh, unsigned int entry)
{
    MString line = "connectAttr ";
    line += nameOf(group) + ".groupId " + pathOf(mesh) + ".instObjGroups[0].objectGroups[";
    line += entry;
    line += "].objectGroupId";
    return line;
}

} // namespace

void* QuarbShader::creator() { return new QuarbShader; }

MStatus QuarbShader::doIt(const MArgList& args)
{
    shadeFaceGroups(args);
    return finish();
}

void QuarbShader::shadeFaceGroups(const MArgList& args)
{
    MStatus parsed;
    const int faceGroup = args.length() > 0 ? args.asInt(0, &parsed) : 0;
    if (args.length() == 0 || !parsed) {
        refusal.refuse("give the index of the face group to shade, a whole number, as its argument");
        return;
    }

    MObject shadingGroup;
    MObjectArray meshes;
    scanSelection(shadingGroup, meshes);
    if (meshes.length() == 0 || shadingGroup.isNull()) {
        MString reason;
        if (meshes.length() == 0)
            reason += "Fail: No Mesh Shape found: select the meshes that debris or damage nodes drive";
        if (meshes.length() == 0 && shadingGroup.isNull()) reason += "; ";
        if (shadingGroup.isNull())
            reason += "Fail: No Shading Engine found: select a shading group, or a material that feeds one";
        refusal.refuse(reason);
        return;
    }
    if (faceGroup < 0) {
        refusal.refuse(MString("Fail: Face group index must not be negative: ") + faceGroup + " names no face group");
        return;
    }

    // Every mesh must lead to its owner before anything changes, so that nothing is half done.
    std::vector<std::pair<MObject, MObject>> targets;
    for (unsigned int i = 0; i < meshes.length(); ++i) {
        if (MFnDagNode(meshes[i]).isIntermediateObject()) continue;
        const MObject owner = findOwner(meshes[i]);
        if (owner.isNull()) {
            refusal.refuse("Fail: No debris or damage node drives " + pathOf(meshes[i]) +
                           ": select only meshes that a DebrisEmit, DamageEmit or DamageObject drives");
            return;
        }
        targets.emplace_back(meshes[i], owner);
    }
    for (const auto& target : targets) assignFaceGroup(target.first, target.second, faceGroup, shadingGroup);
}

MObject QuarbShader::groupNodeFor(MDGModifier& first, MDGModifier& lines, const MObject& mesh, const MObject& owner,
                                  int faceGroup, unsigned int& entry)
{
    MPlugArray feeding;
    const MPlug ownerGroup = plugOf(owner, "PolyGrpId").elementByLogicalIndex(static_cast<unsigned int>(faceGroup));
    ownerGroup.connectedTo(feeding, true, false);
    if (feeding.length() == 0) {
        const MObject group = first.createNode("groupId");
        first.doIt();
        MString line = "connectAttr " + nameOf(group) + ".groupId " + ownerName(owner) + ".PolyGrpId[";
        line += faceGroup;
        line += "]";
        lines.commandToExecute(line);
        lines.commandToExecute(objectGroupIdLine(group, mesh, entry));
        return group;
    }

    const MObject group = feeding[0].node();
    first.doIt();
    // Reuse the entry of this mesh that the group node already numbers. Another mesh of the
    // same owner has entries of its own: this one gets its free entry numbered too.
    MPlugArray fed;
    plugOf(group, "groupId").connectedTo(fed, false, true);
    const MObject objectGroupId = MFnDependencyNode(mesh).attribute("objectGroupId");
    bool numbered = false;
    for (unsigned int i = 0; i < fed.length(); ++i) {
        if (fed[i].node() != mesh || fed[i].attribute() != objectGroupId) continue;
        entry = fed[i].parent().logicalIndex();
        numbered = true;
    }
    if (!numbered) lines.commandToExecute(objectGroupIdLine(group, mesh, entry));
    return group;
}

void QuarbShader::assignFaceGroup(const MObject& mesh, const MObject& owner, int faceGroup,
                                  const MObject& shadingGroup)
{
    MDGModifier& first = steps.dg();
    MDGModifier& lines = steps.dg();
    // The instance leaves whatever shading group held it whole.
    disconnectFirstOut(first, plugOf(mesh, "instObjGroups").elementByLogicalIndex(0));
    const MPlug objectGroups = objectGroupsOf(mesh);
    unsigned int entry = firstFreeObjectGroup(objectGroups);
    const MObject group = groupNodeFor(first, lines, mesh, owner, faceGroup, entry);

    MPlugArray fed;
    const MPlug message = plugOf(group, "message");
    message.connectedTo(fed, false, true);
    for (unsigned int i = 0; i < fed.length(); ++i) lines.disconnect(message, fed[i]);
    const unsigned int member = firstFreeSetMember(shadingGroup);
    disconnectFirstOut(lines, objectGroups.elementByLogicalIndex(entry));

    const MString sg = nameOf(shadingGroup);
    MString line = "connectAttr " + pathOf(mesh) + ".instObjGroups[0].objectGroups[";
    line += entry;
    line += "] " + sg + ".dagSetMembers[";
    line += member;
    line += "]";
    lines.commandToExecute(line);
    line = "connectAttr " + nameOf(group) + ".message " + sg + ".groupNodes[";
    line += member;
    line += "]";
    lines.commandToExecute(line);
    lines.doIt();
}
