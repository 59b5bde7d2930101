#pragma once
#include <maya/MArrayDataHandle.h>
#include <maya/MDataHandle.h>

class MPlug;

namespace kx::dg {
class Node;
}

// A node's data during compute. inputValue pulls a connected input first; outputValue gives
// the storage to write.
class OPENMAYA_EXPORT MDataBlock {
public:
    MDataHandle inputValue(const MPlug& plug, MStatus* status = nullptr);
    MDataHandle inputValue(const MObject& attribute, MStatus* status = nullptr);
    MDataHandle outputValue(const MPlug& plug, MStatus* status = nullptr);
    MDataHandle outputValue(const MObject& attribute, MStatus* status = nullptr);
    MArrayDataHandle inputArrayValue(const MPlug& plug, MStatus* status = nullptr);
    MArrayDataHandle inputArrayValue(const MObject& attribute, MStatus* status = nullptr);
    MArrayDataHandle outputArrayValue(const MPlug& plug, MStatus* status = nullptr);
    MArrayDataHandle outputArrayValue(const MObject& attribute, MStatus* status = nullptr);
    MStatus setClean(const MPlug& plug);
    MStatus setClean(const MObject& attribute);
    bool isClean(const MPlug& plug, MStatus* status = nullptr);
    bool isClean(const MObject& attribute, MStatus* status = nullptr);

    // Host side.
    explicit MDataBlock(kx::dg::Node* node) : node_(node) {}
    kx::dg::Node* hostNode() const { return node_; }

private:
    kx::dg::Node* node_;
};
