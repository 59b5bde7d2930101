#include <maya/MDGModifier.h>

#include "dg/AddedElements.h"
#include "dg/Graph.h"
#include "dg/Messages.h"
#include "dg/ModifierOp.h"

#include <maya/MAngle.h>
#include <maya/MDistance.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MTime.h>

#include <functional>

using namespace kx::dg;

namespace {

Graph& graph()
{
    return Graph::instance();
}

class CreateOp : public ModifierOp {
public:
    explicit CreateOp(MObject n) : node(std::move(n)) {}
    MStatus apply() override
    {
        Node* n = nodeOf(node);
        MStatus st = n && !n->alive ? graph().restoreNode(node) : MStatus(MS::kSuccess);
        owner.reset();
        // Connections the node had that no operation of the modifier made (an animation
        // curve's time input, say) come back with it.
        if (st)
            for (const PlugPair& p : links)
                graph().restoreConnection(p.src, p.dst, true);
        links.clear();
        return st;
    }
    void revert() override
    {
        if (Node* n = nodeOf(node); n && n->alive) {
            owner = node.object(); // so that redo can bring it back
            links = graph().connections(node);
            graph().deleteNode(node, false);
        }
    }
    MObject node;
    std::shared_ptr<kx::Object> owner;
    std::vector<PlugPair> links;
};

class DeleteOp : public ModifierOp {
public:
    explicit DeleteOp(MObject n) : node(std::move(n)) {}
    MStatus apply() override
    {
        Node* n = nodeOf(node);
        if (!n || !n->alive)
            return MS::kInvalidParameter;
        links = graph().connections(node);
        owner = node.object(); // so that undo can bring it back
        MStatus st = graph().deleteNode(node);
        if (!st)
            owner.reset();
        return st;
    }
    void revert() override
    {
        MStatus st = graph().restoreNode(node);
        owner.reset();
        if (!st)
            return;
        for (const PlugPair& p : links)
            graph().restoreConnection(p.src, p.dst, true);
    }
    MObject node;
    std::shared_ptr<kx::Object> owner;
    std::vector<PlugPair> links;
};

class RenameOp : public ModifierOp {
public:
    RenameOp(MObject n, MString to) : node(std::move(n)), newName(std::move(to)) {}
    MStatus apply() override
    {
        Node* n = nodeOf(node);
        if (!n)
            return MS::kInvalidParameter;
        oldName = MString(n->name);
        return graph().renameNode(node, newName);
    }
    void revert() override { graph().renameNode(node, oldName); }
    MObject node;
    MString newName, oldName;
};

// Connects or disconnects; undoing a connection also gives the destination back the value
// it held before.
class ConnectOp : public ModifierOp {
public:
    ConnectOp(MPlug s, MPlug d, bool c) : src(std::move(s)), dst(std::move(d)), connecting(c) {}
    MStatus apply() override
    {
        if (!connecting)
            return graph().disconnect(src, dst);
        addedSrc = missingElement(src);
        addedDst = missingElement(dst);
        Cell* c = graph().findCell(dst);
        hadValue = c && !c->connected() && c->children.empty() && c->elements.empty();
        if (hadValue) {
            for (int i = 0; i < 3; ++i)
                old[i] = c->n[i];
            oldData = c->data;
        }
        return graph().connect(src, dst);
    }
    void revert() override
    {
        if (!connecting) {
            graph().restoreConnection(src, dst, true);
            return;
        }
        graph().disconnect(src, dst);
        Cell* c = hadValue ? graph().findCell(dst) : nullptr;
        if (c && !c->input) {
            for (int i = 0; i < 3; ++i)
                c->n[i] = old[i];
            c->data = oldData;
            graph().touch(c);
        }
        // Array elements the connection added go with it, as undo gives back what was there.
        dropAddedElement(addedDst);
        dropAddedElement(addedSrc);
    }
    MPlug src, dst;
    MPlug addedSrc, addedDst;
    bool connecting;
    bool hadValue = false;
    double old[3] = {0, 0, 0};
    MObject oldData;
};

class AddAttributeOp : public ModifierOp {
public:
    AddAttributeOp(MObject n, MObject a) : node(std::move(n)), attr(std::move(a)) {}
    MStatus apply() override { return MFnDependencyNode(node).addAttribute(attr); }
    void revert() override { graph().removeDynamicAttribute(node, attr); }
    MObject node, attr;
};

// Sets a plug and remembers what it held.
class ValueOp : public ModifierOp {
public:
    ValueOp(MPlug p, std::function<MStatus(MPlug&)> s) : plug(std::move(p)), set(std::move(s)) {}
    MStatus apply() override
    {
        Cell* c = graph().findCell(plug);
        hadCell = c != nullptr;
        if (c) {
            graph().pull(c);
            for (int i = 0; i < 3; ++i)
                old[i] = c->n[i];
            oldData = c->data;
        }
        return set(plug);
    }
    void revert() override
    {
        Cell* c = graph().cellOf(plug, true);
        if (!c)
            return;
        if (!hadCell) {
            c->node->resetToDefault(c);
        } else {
            for (int i = 0; i < 3; ++i)
                c->n[i] = old[i];
            c->data = oldData;
        }
        c->dirty = false;
        graph().touch(c);
    }
    MPlug plug;
    std::function<MStatus(MPlug&)> set;
    bool hadCell = false;
    double old[3] = {0, 0, 0};
    MObject oldData;
};

class CommandOp : public ModifierOp {
public:
    explicit CommandOp(MString c) : command(std::move(c)) {}
    MStatus apply() override
    {
        // A redo replays what the first run did, as the undo queue would.
        if (reverted && redo) {
            redo();
            reverted = false;
            return MS::kSuccess;
        }
        CommandRunner run = commandRunner();
        if (!run) {
            reportError(MString("cannot run \"") + command + "\": no MEL interpreter");
            return MS::kFailure;
        }
        undo = nullptr;
        redo = nullptr;
        return run(command, undo, redo);
    }
    void revert() override
    {
        if (undo)
            undo();
        reverted = true;
    }
    MString command;
    std::function<void()> undo, redo;
    bool reverted = false;
};

} // namespace

