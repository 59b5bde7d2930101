// Sub and primary mesh pairs of debris and damage nodes: a mesh fed by an output and its templated,
// hidden reference fed by the matching reference output, under the node's group transform.
#include "commands/SceneLookup.h"
#include "commands/ZqDamageHook.h"
#include "record/DebrisEmit.h"

#include <maya/MFn.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MPlugArray.h>

#include <algorithm>
#include <functional>

using namespace kx::commands;

namespace {

// More pairs than a node has face groups show nothing more; a count beyond this is a typing slip
// that would otherwise fill the scene with millions of nodes.
constexpr int kMaxSubMeshes = 10000;

struct PairNames {
    const char *mesh, *ref, *meshShape, *refShape;
};

PairNames pairNames(bool debris, bool sub)
{
    if (sub)
        return debris ? PairNames{"SubDebris#", "SubDebrisRef#", "SubShape#", "SubRefShape#"}
                      : PairNames{"SubDamage#", "SubDamageRef#", "SubShape#", "SubRefShape#"};
    return debris ? PairNames{"PrimaryDebris#", "RefPrimaryDebris#", "PrimaryDebrisShape#", "RefPrimaryDebrisShape#"}
                  : PairNames{"Damage#", "RefDamage#", "DamageShape#", "RefDamageShape#"};
}

// A DebrisEmit's group drives its DebrisMatrix; a damage node's OutTranslation drives its group.
MObject groupTransformOf(const MObject& node)
{
    MPlugArray plugs;
    if (hasTypeId(node, DebrisEmit::id)) plugOf(node, DebrisEmit::DebrisMatrix).connectedTo(plugs, true, false);
    else plugOf(node, "OutTranslation").connectedTo(plugs, false, true);
    return plugs.length() > 0 ? plugs[0].node() : MObject();
}

// DAG nodes are named by full path in MEL; the DamageObject is a plain dependency node.
MString melName(const MObject& node) { return node.hasFn(MFn::kDagNode) ? pathOf(node) : nameOf(node); }

// The transform of a pair the adjusters made: the mesh shape's parent, holding that shape alone.
// Anything else an output feeds (an operation node, a user's mesh among other children) is kept.
MObject pairTransformOf(const MObject& destination)
{
    if (destination.apiType() != MFn::kMesh) return MObject();
    const MObject transform = MFnDagNode(destination).parent(0);
    if (transform.apiType() != MFn::kTransform || MFnDagNode(transform).childCount() != 1) return MObject();
    return transform;
}

// Logical indices of the connected elements of an array plug, highest first.
std::vector<unsigned int> connectedIndices(const MPlug& array)
{
    std::vector<unsigned int> indices;
    for (unsigned int i = 0; i < array.numElements(); ++i) {
        const MPlug element = array.elementByPhysicalIndex(i);
        if (element.isConnected()) indices.push_back(element.logicalIndex());
    }
    std::sort(indices.begin(), indices.end(), std::greater<unsigned int>());
    return indices;
}

} // namespace

void ZqDamageHook::createMeshPairs(const MObject& node, const MObject& group,
                                   const std::vector<std::pair<MPlug, MPlug>>& outputs, bool sub)
{
    struct Pair {
        MObject mesh, meshShape, ref, refShape;
    };
    std::vector<Pair> pairs;
    MDagModifier& shapes = steps.dag();
    for (size_t k = 0; k < outputs.size(); ++k) {
        Pair p;
        p.mesh = shapes.createNode("transform", group);
        p.meshShape = shapes.createNode("mesh", p.mesh);
        p.ref = shapes.createNode("transform", group);
        p.refShape = shapes.createNode("mesh", p.ref);
        pairs.push_back(p);
    }
    shapes.doIt();

    const PairNames names = pairNames(hasTypeId(node, DebrisEmit::id), sub);
    MDGModifier& wiring = steps.dg();
    MDGModifier& lines = steps.dg();
    for (size_t k = 0; k < pairs.size(); ++k) {
        const Pair& p = pairs[k];
        MFnDependencyNode(p.mesh).setName(names.mesh);
        MFnDependencyNode(p.ref).setName(names.ref);
        const MString ref = pathOf(p.ref);
        lines.commandToExecute("setAttr " + ref + ".template 1");
        lines.commandToExecute("setAttr " + ref + ".visibility 0");
        if (sub) lines.commandToExecute("setAttr " + melName(node) + ".SubMeshFlag 1");
        MFnDependencyNode(p.meshShape).setName(names.meshShape);
        MFnDependencyNode(p.refShape).setName(names.refShape);
        wiring.connect(outputs[k].first, plugOf(p.meshShape, "inMesh"));
        wiring.connect(outputs[k].second, plugOf(p.refShape, "inMesh"));
        wiring.connect(plugOf(p.refShape, "message"), plugOf(p.meshShape, "referenceObject"));
    }
    wiring.doIt();
    lines.doIt();
}

