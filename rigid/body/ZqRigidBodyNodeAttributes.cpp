// The attribute table of the "ZqRigidBody" node.
#include "rigid/body/ZqRigidBodyNode.h"

#include "foundation/AttributeError.h"

#include <maya/MAngle.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnMatrixAttribute.h>
#include <maya/MFnMessageAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

using Node = ZqRigidBodyNode;

MObject Node::RigidBodyID, Node::Time, Node::ActiveFlag, Node::BlockFlag, Node::ResetFlag, Node::EnableFlag;
MObject Node::GeometryMatrix, Node::GeometryShapeRotPivot, Node::GeometryShapeMsg, Node::GeometryShapeMatrix,
    Node::GeometryShape;
MObject Node::Density, Node::Bounciness, Node::DynamicFriction, Node::StaticFriction, Node::LinearDamping,
    Node::AngularDamping, Node::SolverIterationCount, Node::MaxAngularVelocity, Node::MaxLinearVelocity,
    Node::SmoothMeshCollisionFlag, Node::CollisionFlag, Node::ResponseFlag;
MObject Node::CMassFlag, Node::CMassLocalPosX, Node::CMassLocalPosY, Node::CMassLocalPosZ, Node::CMassLocalPos,
    Node::CMassLocalRotX, Node::CMassLocalRotY, Node::CMassLocalRotZ, Node::CMassLocalRot;
MObject Node::StandInOption, Node::StandInTranslateX, Node::StandInTranslateY, Node::StandInTranslateZ,
    Node::StandInTranslate, Node::StandInRotateX, Node::StandInRotateY, Node::StandInRotateZ, Node::StandInRotate,
    Node::StandInBoxDimX, Node::StandInBoxDimY, Node::StandInBoxDimZ, Node::StandInSphereRadius,
    Node::StandInCapsuleRadius, Node::StandInCapsuleHeight, Node::HeightFieldAxis, Node::HeightFieldExtent,
    Node::HeightFieldRandom;
MObject Node::ForceMode, Node::ForceOption, Node::ForceX, Node::ForceY, Node::ForceZ, Node::Force, Node::ForcePosX,
    Node::ForcePosY, Node::ForcePosZ, Node::ForcePos, Node::TorqueMode, Node::TorqueOption, Node::TorqueX,
    Node::TorqueY, Node::TorqueZ, Node::Torque, Node::SnapForceMode, Node::SnapForceOption, Node::SnapForceX,
    Node::SnapForceY, Node::SnapForceZ, Node::SnapForce, Node::SnapForcePosX, Node::SnapForcePosY,
    Node::SnapForcePosZ, Node::SnapForcePos, Node::SnapTorqueMode, Node::SnapTorqueOption, Node::SnapTorqueX,
    Node::SnapTorqueY, Node::SnapTorqueZ, Node::SnapTorque;
MObject Node::SnapOption, Node::SnapTime, Node::TensileOption, Node::TrajectoryOption, Node::InheritedRotation,
    Node::RandomRotation, Node::RandomTrajectory, Node::RandomVelocity, Node::Tensile, Node::SnapDamping,
    Node::SolverOption, Node::InheritLocalMotion, Node::RBSolverDelay;
MObject Node::RigidBodyInfo;
MObject Node::BtSnapForceMode, Node::BtSnapForceOption, Node::BtSnapTorqueMode, Node::BtForceMode,
    Node::BtForceOption, Node::BtTorqueMode;

namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

struct Limits
{
    double min = kNone;
    double max = kNone;
    double softMin = kNone;
    double softMax = kNone;
};

Limits soft(double lo, double hi) { return {kNone, kNone, lo, hi}; }
Limits hard(double lo, double hi) { return {lo, hi, kNone, kNone}; }
Limits minSoftMax(double lo, double hi) { return {lo, kNone, kNone, hi}; }

using Fields = std::initializer_list<std::pair<const char*, short>>;

const Fields kForceModes = {{"FORCE", 0}, {"IMPULSE", 1}, {"VELOCITY CHANGE", 2}, {"SMOOTH IMPULSE", 3},
                            {"SMOOTH VELOCITY CHANGE", 4}};
const Fields kForceOptions = {{"None", 0},
                              {"Local Force", 1},
                              {"Local Force, Local Position", 2},
                              {"Local Force, Global Position", 3},
                              {"Global Force", 4},
                              {"Global Force, Local Position", 5},
                              {"Global Force, Global Position", 6}};
