#pragma once
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

#include <memory>
#include <vector>

class MTime;
class MDistance;
class MAngle;

namespace kx::dg {
class ModifierOp;
}

// Queues changes to the graph and runs them on doIt; undoIt takes back everything done, in
// reverse order. Nodes from createNode are in the scene at once (usable before doIt).
// A failing operation does not stop the ones after it.
class OPENMAYA_EXPORT MDGModifier {
public:
    MDGModifier();
    virtual ~MDGModifier();
    MDGModifier(const MDGModifier&) = delete;
    MDGModifier& operator=(const MDGModifier&) = delete;

    MObject createNode(const MTypeId& typeId, MStatus* status = nullptr);
    MObject createNode(const MString& typeName, MStatus* status = nullptr);
    MStatus deleteNode(const MObject& node);
    MStatus renameNode(const MObject& node, const MString& newName);
    MStatus connect(const MPlug& source, const MPlug& destination);
    MStatus connect(const MObject& sourceNode, const MObject& sourceAttr, const MObject& destNode,
                    const MObject& destAttr);
    MStatus disconnect(const MPlug& source, const MPlug& destination);
    MStatus disconnect(const MObject& sourceNode, const MObject& sourceAttr, const MObject& destNode,
                       const MObject& destAttr);
    MStatus addAttribute(const MObject& node, const MObject& attribute);
    MStatus newPlugValue(const MPlug& plug, const MObject& value);
    MStatus newPlugValueBool(const MPlug& plug, bool value);
    MStatus newPlugValueChar(const MPlug& plug, char value);
    MStatus newPlugValueShort(const MPlug& plug, short value);
    MStatus newPlugValueInt(const MPlug& plug, int value);
    MStatus newPlugValueFloat(const MPlug& plug, float value);
    MStatus newPlugValueDouble(const MPlug& plug, double value);
    MStatus newPlugValueString(const MPlug& plug, const MString& value);
    MStatus newPlugValueMTime(const MPlug& plug, const MTime& value);
    MStatus newPlugValueMDistance(const MPlug& plug, const MDistance& value);
    MStatus newPlugValueMAngle(const MPlug& plug, const MAngle& value);
    // MEL run at doIt (and taken back by undoIt when the command is undoable).
    MStatus commandToExecute(const MString& command);

    virtual MStatus doIt();
    virtual MStatus undoIt();

protected:
    // Queues an operation; applied means it already took effect (node creation).
    void queue(std::unique_ptr<kx::dg::ModifierOp> op, bool applied = false);
    // Records a node just made (already in the scene): undoIt removes it, doIt brings it back.
    void queueCreated(const MObject& node);

private:
    std::vector<std::unique_ptr<kx::dg::ModifierOp>> ops_;
};
