// The per-face type attribute (-createfacetype): 1 on faces whose first UV was moved far left
// of the unit square (u below -999), 0 on the others.
#include "commands/SceneLookup.h"
#include "commands/ZqRigidHook.h"

#include <maya/MDoubleArray.h>
#include <maya/MFloatArray.h>
#include <maya/MFn.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnData.h>
#include <maya/MFnDoubleArrayData.h>
#include <maya/MFnMesh.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MSelectionList.h>

#include <vector>

using namespace kx::commands;

namespace {

// The selected meshes, and the meshes directly below the other selected DAG nodes.
std::vector<MObject> selectedMeshes()
{
    MSelectionList selection;
    MGlobal::getActiveSelectionList(selection);
    std::vector<MObject> meshes;
    for (unsigned int s = 0; s < selection.length(); ++s) {
        MObject node;
        if (!selection.getDependNode(s, node) || !node.hasFn(MFn::kDagNode)) continue;
        if (node.apiType() == MFn::kMesh) {
            meshes.push_back(node);
            continue;
        }
        MFnDagNode dag(node);
        for (unsigned int c = 0; c < dag.childCount(); ++c)
            if (dag.child(c).apiType() == MFn::kMesh) meshes.push_back(dag.child(c));
    }
    return meshes;
}

MDoubleArray faceTypes(const MFnMesh& mesh)
{
    const MString uvSet = mesh.currentUVSetName();
    MFloatArray u, v;
    MIntArray counts, ids;
    mesh.getUVs(u, v, &uvSet);
    mesh.getAssignedUVs(counts, ids, &uvSet);
    const int faces = mesh.numPolygons();
    MDoubleArray types(static_cast<unsigned int>(faces > 0 ? faces : 0), 0.0);
    unsigned int first = 0;
    for (unsigned int f = 0; f < types.length() && f < counts.length(); ++f) {
        // A face without a UV of its own stays 0; it must not read its neighbour's UV.
        if (counts[f] > 0 && first < ids.length()) {
            const int id = ids[first];
            if (id >= 0 && static_cast<unsigned int>(id) < u.length() && u[static_cast<unsigned int>(id)] < -999.0f)
                types[f] = 1.0;
        }
        if (counts[f] > 0) first += static_cast<unsigned int>(counts[f]);
    }
    return types;
}

} // namespace

// The attribute and its values go on the call's steps, so undo takes both back from a mesh that had none.
void ZqRigidHook::createFaceType()
{
    const std::vector<MObject> meshes = selectedMeshes();
    if (meshes.empty()) {
        refusal.refuse("-createfacetype needs meshes, or the transforms above them, selected");
        return;
    }
    for (const MObject& node : meshes) {
        MFnMesh mesh(node);
        const MDoubleArray types = faceTypes(mesh);
        MStatus found;
        MPlug plug = mesh.findPlug("rmanF__qkFaceType", true, &found);
        if (!found) {
            MFnTypedAttribute typed;
            MObject attribute = typed.create("rmanF__qkFaceType", "qkft", MFnData::kDoubleArray);
            MDGModifier& added = steps.dg();
            added.addAttribute(node, attribute);
            added.doIt();
            plug = mesh.findPlug("rmanF__qkFaceType", true, &found);
            if (!found) continue;
        }
        MFnDoubleArrayData data;
        MObject value = data.create(types);
        MDGModifier& values = steps.dg();
        values.newPlugValue(plug, value);
        values.doIt();
    }
}