const Fields kTorqueOptions = {{"None", 0}, {"Local Torque", 1}, {"Global Torque", 2}};
const Fields kBtModes = {{"FORCE", 0}, {"IMPULSE", 1}};
const Fields kBtForceOptions = {{"None", 0}, {"Global Force", 4}, {"Global Force, Local Position", 5}};

// Creates attributes one after the other and stops at the first the host refuses: `ok` turns
// false and every later call does nothing, so initialize can return the failed status.
class Maker
{
public:
    MStatus st;
    bool ok = true;

    MObject number(const char* longName, const char* shortName, MFnNumericData::Type type, double value,
                   const Limits& limits = Limits(), bool keyable = false, const char* label = nullptr)
    {
        if (!ok)
            return MObject();
        MFnNumericAttribute fn;
        MObject a = fn.create(longName, shortName, type, value, &st);
        if (!check(label ? label : longName))
            return a;
        applyLimits(fn, limits);
        if (keyable)
            fn.setKeyable(true);
        return a;
    }

    MObject angle(const char* longName, const char* shortName)
    {
        if (!ok)
            return MObject();
        MFnUnitAttribute fn;
        MObject a = fn.create(longName, shortName, MFnUnitAttribute::kAngle, 0.0, &st);
        if (!check(longName))
            return a;
        // Soft limits of angles are plain numbers.
        fn.setSoftMin(-180.0);
        fn.setSoftMax(180.0);
        return a;
    }

    MObject compound(const char* longName, const char* shortName, const MObject& x, const MObject& y,
                     const MObject& z, const char* label = nullptr)
    {
        if (!ok)
            return MObject();
        MFnNumericAttribute fn;
        MObject a = fn.create(longName, shortName, x, y, z, &st);
        check(label ? label : longName);
        return a;
    }

    // Three children named after the parent with X, Y and Z, then the parent.
    MObject vector(const char* longName, const char* shortName, const char* const shortNames[3],
                   MFnNumericData::Type type, const Limits& limits, MObject children[3], const char* label = nullptr)
    {
        const char* axes[3] = {"X", "Y", "Z"};
        for (int i = 0; i < 3; ++i) {
            const MString child = MString(longName) + axes[i];
            children[i] = number(child.asChar(), shortNames[i], type, 0.0, limits);
        }
        return compound(longName, shortName, children[0], children[1], children[2], label);
    }

    MObject angles(const char* longName, const char* shortName, const char* const shortNames[3], MObject children[3])
    {
        const char* axes[3] = {"X", "Y", "Z"};
        for (int i = 0; i < 3; ++i) {
            const MString child = MString(longName) + axes[i];
            children[i] = angle(child.asChar(), shortNames[i]);
        }
        return compound(longName, shortName, children[0], children[1], children[2]);
    }

    MObject enumeration(const char* longName, const char* shortName, short value, const Fields& fields)
    {
        if (!ok)
            return MObject();
        MFnEnumAttribute fn;
        MObject a = fn.create(longName, shortName, value, &st);
        if (!check(longName))
            return a;
        for (const auto& field : fields)
            fn.addField(field.first, field.second);
        return a;
    }

    MObject matrix(const char* longName, const char* shortName)
    {
        if (!ok)
            return MObject();
        MFnMatrixAttribute fn;
        MObject a = fn.create(longName, shortName, MFnMatrixAttribute::kDouble, &st);
        if (check(longName)) {
            fn.setStorable(false);
            fn.setReadable(false);
        }
        return a;
    }

    MObject time(const char* longName, const char* shortName, const char* label)
    {
        if (!ok)
            return MObject();
        MFnUnitAttribute fn;
        MObject a = fn.create(longName, shortName, MFnUnitAttribute::kTime, 0.0, &st);
        check(label);
        return a;
    }

    bool check(const char* label)
    {
        ok = !failed(st, attributeError("ZqRigidBodyNode", label));
        return ok;
    }

private:
    static void applyLimits(MFnNumericAttribute& fn, const Limits& limits)
    {
        if (!std::isnan(limits.min))
            fn.setMin(limits.min);
        if (!std::isnan(limits.max))
            fn.setMax(limits.max);
        if (!std::isnan(limits.softMin))
            fn.setSoftMin(limits.softMin);
        if (!std::isnan(limits.softMax))
            fn.setSoftMax(limits.softMax);
    }
};