// The pairs go through a MEL step, so undo brings them back and redo deletes
// them again; the selection ends empty, and undo gives the user's selection back too.
void ZqDamageHook::deleteMeshPairs(const std::vector<MPlug>& outputs)
{
    std::vector<MObject> doomed;
    for (const MPlug& output : outputs) {
        MPlugArray destinations;
        output.connectedTo(destinations, false, true);
        for (unsigned int k = 0; k < destinations.length(); ++k) {
            const MObject transform = pairTransformOf(destinations[k].node());
            if (!transform.isNull() && std::find(doomed.begin(), doomed.end(), transform) == doomed.end())
                doomed.push_back(transform);
        }
    }
    MString line = doomed.empty() ? MString("select -cl") : MString("select -r");
    for (const MObject& transform : doomed) line += " " + pathOf(transform);
    if (!doomed.empty()) line += "; delete";
    MDGModifier& lines = steps.dg();
    lines.commandToExecute(line);
    lines.doIt();
}

std::vector<MObject> ZqDamageHook::selectedEmitters(const char* flag)
{
    MSelectionList selection;
    MGlobal::getActiveSelectionList(selection);
    const std::vector<MObject> nodes = collectEmitters(selection);
    if (nodes.empty())
        refusal.refuse(MString(flag) + " needs a DebrisEmit, DamageEmit or DamageObject selected, or a mesh "
                                       "transform that one of them drives");
    return nodes;
}

void ZqDamageHook::adjustSubMeshes(int count)
{
    if (count > kMaxSubMeshes) {
        refusal.refuse(MString("at most ") + kMaxSubMeshes + " sub meshes per node: -adjustsub " + count +
                       " asks for more");
        return;
    }
    for (const MObject& node : selectedEmitters("-adjustsub")) {
        const MObject group = groupTransformOf(node);
        if (group.isNull()) continue;
        const MPlug out = plugOf(node, "OutSubMesh"), ref = plugOf(node, "RefSubMesh");
        const int current = static_cast<int>(out.numConnectedElements());
        if (current < count) {
            // New pairs take the free indices, so a gap left by a deleted pair is filled first.
            std::vector<std::pair<MPlug, MPlug>> outputs;
            for (unsigned int index = 0; static_cast<int>(outputs.size()) < count - current; ++index) {
                const MPlug o = out.elementByLogicalIndex(index), r = ref.elementByLogicalIndex(index);
                if (!o.isConnected() && !r.isConnected()) outputs.emplace_back(o, r);
            }
            createMeshPairs(node, group, outputs, true);
        } else if (current > count) {
            const std::vector<unsigned int> indices = connectedIndices(out);
            const size_t remove = count < 0 ? indices.size() : static_cast<size_t>(current - count);
            std::vector<MPlug> outputs;
            for (size_t k = 0; k < remove && k < indices.size(); ++k) {
                outputs.push_back(out.elementByLogicalIndex(indices[k]));
                outputs.push_back(ref.elementByLogicalIndex(indices[k]));
            }
            deleteMeshPairs(outputs);
            if (count == 0) {
                MDGModifier& lines = steps.dg();
                lines.commandToExecute("setAttr " + melName(node) + ".SubMeshFlag 0");
                lines.doIt();
            }
        }
    }
}

void ZqDamageHook::adjustPrimaryMeshes(int value)
{
    for (const MObject& node : selectedEmitters("-adjustprimary")) {
        const MObject group = groupTransformOf(node);
        if (group.isNull()) continue;
        const MPlug out = primaryMeshPlug(node, "OutMesh"), ref = primaryMeshPlug(node, "RefMesh");
        const bool connected = out.isConnected();
        if (value == 1 && !connected) createMeshPairs(node, group, {{out, ref}}, false);
        else if (value != 1 && (connected || value != 0)) deleteMeshPairs({out, ref});
    }
}