MDGModifier::MDGModifier() = default;
MDGModifier::~MDGModifier() = default;

void MDGModifier::queue(std::unique_ptr<ModifierOp> op, bool applied)
{
    op->applied = applied;
    ops_.push_back(std::move(op));
}

void MDGModifier::queueCreated(const MObject& node)
{
    if (!node.isNull())
        queue(std::make_unique<CreateOp>(node), true);
}

MObject MDGModifier::createNode(const MTypeId& typeId, MStatus* status)
{
    MObject node = graph().createNode(typeId.id(), MString(), status);
    queueCreated(node);
    return node;
}

MObject MDGModifier::createNode(const MString& typeName, MStatus* status)
{
    MObject node = graph().createNode(typeName, MString(), status);
    queueCreated(node);
    return node;
}

MStatus MDGModifier::deleteNode(const MObject& node)
{
    if (!nodeOf(node))
        return MS::kInvalidParameter;
    queue(std::make_unique<DeleteOp>(node));
    return MS::kSuccess;
}

MStatus MDGModifier::renameNode(const MObject& node, const MString& newName)
{
    if (!nodeOf(node))
        return MS::kInvalidParameter;
    queue(std::make_unique<RenameOp>(node, newName));
    return MS::kSuccess;
}

MStatus MDGModifier::connect(const MPlug& source, const MPlug& destination)
{
    if (source.isNull() || destination.isNull())
        return MS::kInvalidParameter;
    queue(std::make_unique<ConnectOp>(source, destination, true));
    return MS::kSuccess;
}

MStatus MDGModifier::connect(const MObject& sn, const MObject& sa, const MObject& dn, const MObject& da)
{
    return connect(MPlug(sn, sa), MPlug(dn, da));
}

MStatus MDGModifier::disconnect(const MPlug& source, const MPlug& destination)
{
    if (source.isNull() || destination.isNull())
        return MS::kInvalidParameter;
    queue(std::make_unique<ConnectOp>(source, destination, false));
    return MS::kSuccess;
}

MStatus MDGModifier::disconnect(const MObject& sn, const MObject& sa, const MObject& dn, const MObject& da)
{
    return disconnect(MPlug(sn, sa), MPlug(dn, da));
}

MStatus MDGModifier::addAttribute(const MObject& node, const MObject& attribute)
{
    if (!nodeOf(node) || !attributeOf(attribute))
        return MS::kInvalidParameter;
    queue(std::make_unique<AddAttributeOp>(node, attribute));
    return MS::kSuccess;
}

#define KX_NEW_VALUE(expr)                                                          \
    if (plug.isNull())                                                              \
        return MS::kInvalidParameter;                                               \
    queue(std::make_unique<ValueOp>(plug, [=](MPlug& p) { auto v = expr; return p.setValue(v); })); \
    return MS::kSuccess

MStatus MDGModifier::newPlugValue(const MPlug& plug, const MObject& value) { KX_NEW_VALUE(value); }
MStatus MDGModifier::newPlugValueBool(const MPlug& plug, bool value) { KX_NEW_VALUE(value); }
MStatus MDGModifier::newPlugValueChar(const MPlug& plug, char value) { KX_NEW_VALUE(value); }
MStatus MDGModifier::newPlugValueShort(const MPlug& plug, short value) { KX_NEW_VALUE(value); }
MStatus MDGModifier::newPlugValueInt(const MPlug& plug, int value) { KX_NEW_VALUE(value); }
MStatus MDGModifier::newPlugValueFloat(const MPlug& plug, float value) { KX_NEW_VALUE(value); }
MStatus MDGModifier::newPlugValueDouble(const MPlug& plug, double value) { KX_NEW_VALUE(value); }
MStatus MDGModifier::newPlugValueString(const MPlug& plug, const MString& value) { KX_NEW_VALUE(value); }
MStatus MDGModifier::newPlugValueMTime(const MPlug& plug, const MTime& value) { KX_NEW_VALUE(value); }
MStatus MDGModifier::newPlugValueMDistance(const MPlug& plug, const MDistance& value) { KX_NEW_VALUE(value); }
MStatus MDGModifier::newPlugValueMAngle(const MPlug& plug, const MAngle& value) { KX_NEW_VALUE(value); }

MStatus MDGModifier::commandToExecute(const MString& command)
{
    if (command.length() == 0)
        return MS::kInvalidParameter;
    queue(std::make_unique<CommandOp>(command));
    return MS::kSuccess;
}

MStatus MDGModifier::doIt()
{
    MStatus result;
    for (auto& op : ops_) {
        if (op->applied)
            continue;
        MStatus st = op->apply();
        op->applied = static_cast<bool>(st);
        if (!st)
            result = st; // keep going: later operations do not depend on this one
    }
    return result;
}

MStatus MDGModifier::undoIt()
{
    for (auto it = ops_.rbegin(); it != ops_.rend(); ++it) {
        if (!(*it)->applied)
            continue;
        (*it)->revert();
        (*it)->applied = false;
    }
    return MS::kSuccess;
}