constexpr auto kBool = MFnNumericData::kBoolean;
constexpr auto kInt = MFnNumericData::kInt;
constexpr auto kFloat = MFnNumericData::kFloat;
constexpr auto kDouble = MFnNumericData::kDouble;

bool createControlAndGeometry(Maker& m)
{
    Node::RigidBodyID = m.number("RigidBodyID", "rbid", kInt, 0);
    Node::Time = m.time("Time", "tim", "inputTime");
    Node::ActiveFlag = m.number("ActiveFlag", "act", kBool, 1);
    if (m.ok)
        MFnNumericAttribute(Node::ActiveFlag).setHidden(true);
    Node::BlockFlag = m.number("BlockFlag", "bf", kBool, 0);
    Node::ResetFlag = m.number("ResetFlag", "rf", kBool, 1);
    Node::EnableFlag = m.number("EnableFlag", "ef", kBool, 1, Limits(), true);

    Node::GeometryMatrix = m.matrix("GeometryMatrix", "gmat");
    if (!m.ok)
        return false;
    {
        MFnNumericAttribute fn;
        Node::GeometryShapeRotPivot = fn.create("GeometryShapeRotPivot", "gmrp", MFnNumericData::k3Double, 0.0, &m.st);
        if (!m.check("GeometryRotPivot"))
            return false;
        fn.setStorable(false);
    }
    {
        MFnMessageAttribute fn;
        Node::GeometryShapeMsg = fn.create("GeometryShapeMsg", "gmsg", &m.st);
        if (!m.check("GeometryShapeMsg"))
            return false;
        fn.setStorable(false);
        fn.setReadable(false);
    }
    Node::GeometryShapeMatrix = m.matrix("GeometryShapeMatrix", "gmsm");
    if (!m.ok)
        return false;
    MFnCompoundAttribute fn;
    Node::GeometryShape = fn.create("GeometryShape", "geo", &m.st);
    if (!m.check("GeometryShape"))
        return false;
    fn.addChild(Node::GeometryShapeMsg);
    fn.addChild(Node::GeometryShapeMatrix);
    fn.setStorable(false);
    fn.setReadable(false);
    fn.setArray(true);
    return true;
}

void createMaterial(Maker& m)
{
    Node::Density = m.number("Density", "den", kFloat, 10, minSoftMax(0.0001, 100), true);
    Node::Bounciness = m.number("Bounciness", "bnc", kFloat, 0.5, hard(0, 1), true);
    Node::DynamicFriction = m.number("DynamicFriction", "dfrc", kFloat, 0.5, soft(0, 1), true);
    Node::StaticFriction = m.number("StaticFriction", "sfrc", kFloat, 0.5, soft(0, 1), true);
    Node::LinearDamping = m.number("LinearDamping", "ldmp", kFloat, 0, soft(0, 1), true);
    Node::AngularDamping = m.number("AngularDamping", "admp", kFloat, 0.05, soft(0, 1), true);
    Node::SolverIterationCount = m.number("SolverIterationCount", "sic", kInt, 4, minSoftMax(1, 100), true);
    Node::MaxAngularVelocity = m.number("MaxAngularVelocity", "mav", kFloat, 7, soft(0, 100), true);
    Node::MaxLinearVelocity = m.number("MaxLinearVelocity", "mlv", kFloat, -1, minSoftMax(-1, 1000), true);
    Node::SmoothMeshCollisionFlag = m.number("SmoothMeshCollisionFlag", "smcf", kBool, 0, Limits(), true);
    Node::CollisionFlag = m.number("CollisionFlag", "colf", kBool, 1);
    Node::ResponseFlag = m.number("ResponseFlag", "resf", kBool, 1);

    Node::CMassFlag = m.number("CMassFlag", "cmaf", kBool, 0);
    static const char* const cmp[3] = {"cmpx", "cmpy", "cmpz"};
    MObject pos[3];
    Node::CMassLocalPos = m.vector("CMassLocalPos", "cmt", cmp, kDouble, soft(-2, 2), pos, "CMass");
    Node::CMassLocalPosX = pos[0], Node::CMassLocalPosY = pos[1], Node::CMassLocalPosZ = pos[2];
    static const char* const cmr[3] = {"cmrx", "cmry", "cmrz"};
    MObject rot[3];
    Node::CMassLocalRot = m.angles("CMassLocalRot", "cmr", cmr, rot);
    Node::CMassLocalRotX = rot[0], Node::CMassLocalRotY = rot[1], Node::CMassLocalRotZ = rot[2];
}

