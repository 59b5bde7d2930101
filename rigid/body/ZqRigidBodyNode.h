#pragma once
// The "ZqRigidBody" node: one piece of geometry (meshes or NURBS surfaces under one transform) and
// its physical settings, published each evaluation as a fresh rigid-body record for the solver.
// Geometry and the settings that shape the body are read at a reset; the world matrix, the motion
// the body inherits from its animated transform and every other setting follow each evaluation.
#include "foundation/InputCheck.h"
#include "foundation/RandomStream.h"
#include "foundation/ZqRigidBodyData.h"

#include <maya/MFloatVector.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MPxNode.h>
#include <maya/MStatus.h>
#include <maya/MTime.h>
#include <maya/MTypeId.h>
#include <maya/MVector.h>

#include <cstdint>

class MDagPath;
class MDataBlock;
class MFnMesh;
class MPlug;

class ZqRigidBodyNode : public MPxNode
{
public:
    static const MTypeId id;
    static const char* const typeName;

    ZqRigidBodyNode();
    ~ZqRigidBodyNode() override;

    static void* creator();
    static MStatus initialize();

    MStatus compute(const MPlug& plug, MDataBlock& block) override;

    // Control.
    static MObject RigidBodyID;
    static MObject Time;
    static MObject ActiveFlag;
    static MObject BlockFlag;
    static MObject ResetFlag;
    static MObject EnableFlag;
    // Geometry.
    static MObject GeometryMatrix;
    static MObject GeometryShapeRotPivot;
    static MObject GeometryShapeMsg;
    static MObject GeometryShapeMatrix;
    static MObject GeometryShape;
    // Material and dynamics.
    static MObject Density;
    static MObject Bounciness;
    static MObject DynamicFriction;
    static MObject StaticFriction;
    static MObject LinearDamping;
    static MObject AngularDamping;
    static MObject SolverIterationCount;
    static MObject MaxAngularVelocity;
    static MObject MaxLinearVelocity;
    static MObject SmoothMeshCollisionFlag;
    static MObject CollisionFlag;
    static MObject ResponseFlag;
    // Centre of mass.
    static MObject CMassFlag;
    static MObject CMassLocalPosX, CMassLocalPosY, CMassLocalPosZ, CMassLocalPos;
    static MObject CMassLocalRotX, CMassLocalRotY, CMassLocalRotZ, CMassLocalRot;
    // Collision shape.
    static MObject StandInOption;
    static MObject StandInTranslateX, StandInTranslateY, StandInTranslateZ, StandInTranslate;
    static MObject StandInRotateX, StandInRotateY, StandInRotateZ, StandInRotate;
    static MObject StandInBoxDimX, StandInBoxDimY, StandInBoxDimZ;
    static MObject StandInSphereRadius;
    static MObject StandInCapsuleRadius;
    static MObject StandInCapsuleHeight;
    static MObject HeightFieldAxis;
    static MObject HeightFieldExtent;
    static MObject HeightFieldRandom;
    // Forces and torques.
    static MObject ForceMode, ForceOption;
    static MObject ForceX, ForceY, ForceZ, Force;
    static MObject ForcePosX, ForcePosY, ForcePosZ, ForcePos;
    static MObject TorqueMode, TorqueOption;
    static MObject TorqueX, TorqueY, TorqueZ, Torque;
    static MObject SnapForceMode, SnapForceOption;
    static MObject SnapForceX, SnapForceY, SnapForceZ, SnapForce;
    static MObject SnapForcePosX, SnapForcePosY, SnapForcePosZ, SnapForcePos;
    static MObject SnapTorqueMode, SnapTorqueOption;
    static MObject SnapTorqueX, SnapTorqueY, SnapTorqueZ, SnapTorque;
    // Snap and release.
    static MObject SnapOption;
    static MObject SnapTime;
    static MObject TensileOption;
    static MObject TrajectoryOption;
    static MObject InheritedRotation;
    static MObject RandomRotation;
    static MObject RandomTrajectory;
    static MObject RandomVelocity;
    static MObject Tensile;
    static MObject SnapDamping;
    static MObject SolverOption;
    static MObject InheritLocalMotion;
    static MObject RBSolverDelay;
    // Output.
    static MObject RigidBodyInfo;
    // Bullet-engine choices.
    static MObject BtSnapForceMode, BtSnapForceOption, BtSnapTorqueMode;
    static MObject BtForceMode, BtForceOption, BtTorqueMode;

    // The collision shapes the stand-in option names.
    enum StandIn : std::int16_t { kHeightField = 1, kBox = 2, kSphere = 3, kCapsule = 4, kHull = 7, kTerrain = 8 };

    // The working record, as the last evaluation published it.
    const ZqRigidBodyData& body() const { return data; }
    std::int32_t nodeNumber() const { return number; }

private:
    bool blockOutput(MDataBlock& block);
    MStatus reset(MDataBlock& block);
    MStatus readGeometry();
    MStatus readMesh(MFnMesh& mesh, const MDagPath& shapePath, ZqHullActorModel& model, unsigned shapeCount);
    MStatus readSurface(const MDagPath& shapePath, ZqHullActorModel& model, unsigned shapeCount);
    void buildPieceMeshes();
    void checkStandIn(unsigned shapesRead);
    MStatus updateData(MDataBlock& block);
    void copySettings(MDataBlock& block);
    // The geometry's matrix, when every element is a float; else the last such one (identity
    // before any), with one message until a usable one comes again.
    MMatrix readGeometryMatrix(MDataBlock& block);
    // A three-component float attribute, each component through the check.
    MFloatVector checkedFloats(MDataBlock& block, const MObject& x, const MObject& y, const MObject& z);

    std::int32_t number;
    bool pivotUnconnected = true;
    MStatus status;
    bool resetPending = true;
    MTime time;
    double framesPerSecond = 24.0;
    MFnDependencyNode nodeFn;
    ZqRigidBodyData data;
    MObject output;
    MObject tessellation;
    MVector pivot;
    float jitter = 0.0f;
    MMatrix previousGeometryMatrix;
    MMatrix referenceInverse;
    RandomStream random;
    bool readFailed = false;
    // Every number the node reads goes through it.
    InputCheck check;
    MMatrix goodGeometryMatrix;
    bool geometryMatrixRefused = false;
};
