#pragma once
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

class MPlug;
class MDataBlock;

namespace kx::dg {
class Node;
class Graph;
}

// Base of every node class, plug-in and host alike. A node type is a subclass with static
// attributes created in its initializer and a compute that fills outputs from inputs.
class OPENMAYA_EXPORT MPxNode {
public:
    enum Type {
        kDependNode = 0,
        kLocatorNode = 1,
        kDeformerNode = 2,
        kManipContainer = 3,
        kSurfaceShape = 4,
        kFieldNode = 5,
        kEmitterNode = 6,
        kSpringNode = 7,
        kIkSolverNode = 8,
        kHardwareShader = 9,
        kHwShaderNode = 10,
        kTransformNode = 11,
        kObjectSet = 12,
        kFluidEmitterNode = 13,
        kImagePlaneNode = 14,
        kParticleAttributeMapperNode = 15,
        kCameraSetNode = 16,
        kConstraintNode = 17,
        kManipulatorNode = 18,
        kLast
    };

    MPxNode();
    virtual ~MPxNode();

    // Computes the plug (and may compute others, marking them clean). A node that does not
    // compute this plug returns MS::kUnknownParameter.
    virtual MStatus compute(const MPlug& plug, MDataBlock& dataBlock);
    virtual void postConstructor();
    virtual Type type() const;

    MObject thisMObject() const;
    MTypeId typeId() const;
    MString typeName() const;
    MString name() const;

    // Static attribute set-up, valid inside a node type's initializer.
    static MStatus addAttribute(const MObject& attribute);
    static MStatus attributeAffects(const MObject& whenChanges, const MObject& isAffected);
    static MStatus inheritAttributesFrom(const MString& parentClassName);

    static MObject message;   // "message": connects nodes without carrying data
    static MObject state;     // "nodeState": 0 normal, 1 has no effect, 2 blocking

    // Host side.
    static MStatus initializeBaseAttributes();
    kx::dg::Node* hostNode() const { return node_; }

private:
    friend class kx::dg::Graph;
    kx::dg::Node* node_ = nullptr;
};