void createStandIn(Maker& m)
{
    Node::StandInOption = m.enumeration("StandInOption", "siop", Node::kHull,
                                        {{"HeightField (PhysX Only)", 1}, {"Box", 2}, {"Sphere", 3}, {"Capsule", 4},
                                         {"Hull", 7}, {"Terrain (Bullet Only)", 8}});
    static const char* const sit[3] = {"sitx", "sity", "sitz"};
    MObject t[3];
    Node::StandInTranslate = m.vector("StandInTranslate", "sit", sit, kDouble, soft(-2, 2), t);
    Node::StandInTranslateX = t[0], Node::StandInTranslateY = t[1], Node::StandInTranslateZ = t[2];
    static const char* const sir[3] = {"sirx", "siry", "sirz"};
    MObject r[3];
    Node::StandInRotate = m.angles("StandInRotate", "sir", sir, r);
    Node::StandInRotateX = r[0], Node::StandInRotateY = r[1], Node::StandInRotateZ = r[2];
    Node::StandInBoxDimX = m.number("StandInBoxDimX", "sibx", kFloat, 1, minSoftMax(0, 10));
    Node::StandInBoxDimY = m.number("StandInBoxDimY", "siby", kFloat, 1, minSoftMax(0, 10));
    Node::StandInBoxDimZ = m.number("StandInBoxDimZ", "sibz", kFloat, 1, minSoftMax(0, 10));
    Node::StandInSphereRadius = m.number("StandInSphereRadius", "sisr", kFloat, 0.5, minSoftMax(0.0001, 2));
    Node::StandInCapsuleRadius = m.number("StandInCapsuleRadius", "sicr", kFloat, 0.5, minSoftMax(0.0001, 2));
    Node::StandInCapsuleHeight = m.number("StandInCapsuleHeight", "sich", kFloat, 2, minSoftMax(0.0001, 5));
    Node::HeightFieldAxis = m.enumeration("HeightFieldAxis", "hfax", 1, {{"X", 0}, {"Y", 1}, {"Z", 2}});
    Node::HeightFieldExtent = m.number("HeightFieldExtent", "hfex", kFloat, -1000, soft(-1000, 1000));
    Node::HeightFieldRandom = m.number("HeightFieldRandom", "hrnd", kFloat, 0.01, minSoftMax(0, 1));
}

void createForces(Maker& m)
{
    MObject c[3];
    static const char* const forS[3] = {"forx", "fory", "forz"};
    static const char* const fpoS[3] = {"fpox", "fpoy", "fpoz"};
    static const char* const torS[3] = {"torx", "tory", "torz"};
    static const char* const sfrS[3] = {"sfrx", "sfry", "sfrz"};
    static const char* const sfpS[3] = {"sfpx", "sfpy", "sfpz"};
    static const char* const strS[3] = {"strx", "stry", "strz"};

    Node::ForceMode = m.enumeration("ForceMode", "fmod", 0, kForceModes);
    Node::ForceOption = m.enumeration("ForceOption", "fop", 0, kForceOptions);
    Node::Force = m.vector("Force", "for", forS, kFloat, soft(0, 100), c);
    Node::ForceX = c[0], Node::ForceY = c[1], Node::ForceZ = c[2];
    Node::ForcePos = m.vector("ForcePos", "fpo", fpoS, kDouble, soft(-2, 2), c);
    Node::ForcePosX = c[0], Node::ForcePosY = c[1], Node::ForcePosZ = c[2];
    Node::TorqueMode = m.enumeration("TorqueMode", "tmod", 0, kForceModes);
    Node::TorqueOption = m.enumeration("TorqueOption", "top", 0, kTorqueOptions);
    Node::Torque = m.vector("Torque", "tor", torS, kFloat, soft(0, 100), c);
    Node::TorqueX = c[0], Node::TorqueY = c[1], Node::TorqueZ = c[2];
    Node::SnapForceMode = m.enumeration("SnapForceMode", "sfmd", 0, kForceModes);
    Node::SnapForceOption = m.enumeration("SnapForceOption", "sfop", 0, kForceOptions);
    Node::SnapForce = m.vector("SnapForce", "sfr", sfrS, kFloat, soft(0, 100), c);
    Node::SnapForceX = c[0], Node::SnapForceY = c[1], Node::SnapForceZ = c[2];
    Node::SnapForcePos = m.vector("SnapForcePos", "sfp", sfpS, kDouble, soft(-2, 2), c);
    Node::SnapForcePosX = c[0], Node::SnapForcePosY = c[1], Node::SnapForcePosZ = c[2];
    Node::SnapTorqueMode = m.enumeration("SnapTorqueMode", "stmd", 0, kForceModes);
    Node::SnapTorqueOption = m.enumeration("SnapTorqueOption", "stop", 0, kTorqueOptions);
    Node::SnapTorque = m.vector("SnapTorque", "tr", strS, kFloat, soft(0, 100), c);
    Node::SnapTorqueX = c[0], Node::SnapTorqueY = c[1], Node::SnapTorqueZ = c[2];
}

