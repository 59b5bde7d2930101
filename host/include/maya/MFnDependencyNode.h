#pragma once
#include <maya/MFnBase.h>
#include <maya/MPlug.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

class MPlugArray;
class MPxNode;

// Function set on a dependency node: name, type, attributes and plugs.
class OPENMAYA_EXPORT MFnDependencyNode : public MFnBase {
public:
    enum MAttrClass { kLocalDynamicAttr = 1, kNormalAttr, kExtensionAttr, kInvalidAttr };

    MFnDependencyNode() = default;
    MFnDependencyNode(const MObject& node, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kDependencyNode; }

    // Creates a node (part of the scene at once) and attaches the set to it.
    MObject create(const MTypeId& typeId, MStatus* status = nullptr);
    MObject create(const MTypeId& typeId, const MString& name, MStatus* status = nullptr);
    MObject create(const MString& typeName, MStatus* status = nullptr);
    MObject create(const MString& typeName, const MString& name, MStatus* status = nullptr);

    MString name(MStatus* status = nullptr) const;
    // Renames the node; a trailing "#" takes the lowest free number, an invalid name is
    // refused. Returns the node's name afterwards.
    MString setName(const MString& name, bool createNamespace = false, MStatus* status = nullptr);
    MTypeId typeId(MStatus* status = nullptr) const;
    MString typeName(MStatus* status = nullptr) const;
    MPxNode* userNode(MStatus* status = nullptr) const;

    // By long or short name ("attr", "attr[2].child" also work).
    MPlug findPlug(const MString& attributeName, MStatus* status = nullptr) const;
    MPlug findPlug(const MString& attributeName, bool wantNetworkedPlug, MStatus* status = nullptr) const;
    MPlug findPlug(const MObject& attribute, MStatus* status = nullptr) const;
    MPlug findPlug(const MObject& attribute, bool wantNetworkedPlug, MStatus* status = nullptr) const;

    unsigned int attributeCount(MStatus* status = nullptr) const;
    MObject attribute(unsigned int index, MStatus* status = nullptr) const;
    MObject attribute(const MString& name, MStatus* status = nullptr) const;
    bool hasAttribute(const MString& name, MStatus* status = nullptr) const;
    MStatus addAttribute(const MObject& attribute, MAttrClass type = kLocalDynamicAttr);
    MStatus removeAttribute(const MObject& attribute, MAttrClass type = kLocalDynamicAttr);

    // Every plug of the node with a connection, in connection order.
    MStatus getConnections(MPlugArray& plugs) const;

protected:
    bool accepts(const MObject& object) const override;
};
