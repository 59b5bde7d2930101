/*
 * Implements copying, clearing, creation and naming for the rigid-body record. Copying has two
 * levels: copyParameters transfers settings and motion, and copyFrom calls it and then adds
 * identity, geometry, hulls, pose and shape values. Copy construction and assignment use the full
 * level. A new field therefore belongs in exactly one of the two lists, chosen by whether it
 * should travel without the geometry.
 */
#include "foundation/ZqRigidBodyData.h"

#include <new>

const MTypeId ZqRigidBodyData::id(0x10738D);
const char* const ZqRigidBodyData::typeName = "RigidBodyData";

// Leaves the target's geometry alone. For example, copying from a record with density 2 and 8
// points into one with 100 points gives density 2 and keeps the 100 points.
void ZqRigidBodyData::copyParameters(const ZqRigidBodyData& other)
{
    if (&other == this)
        return;
    inheritedAngularVelocity = other.inheritedAngularVelocity;
    inheritedVelocity = other.inheritedVelocity;

    density = other.density;
    dynamicFriction = other.dynamicFriction;
    staticFriction = other.staticFriction;
    bounciness = other.bounciness;
    linearDamping = other.linearDamping;
    angularDamping = other.angularDamping;
    solverIterations = other.solverIterations;
    smoothMeshCollision = other.smoothMeshCollision;
    collision = other.collision;
    response = other.response;
    external = other.external;
    maxAngularVelocity = other.maxAngularVelocity;
    maxLinearVelocity = other.maxLinearVelocity;

    pivotMatrix = other.pivotMatrix;
    glueFrame = other.glueFrame;
    geometryMatrix = other.geometryMatrix;
    standInMatrix = other.standInMatrix;
    enabled = other.enabled;

    forceMode = other.forceMode;
    forceOption = other.forceOption;
    force = other.force;
    forcePosition = other.forcePosition;
    torqueMode = other.torqueMode;
    torqueOption = other.torqueOption;
    torque = other.torque;
    snapForceMode = other.snapForceMode;
    snapForceOption = other.snapForceOption;
    snapForce = other.snapForce;
    snapForcePosition = other.snapForcePosition;
    snapTorqueMode = other.snapTorqueMode;
    snapTorqueOption = other.snapTorqueOption;
    snapTorque = other.snapTorque;

    snapOption = other.snapOption;
    snapTime = other.snapTime;
    snapDamping = other.snapDamping;
    tensileOption = other.tensileOption;
    trajectoryOption = other.trajectoryOption;
    tensile = other.tensile;
    randomRotation = other.randomRotation;
    randomTrajectory = other.randomTrajectory;
    randomVelocity = other.randomVelocity;
    inheritedRotation = other.inheritedRotation;
    solverDelay = other.solverDelay;
    inheritLocalMotion = other.inheritLocalMotion;

    outAngularVelocity = other.outAngularVelocity;
    outVelocity = other.outVelocity;
    outAngularMomentum = other.outAngularMomentum;
    outMomentum = other.outMomentum;

    btSnapForceMode = other.btSnapForceMode;
    btSnapForceOption = other.btSnapForceOption;
    btSnapTorqueMode = other.btSnapTorqueMode;
    btForceMode = other.btForceMode;
    btForceOption = other.btForceOption;
    btTorqueMode = other.btTorqueMode;
}

void ZqRigidBodyData::copyFrom(const ZqRigidBodyData& other)
{
    if (&other == this)
        return;
    // Settings and motion come from the shared list; the assignments below cover only what
    // copyParameters leaves out.
    copyParameters(other);

    geometryName = other.geometryName;
    bodyId = other.bodyId;
    valid = other.valid;
    state = other.state;
    // The counts are stored separately from the arrays they describe, so each count is copied
    // along with its array to keep the two in agreement.
    pointCount = other.pointCount;
    points = other.points;
    polygonCount = other.polygonCount;
    polygonCounts = other.polygonCounts;
    polygonConnects = other.polygonConnects;
    outTranslation = other.outTranslation;
    outRotation = other.outRotation;
    glueAngularVelocity = other.glueAngularVelocity;
    glueVelocity = other.glueVelocity;

    centreOfMassFlag = other.centreOfMassFlag;
    centreOfMassPose = other.centreOfMassPose;
    hullCount = other.hullCount;
    hulls = other.hulls;

    standInOption = other.standInOption;
    boxDimensions = other.boxDimensions;
    sphereRadius = other.sphereRadius;
    capsuleRadius = other.capsuleRadius;
    capsuleHeight = other.capsuleHeight;
    heightFieldAxis = other.heightFieldAxis;
    heightFieldExtent = other.heightFieldExtent;

    centre = other.centre;
    chordStart = other.chordStart;
    chordEnd = other.chordEnd;
    solverOption = other.solverOption;
}

// A record with 8 points, 6 polygons and 2 hulls ends with all three counts at 0 and the arrays
// empty, while bodyId, geometryName and density stay. Counts and arrays are cleared together so
// that no loop over a count can run past its array.
void ZqRigidBodyData::reset()
{
    valid = false;
    state = 0;
    pointCount = 0;
    points.clear();
    polygonCount = 0;
    polygonCounts.clear();
    polygonConnects.clear();
    hullCount = 0;
    hulls.clear();
}

// The base part is default-constructed through the delegated constructor, and copyFrom then fills
// in the fields of this class.
ZqRigidBodyData::ZqRigidBodyData(const ZqRigidBodyData& other) : ZqRigidBodyData()
{
    copyFrom(other);
}

ZqRigidBodyData& ZqRigidBodyData::operator=(const ZqRigidBodyData& other)
{
    copyFrom(other);
    return *this;
}

void* ZqRigidBodyData::creator()
{
    // Returns null when memory for the object cannot be allocated.
    return new (std::nothrow) ZqRigidBodyData();
}

MString ZqRigidBodyData::name() const
{
    return "ZqRigidBodyData";
}