void createSnap(Maker& m)
{
    Node::SnapOption = m.enumeration("SnapOption", "so", 1,
                                     {{"Sticky", 0}, {"Offset Tensile", 1}, {"Time", 2}, {"Tangent Tensile", 3}});
    Node::SnapTime = m.number("SnapTime", "st", kDouble, 1, soft(0, 200), true);
    Node::TensileOption = m.enumeration("TensileOption", "dteo", 0, {{"Deform", 0}, {"Pressure", 1}});
    Node::TrajectoryOption =
        m.enumeration("TrajectoryOption", "dtjo", 0,
                      {{"Deform Delta", 0}, {"Deform Normal", 1}, {"Pressure Delta", 2}, {"Pressure Normal", 3}});
    Node::InheritedRotation = m.number("InheritedRotation", "inr", kDouble, 1, soft(0, 1), true);
    Node::RandomRotation = m.number("RandomRotation", "rrt", kDouble, 0, soft(0, 2), true);
    Node::RandomTrajectory = m.number("RandomTrajectory", "rtj", kDouble, 0, soft(0, 2), true);
    Node::RandomVelocity = m.number("RandomVelocity", "rvl", kDouble, 0, soft(0, 1), true);
    Node::Tensile = m.number("Tensile", "ten", kDouble, 1, soft(0, 10), true, "tensile");
    Node::SnapDamping = m.number("SnapDamping", "dmp", kDouble, 1, soft(0, 1), true);
    Node::SolverOption =
        m.enumeration("SolverOption", "sop", 0, {{"Particle Solver", 0}, {"Rigid Body Solver", 1}});
    Node::InheritLocalMotion = m.number("InheritLocalMotion", "ilm", kDouble, 1, soft(0, 1), true);
    Node::RBSolverDelay = m.number("RBSolverDelay", "rbdy", kInt, 2, minSoftMax(0, 10));
}

void createOutputAndBullet(Maker& m)
{
    if (m.ok) {
        MFnTypedAttribute fn;
        Node::RigidBodyInfo = fn.create("RigidBodyInfo", "rbi", ZqRigidBodyData::id, MObject::kNullObj, &m.st);
        if (m.check("RigidBodyInfo")) {
            fn.setStorable(false);
            fn.setWritable(false);
        }
    }
    Node::BtSnapForceMode = m.enumeration("BtSnapForceMode", "bsfm", 0, kBtModes);
    Node::BtSnapForceOption = m.enumeration("BtSnapForceOption", "bsfo", 0, kBtForceOptions);
    Node::BtSnapTorqueMode = m.enumeration("BtSnapTorqueMode", "bstm", 0, kBtModes);
    Node::BtForceMode = m.enumeration("BtForceMode", "bfm", 0, kBtModes);
    Node::BtForceOption = m.enumeration("BtForceOption", "bfo", 0, kBtForceOptions);
    Node::BtTorqueMode = m.enumeration("BtTorqueMode", "btm", 0, kBtModes);
}

} // namespace

