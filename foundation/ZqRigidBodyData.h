#pragma once

#include "foundation/ScenelessData.h"

#include "foundation/zq/ZqHullActorModel.h"

#include <maya/MFloatMatrix.h>
#include <maya/MFloatPoint.h>
#include <maya/MFloatVector.h>
#include <maya/MIntArray.h>
#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MPointArray.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>
#include <maya/MVector.h>

#include <cstdint>
#include <iosfwd>

// One rigid body for the rigid-body solver: its geometry and convex parts, material and solver
// settings, stand-in shape, forces, snap (glue release) settings and, on the way back, the
// simulated pose and motion. The ZqRigidBody node fills one from its attributes, the
// GlueSolver adds a glued piece's geometry and frames, and the solver writes the pose into its
// copy. Nothing goes into scene files.
class ZqRigidBodyData : public ScenelessData<ZqRigidBodyData>
{
public:
    static const MTypeId id;
    // The registered name; name() answers the class name instead.
    static const char* const typeName;

    ZqRigidBodyData() = default;
    // Value copies of the fields; the host's bookkeeping of the data object is not copied.
    ZqRigidBodyData(const ZqRigidBodyData& other);
    ZqRigidBodyData& operator=(const ZqRigidBodyData& other);

    // Every field by value, the hull models included.
    void copyFrom(const ZqRigidBodyData& other);

    // The settings and motion only: inherited motion, material and solver settings, the four
    // matrices, enabled, the force, torque and snap blocks, the snap, tensile and random
    // parameters, solverDelay, inheritLocalMotion, the output motion and the bt modes.
    // Identity, state, geometry, pose, glue motion, centre of mass, shape values, key points,
    // solverOption and the hull models with their count stay as they are: the hulls describe
    // this record's geometry, which is not copied either.
    void copyParameters(const ZqRigidBodyData& other);

    // Forgets the geometry: valid false, state 0, no points, no polygons, no hull models.
    // Everything else keeps its value.
    void reset();

    static void* creator();

    MString name() const override;

    MString geometryName;              // the geometry node the record was made from
    std::int32_t bodyId = 0;           // the ZqRigidBody node's number
    bool valid = false;                // the record describes a body / carries a pose
    std::int32_t state = 0;            // motion counter; the solver sets 3 once the body woke
    std::int32_t pointCount = 0;
    MPointArray points;
    std::int32_t polygonCount = 0;
    MIntArray polygonCounts;           // per polygon
    MIntArray polygonConnects;         // per polygon vertex, into points
    MVector outTranslation;            // solver output
    MVector outRotation;               // solver output, Euler radians
    MVector glueAngularVelocity;       // GlueSolver: a released piece's motion
    MVector glueVelocity;
    MVector inheritedAngularVelocity;
    MVector inheritedVelocity;

    float density = 10.0f;
    float dynamicFriction = 0.5f;
    float staticFriction = 0.5f;
    float bounciness = 0.5f;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    std::int32_t solverIterations = 4;
    bool smoothMeshCollision = false;
    bool collision = false;
    bool response = false;
    bool external = false;             // set by the solver: the body came from ExtRigidBodyInfo
    float maxAngularVelocity = 0.0f;
    float maxLinearVelocity = 0.0f;

    bool centreOfMassFlag = false;
    MFloatMatrix centreOfMassPose;
    MMatrix pivotMatrix;
    MMatrix glueFrame;
    MMatrix geometryMatrix;
    MMatrix standInMatrix;
    std::int32_t hullCount = 0;        // number of entries of hulls
    Zq::ZqArray<ZqHullActorModel, ZqHullActorModel> hulls;
    bool enabled = false;

    std::int16_t standInOption = 0;
    MFloatVector boxDimensions;
    float sphereRadius = 0.0f;
    float capsuleRadius = 0.0f;
    float capsuleHeight = 0.0f;
    std::int16_t heightFieldAxis = 0;
    float heightFieldExtent = 0.0f;

    std::int16_t forceMode = 0;
    std::int16_t forceOption = 0;
    MFloatVector force;
    MFloatPoint forcePosition;         // w 1
    std::int16_t torqueMode = 0;
    std::int16_t torqueOption = 0;
    MFloatVector torque;
    std::int16_t snapForceMode = 0;
    std::int16_t snapForceOption = 0;
    MFloatVector snapForce;
    MFloatPoint snapForcePosition;     // w 1
    std::int16_t snapTorqueMode = 0;
    std::int16_t snapTorqueOption = 0;
    MFloatVector snapTorque;

    MPoint centre;                     // GlueSolver: midpoint of the chord
    MPoint chordStart;                 // GlueSolver: the two vertices farthest apart
    MPoint chordEnd;

    std::int16_t snapOption = 0;
    double snapTime = 0.0;
    double snapDamping = 0.0;
    std::int16_t tensileOption = 0;
    std::int16_t trajectoryOption = 0;
    std::int16_t solverOption = 0;
    double tensile = 0.0;
    double randomRotation = 0.0;
    double randomTrajectory = 0.0;
    double randomVelocity = 0.0;
    double inheritedRotation = 0.0;
    std::int32_t solverDelay = 0;
    double inheritLocalMotion = 0.0;
    std::int16_t btSnapForceMode = 0;
    std::int16_t btSnapForceOption = 0;
    std::int16_t btSnapTorqueMode = 0;
    std::int16_t btForceMode = 0;
    std::int16_t btForceOption = 0;
    std::int16_t btTorqueMode = 0;

    MFloatVector outAngularVelocity;   // solver output
    MFloatVector outVelocity;
    MFloatVector outAngularMomentum;
    MFloatVector outMomentum;
};