MStatus ZqRigidBodyNode::initialize()
{
    Maker m;
    if (!createControlAndGeometry(m))
        return m.st;
    createMaterial(m);
    createStandIn(m);
    createForces(m);
    createSnap(m);
    createOutputAndBullet(m);
    if (!m.ok)
        return m.st;

    struct Added
    {
        const MObject* attribute;
        const char* tag;
    };
    const Added added[] = {
        {&RigidBodyID, "addAttribute0"},
        {&Time, "addAttribute1"},
        {&ActiveFlag, "addAttribute1a"},
        {&BlockFlag, "addAttribute2"},
        {&ResetFlag, "addAttribute2a"},
        {&EnableFlag, "addAttribute2b"},
        {&RigidBodyInfo, "addAttribute3"},
        {&GeometryMatrix, "addAttribute4"},
        {&GeometryShapeRotPivot, "addAttribute4"},
        {&GeometryShape, "addAttribute5"},
        {&Bounciness, "addAttribute6"},
        {&Density, "addAttribute6a"},
        {&StaticFriction, "addAttribute7"},
        {&DynamicFriction, "addAttribute8"},
        {&LinearDamping, "addAttribute9a"},
        {&AngularDamping, "addAttribute9b"},
        {&SolverIterationCount, "addAttribute9c"},
        {&SmoothMeshCollisionFlag, "addAttribute9d"},
        {&CollisionFlag, "addAttribute9e"},
        {&ResponseFlag, "addAttribute9f"},
        {&MaxAngularVelocity, "addAttribute9h"},
        {&MaxLinearVelocity, "addAttribute9i"},
        {&CMassFlag, "addAttributeC1"},
        {&CMassLocalPos, "addAttributeC2"},
        {&CMassLocalRot, "addAttributeC3"},
        {&StandInOption, "addAttributeS1"},
        {&StandInTranslate, "addAttributeS2"},
        {&StandInRotate, "addAttributeS3"},
        {&StandInBoxDimX, "addAttributeS5"},
        {&StandInBoxDimY, "addAttributeS6"},
        {&StandInBoxDimZ, "addAttributeS7"},
        {&StandInSphereRadius, "addAttributeS8"},
        {&StandInCapsuleRadius, "addAttributeS10"},
        {&StandInCapsuleHeight, "addAttributeS11"},
        {&HeightFieldAxis, "addAttributeH1"},
        {&HeightFieldExtent, "addAttributeH2"},
        {&HeightFieldRandom, "addAttributeH3"},
        {&ForceMode, "addAttributeI1"},
        {&ForceOption, "addAttributeI2"},
        {&Force, "addAttributeI3"},
        {&ForcePos, "addAttributeI5"},
        {&TorqueMode, "addAttributeI6"},
        {&TorqueOption, "addAttributeI7"},
        {&Torque, "addAttributeI8"},
        {&SnapForceMode, "addAttributeII1"},
        {&SnapForceOption, "addAttributeII2"},
        {&SnapForce, "addAttributeII3"},
        {&SnapForcePos, "addAttributeII5"},
        {&SnapTorqueMode, "addAttributeII6"},
        {&SnapTorqueOption, "addAttributeII7"},
        {&SnapTorque, "addAttributeII8"},
        {&SnapOption, "addAttributeG1"},
        {&SnapTime, "addAttributeG2"},
        {&RandomRotation, "addAttributeG3"},
        {&RandomTrajectory, "addAttributeG4"},
        {&RandomVelocity, "addAttributeG5"},
        {&InheritedRotation, "addAttributeG6"},
        {&SolverOption, "addAttributeG7"},
        {&Tensile, "addAttributeG8"},
        {&SnapDamping, "addAttributeG9"},
        {&TensileOption, "addAttributeG10"},
        {&TrajectoryOption, "addAttributeG11"},
        {&InheritLocalMotion, "addAttributeG12"},
        {&RBSolverDelay, "addAttributeG13"},
        {&BtSnapForceMode, "addAttributeB3"},
        {&BtSnapForceOption, "addAttributeB4"},
        {&BtSnapTorqueMode, "addAttributeB5"},
        {&BtForceMode, "addAttributeB6"},
        {&BtForceOption, "addAttributeB7"},
        {&BtTorqueMode, "addAttributeB8"},
    };
    MStatus st;
    for (const Added& a : added)
        if (failed(st = addAttribute(*a.attribute), a.tag))
            return st;

    // Only geometry, collision-shape settings and time dirty the output; every other setting
    // rides along with the next evaluation these cause.
    for (const MObject* input : {&GeometryMatrix, &GeometryShape, &GeometryShapeMatrix, &StandInOption,
                                 &StandInBoxDimX, &StandInBoxDimY, &StandInBoxDimZ, &StandInSphereRadius,
                                 &StandInCapsuleRadius, &StandInCapsuleHeight, &StandInTranslate, &StandInRotate,
                                 &HeightFieldRandom, &Time})
        attributeAffects(*input, RigidBodyInfo);
    return MS::kSuccess;
}
