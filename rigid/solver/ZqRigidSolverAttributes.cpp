// The attribute table of the "ZqSolver" node.
#include "rigid/solver/ZqRigidSolver.h"

#include "BuildConfig.h"
#include "foundation/AttributeError.h"
#include "foundation/DebrisSolverData.h"
#include "foundation/ZqConstraintData.h"

#include <maya/MFnAttribute.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnData.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>

#include <cmath>
#include <limits>

// Builds the node's attribute set. The static handles start out null; initialize() fills them
// through small helpers that create a number, a switch, a typed array or a three-part vector, then
// adds them to the node type and declares which inputs make which outputs dirty. The order
// matters: children exist before their parent, an attribute is created before it is added, and
// both ends of a dependency are added before they are linked. A shared status runs through the
// helpers, and the first failure ends the registration.
MObject ZqRigidSolver::Time;
MObject ZqRigidSolver::BlockFlag;
MObject ZqRigidSolver::SolverOption;
MObject ZqRigidSolver::DebrisNodeInfo;
MObject ZqRigidSolver::DebrisEmitInfo;
MObject ZqRigidSolver::InDetailInfo;
MObject ZqRigidSolver::OutDetailInfo;
MObject ZqRigidSolver::ExtRigidBodyInfo;
MObject ZqRigidSolver::InTranslateX;
MObject ZqRigidSolver::InTranslateY;
MObject ZqRigidSolver::InTranslateZ;
MObject ZqRigidSolver::InTranslate;
MObject ZqRigidSolver::InRotateX;
MObject ZqRigidSolver::InRotateY;
MObject ZqRigidSolver::InRotateZ;
MObject ZqRigidSolver::InRotate;
MObject ZqRigidSolver::FieldOutputPositions;
MObject ZqRigidSolver::FieldOutputVelocities;
MObject ZqRigidSolver::FieldOutputMass;
MObject ZqRigidSolver::FieldDeltaTime;
MObject ZqRigidSolver::FieldOutputData;
MObject ZqRigidSolver::FieldInputData;
MObject ZqRigidSolver::FieldRigidBodyIDs;
MObject ZqRigidSolver::ConstraintInfo;
MObject ZqRigidSolver::MaxTimeStep;
MObject ZqRigidSolver::MaxSubSteps;
MObject ZqRigidSolver::GroundPlaneFlag;
MObject ZqRigidSolver::GravityFlag;
MObject ZqRigidSolver::Gravity;
MObject ZqRigidSolver::SolverScale;
MObject ZqRigidSolver::BounceThreshold;
MObject ZqRigidSolver::DefaultSkinWidth;
MObject ZqRigidSolver::ContinuousCDFlag;
MObject ZqRigidSolver::VisualizeFlag;
MObject ZqRigidSolver::VisualizeScale;
MObject ZqRigidSolver::SleepFlag;
MObject ZqRigidSolver::SleepLinearVel;
MObject ZqRigidSolver::SleepAngularVel;
MObject ZqRigidSolver::DynamicFrictionScaling;
MObject ZqRigidSolver::StaticFrictionScaling;
MObject ZqRigidSolver::Visualization[ZqRigidSolver::kVisualizationSwitches];
MObject ZqRigidSolver::CurrentSolverFlag;

namespace {

const char* const kClass = "ZqRigidSolver";
// Marks a limit that is not set. Zero could not do this job, since it is a real limit here, as in
// the maximum of BounceThreshold. NaN compares unequal even to itself, so test for it with
// std::isnan and not with ==.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// Filled by position in the order min, max, softMin, softMax, so the order of the fields must
// stay. {0.00001, kNone, kNone, 0.1} gives a hard minimum of 0.00001, no hard maximum and a slider
// that ends at 0.1.
struct Limits
{
    double min = kNone;
    double max = kNone;
    // Soft limits shape just the slider range in the interface; a value typed beyond them is still
    // accepted. Code that reads the attribute can rely on the hard limits alone.
    double softMin = kNone;
    double softMax = kNone;
};

// The default comes in as a double for boolean, int and float attributes alike, and Maya converts
// it to the given type. The tag is the name used in the error text and may differ from longName.
// The caller must test st: after a failure the returned handle has had no limits applied.
MObject number(const char* longName, const char* shortName, MFnNumericData::Type type, double value,
               const Limits& limits, const MString& tag, MStatus& st)
{
    MFnNumericAttribute fn;
    MObject attribute = fn.create(longName, shortName, type, value, &st);
    if (failed(st, attributeError(kClass, tag.asChar())))
        return attribute;
    if (!std::isnan(limits.min))
        fn.setMin(limits.min);
    if (!std::isnan(limits.max))
        fn.setMax(limits.max);
    if (!std::isnan(limits.softMin))
        fn.setSoftMin(limits.softMin);
    if (!std::isnan(limits.softMax))
        fn.setSoftMax(limits.softMax);
    return attribute;
}

// Passes an empty Limits, so all four limit tests in number() are skipped.
MObject boolean(const char* longName, const char* shortName, bool value, const MString& tag, MStatus& st)
{
    return number(longName, shortName, MFnNumericData::kBoolean, value ? 1.0 : 0.0, Limits(), tag, st);
}

// Connections in are not readable, connections out not writable; both are dropped from the
// array when their connection goes.
MObject typedArray(const char* longName, const char* shortName, const MTypeId& type, bool output, MStatus& st)
{
    MFnTypedAttribute fn;
    MObject attribute = fn.create(longName, shortName, type, MObject::kNullObj, &st);
    if (failed(st, attributeError(kClass, longName)))
        return attribute;
    fn.setArray(true);
    // The elements hold data objects handed over by connections, so nothing of them is written to
    // the scene file.
    fn.setStorable(false);
    if (output) {
        fn.setWritable(false);
        // Lets an evaluation add output elements through an array data builder. Maya refuses a
        // builder on an array that lacks this setting.
        fn.setUsesArrayDataBuilder(true);
    } else {
        fn.setReadable(false);
    }
    // Because elements vanish with their connection, the logical indices can have gaps: with 0, 1
    // and 2 connected, unplugging 1 leaves 0 and 2. Code that walks these arrays must go by
    // logical index and not count from zero to the size.
    fn.setDisconnectBehavior(MFnAttribute::kDelete);
    return attribute;
}

// Makes either a single value or an array. Unlike typedArray it leaves the attribute readable and
// writable and does not ask for elements to be deleted on disconnection, so an array made here can
// keep an element whose connection is gone.
MObject typedData(const char* longName, const char* shortName, MFnData::Type type, bool array, MStatus& st)
{
    MFnTypedAttribute fn;
    MObject attribute = fn.create(longName, shortName, type, MObject::kNullObj, &st);
    if (failed(st, attributeError(kClass, longName)))
        return attribute;
    fn.setStorable(false);
    if (array)
        fn.setArray(true);
    return attribute;
}

// The three children made by `child`, then their parent: an array that is not readable and
// drops elements whose connection goes.
template <typename MakeChild>
MObject vectorInput(const char* longName, const char* shortName, const char* const names[3][2], MObject* children,
                    MakeChild child, MStatus& st)
{
    // The children are made first because the parent is created from their handles. They are also
    // written to the caller's array, as the solver keeps a static handle per component.
    for (int i = 0; i < 3; ++i) {
        children[i] = child(names[i][0], names[i][1], st);
        // Gives back a null handle while st keeps the child's error, so the caller's test of st
        // catches it.
        if (failed(st, attributeError(kClass, names[i][0])))
            return MObject();
    }
    MFnNumericAttribute fn;
    // Three existing children make this a numeric triple whatever function set made them, which is
    // how the same code serves plain doubles and angles.
    MObject attribute = fn.create(longName, shortName, children[0], children[1], children[2], &st);
    if (failed(st, attributeError(kClass, longName)))
        return attribute;
    fn.setArray(true);
    fn.setReadable(false);
    fn.setDisconnectBehavior(MFnAttribute::kDelete);
    return attribute;
}

struct Switch
{
    const char* longName;
    const char* shortName;
};

// A row's position is its index in Visualization, so reordering rows changes which switch an index
// means. The table has to hold exactly kVisualizationSwitches rows: an extra one does not compile,
// while a missing one leaves null names that initialize() would pass on. Short names must also be
// unique on the node, inherited attributes included.
const Switch kSwitches[ZqRigidSolver::kVisualizationSwitches] = {
    {"VisWorldAxes", "vwa"},          {"VisBodyAxes", "vba"},          {"VisBodyMassAxes", "vbma"},
    {"VisBodyLinVelocity", "vblv"},   {"VisBodyAngVelocity", "vbav"},  {"VisBodyLinMomentum", "vblm"},
    {"VisBodyAngMomentum", "vbam"},   {"VisBodyLinAccel", "vbla"},     {"VisBodyAngAccel", "vbaa"},
    {"VisBodyLinForce", "vblf"},      {"VisBodyAngForce", "vbaf"},     {"VisBodyReduced", "vbr"},
    {"VisBodyJointGroups", "vbjg"},   {"VisBodyContactList", "vbcl"},  {"VisBodyJointList", "vbjl"},
    {"VisBodyDamping", "vbd"},        {"VisBodySleep", "vbs"},         {"VisJointLocalAxes", "vjla"},
    {"VisJointWorldAxes", "vjwa"},    {"VisJointLimits", "vjl"},       {"VisJointError", "vje"},
    {"VisJointForce", "vjf"},         {"VisJointReduced", "vjr"},      {"VisContactPoint", "vcp"},
    {"VisContactNormal", "vcn"},      {"VisContactError", "vce"},      {"VisContactForce", "vcf"},
    {"VisActorAxes", "vae"},          {"VisCollisionAABBs", "vcab"},   {"VisCollisionShapes", "vcs"},
    {"VisCollisionAxes", "vca"},      {"VisCollisionCompounds", "vcc"}, {"VisCollisionVNormals", "vcvn"},
    {"VisCollisionFNormals", "vcfn"}, {"VisCollisionSpheres", "vcsp"}, {"VisCollisionSAP", "vsap"},
    {"VisCollisionStatic", "vcst"},   {"VisCollisionDynamic", "vcd"},  {"VisCollisionFree", "vcfr"},
    {"VisCCTTriangles", "vcct"},      {"VisCCTContacts", "vccc"},      {"VisAdaptiveForce", "vaf"},
};

// Builds the name used in error texts, so "Gravity" is reported as "SxGravity". The attribute's
// own name is not changed.
MString sx(const char* longName)
{
    return MString("Sx") + longName;
}

} // namespace

// Maya calls this once, when the node type is registered. An error status returned from here makes
// that registration fail, so every step is checked before the next one builds on it.
MStatus ZqRigidSolver::initialize()
{
    MStatus st;
    {
        MFnUnitAttribute fn;
        // A time attribute, not a plain number, so the scene's time output connects without a unit
        // conversion in between and the value does not depend on the frame rate setting.
        Time = fn.create("Time", "tim", MFnUnitAttribute::kTime, 0.0, &st);
        if (failed(st, attributeError(kClass, "Time")))
            return st;
    }
    BlockFlag = boolean("BlockFlag", "bf", false, "BlockFlag", st);
    // The helper has already put the error through failed(), so here and after the other helper
    // calls the status is just handed on.
    if (!st)
        return st;
    {
        MFnEnumAttribute fn;
        SolverOption = fn.create("SolverOption", "s", 0, &st);
        if (failed(st, attributeError(kClass, "SolverOption")))
            return st;
        // The scene file stores the number and not the label, so the value of an existing engine
        // must not change.
        fn.addField("Bullet", 0);
#if KOLVEX_WITH_PHYSX
        // Offered just in builds that include PhysX; in other builds the menu lists Bullet alone.
        fn.addField("PhysX", 1);
#endif
        fn.setKeyable(false);
    }
    // The comma runs the assignment first and then tests st, so the condition is the status and
    // not the handle. The handle is assigned even when the creation failed.
    if ((DebrisNodeInfo = typedArray("DebrisNodeInfo", "dni", DebrisSolverData::id, false, st)), !st)
        return st;
    if ((DebrisEmitInfo = typedArray("DebrisEmitInfo", "dei", DebrisSolverData::id, true, st)), !st)
        return st;
    if ((InDetailInfo = typedArray("InDetailInfo", "idti", ZqRigidBodyData::id, false, st)), !st)
        return st;
    if ((OutDetailInfo = typedArray("OutDetailInfo", "odti", ZqRigidBodyData::id, true, st)), !st)
        return st;
    if ((ExtRigidBodyInfo = typedArray("ExtRigidBodyInfo", "erbi", ZqRigidBodyData::id, false, st)), !st)
        return st;

    static const char* const translateNames[3][2] = {{"InTranslateX", "itx"}, {"InTranslateY", "ity"},
                                                     {"InTranslateZ", "itz"}};
    // A local array receives the children because the static handles are separate objects; they
    // are copied over once st shows that all three children and the parent were made.
    MObject translateChildren[3];
    // "it" is every DAG node's inheritsTransform, so the array takes "itl".
    InTranslate = vectorInput("InTranslate", "itl", translateNames, translateChildren,
                              [](const char* l, const char* s, MStatus& status) {
                                  // Plain doubles carry no distance unit, so a connected value
                                  // arrives as the bare number.
                                  MFnNumericAttribute fn;
                                  return fn.create(l, s, MFnNumericData::kDouble, 0.0, &status);
                              },
                              st);
    if (!st)
        return st;
    InTranslateX = translateChildren[0];
    InTranslateY = translateChildren[1];
    InTranslateZ = translateChildren[2];
    static const char* const rotateNames[3][2] = {{"InRotateX", "irx"}, {"InRotateY", "iry"}, {"InRotateZ", "irz"}};
    MObject rotateChildren[3];
    InRotate = vectorInput("InRotate", "ir", rotateNames, rotateChildren,
                           [](const char* l, const char* s, MStatus& status) {
                               // Angle attributes hold radians internally, whatever angle unit the
                               // interface shows. Reading them as plain doubles in degrees would
                               // be wrong.
                               MFnUnitAttribute fn;
                               return fn.create(l, s, MFnUnitAttribute::kAngle, 0.0, &status);
                           },
                           st);
    if (!st)
        return st;
    InRotateX = rotateChildren[0];
    InRotateY = rotateChildren[1];
    InRotateZ = rotateChildren[2];

    if ((FieldOutputPositions = typedData("FieldOutputPositions", "fop", MFnData::kVectorArray, false, st)), !st)
        return st;
    if ((FieldOutputVelocities = typedData("FieldOutputVelocities", "fov", MFnData::kVectorArray, false, st)), !st)
        return st;
    if ((FieldOutputMass = typedData("FieldOutputMass", "fom", MFnData::kDoubleArray, false, st)), !st)
        return st;
    {
        MFnNumericAttribute fn;
        FieldDeltaTime = fn.create("FieldDeltaTime", "fdt", MFnNumericData::kDouble, 0.0, &st);
        if (failed(st, attributeError(kClass, "FieldDeltaTime")))
            return st;
        fn.setStorable(false);
    }
    {
        MFnCompoundAttribute fn;
        // One array element groups what goes out over one field link: positions, velocities,
        // masses and the time step. The four children must exist by now, and they reach the node
        // through this parent rather than by an addAttribute of their own.
        FieldOutputData = fn.create("FieldOutputData", "fo", &st);
        if (failed(st, attributeError(kClass, "FieldOutputData")))
            return st;
        fn.addChild(FieldOutputPositions);
        fn.addChild(FieldOutputVelocities);
        fn.addChild(FieldOutputMass);
        fn.addChild(FieldDeltaTime);
        fn.setStorable(false);
        fn.setArray(true);
    }
    if ((FieldInputData = typedData("FieldInputData", "fi", MFnData::kVectorArray, true, st)), !st)
        return st;
    if ((FieldRigidBodyIDs = typedData("FieldRigidBodyIDs", "frid", MFnData::kIntArray, true, st)), !st)
        return st;
    if ((ConstraintInfo = typedArray("ConstraintInfo", "ci", ZqConstraintData::id, false, st)), !st)
        return st;

    const MFnNumericData::Type kFloat = MFnNumericData::kFloat;
    // The positive minimum keeps the step from being zero or negative. There is no hard maximum,
    // so a value of 0.5 can be typed although the slider ends at 0.1.
    MaxTimeStep = number("MaxTimeStep", "mxts", kFloat, 1.0 / 60.0, {0.00001, kNone, kNone, 0.1},
                         sx("MaxTimeStep"), st);
    if (!st)
        return st;
    // At least one step is enforced. With both defaults, 8 steps of 1/60 s span about 0.133 s,
    // while a frame at 24 frames per second lasts about 0.042 s.
    MaxSubSteps = number("MaxSubSteps", "msss", MFnNumericData::kInt, 8, {1, kNone, kNone, 20}, sx("MaxSubSteps"), st);
    if (!st)
        return st;
    if ((GroundPlaneFlag = boolean("GroundPlaneFlag", "gpfg", false, sx("GroundPlaneFlag"), st)), !st)
        return st;
    if ((GravityFlag = boolean("GravityFlag", "gfg", false, sx("GravityFlag"), st)), !st)
        return st;
    {
        MFnNumericAttribute fn;
        Gravity = fn.create("Gravity", "gvty", MFnNumericData::k3Float, 0.0, &st);
        if (failed(st, attributeError(kClass, sx("Gravity").asChar())))
            return st;
        // create() takes one default for the whole triple, so the three separate values have to be
        // set afterwards. The pull is along negative Y, which is down in a Y-up scene; a Z-up
        // scene needs another value.
        fn.setDefault(0.0f, -9.8f, 0.0f);
    }
    // The minimum above zero means that dividing by the attribute's value cannot divide by zero.
    SolverScale = number("SolverScale", "scl", MFnNumericData::kDouble, 1.0, {0.00001, kNone, kNone, 2.0},
                         sx("SolverScale"), st);
    if (!st)
        return st;
    // Bounded the other way round from the other numbers: the value may not rise above 0, and the
    // slider runs down to -5.
    BounceThreshold = number("BounceThreshold", "bthr", kFloat, -2.0, {kNone, 0.0, -5.0, kNone}, "SxBounceTreshold", st);
    if (!st)
        return st;
    DefaultSkinWidth = number("DefaultSkinWidth", "dskw", kFloat, 0.025, {0.0, kNone, kNone, 0.5},
                              sx("DefaultSkinWidth"), st);
    if (!st)
        return st;
    if ((ContinuousCDFlag = boolean("ContinuousCDFlag", "ccdf", true, sx("ContinuousCDFlag"), st)), !st)
        return st;
    if ((VisualizeFlag = boolean("VisualizeFlag", "vfg", false, sx("VisualizeFlag"), st)), !st)
        return st;
    VisualizeScale = number("VisualizeScale", "vs", kFloat, 1.0, {0.0, kNone, kNone, 2.0}, sx("VisualizeScale"), st);
    if (!st)
        return st;
    if ((SleepFlag = boolean("SleepFlag", "sf", false, sx("SleepFlag"), st)), !st)
        return st;
    SleepLinearVel = number("SleepLinearVel", "slv", kFloat, 0.15, {0.0, kNone, kNone, 1.0}, sx("SleepLinearVel"), st);
    if (!st)
        return st;
    SleepAngularVel = number("SleepAngularVel", "sav", kFloat, 0.14, {0.0, kNone, kNone, 1.0}, sx("SleepAngularVel"),
                             st);
    if (!st)
        return st;
    DynamicFrictionScaling = number("DynamicFrictionScaling", "dfs", kFloat, 1.0, {0.0, kNone, kNone, 5.0},
                                    sx("DynamicFrictionScaling"), st);
    if (!st)
        return st;
    StaticFrictionScaling = number("StaticFrictionScaling", "sfs", kFloat, 1.0, {0.0, kNone, kNone, 5.0},
                                   sx("StaticFrictionScaling"), st);
    if (!st)
        return st;
    for (int i = 0; i < kVisualizationSwitches; ++i) {
        // MString compares the characters; == on the two raw pointers would compare addresses. The
        // one switch that starts on is VisCollisionShapes.
        const bool on = MString(kSwitches[i].longName) == "VisCollisionShapes";
        // All the switches share the tag "Vis", so a creation error does not tell which row caused
        // it.
        Visualization[i] = boolean(kSwitches[i].longName, kSwitches[i].shortName, on, "Vis", st);
        if (!st)
            return st;
    }
    {
        MFnNumericAttribute fn;
        CurrentSolverFlag = fn.create("CurrentSolverFlag", "csf", MFnNumericData::kBoolean, 0.0, &st);
        if (failed(st, attributeError(kClass, "CurrentSolverkFlag")))
            return st;
        fn.setKeyable(false);
    }

    // Creating an attribute does not put it on the node; it must also be listed here or be the
    // child of a listed parent. That is why InTranslateX and FieldOutputMass are absent while
    // InTranslate and FieldOutputData are present. The tag tells in an error text which addition
    // failed.
    struct Added
    {
        const MObject* attribute;
        const char* tag;
    };
    const Added added[] = {
        {&Time, "addAttribute1"},
        {&BlockFlag, "addAttribute1a"},
        {&SolverOption, "addAttribute1b"},
        {&DebrisNodeInfo, "addAttribute2"},
        {&DebrisEmitInfo, "addAttribute3"},
        {&ExtRigidBodyInfo, "addAttribute4"},
        {&OutDetailInfo, "addAttribute5"},
        {&InDetailInfo, "addAttribute6"},
        {&InTranslate, "addAttributeR1d"},
        {&InRotate, "addAttributeR2d"},
        {&FieldInputData, "addAttributeF1"},
        {&FieldRigidBodyIDs, "addAttributeF2"},
        {&FieldOutputData, "addAttributeF3"},
        {&ConstraintInfo, "addAttributeC1"},
        {&MaxTimeStep, "addAttributeS3"},
        {&MaxSubSteps, "addAttributeS4"},
        {&GroundPlaneFlag, "addAttributeS5"},
        {&GravityFlag, "addAttributeS6"},
        {&Gravity, "addAttributeS7"},
        {&BounceThreshold, "addAttributeS9"},
        {&DefaultSkinWidth, "addAttributeS10"},
        {&ContinuousCDFlag, "addAttributeS11"},
        {&VisualizeFlag, "addAttributeS12"},
        {&VisualizeScale, "addAttributeS13"},
        {&SleepFlag, "addAttributeS14"},
        {&SleepLinearVel, "addAttributeS15"},
        {&SleepAngularVel, "addAttributeS16"},
        {&DynamicFrictionScaling, "addAttributeS17"},
        {&StaticFrictionScaling, "addAttributeS18"},
        {&SolverScale, "addAttributeS21"},
    };
    // The status is assigned inside the test so that the code returned is the one that failed.
    for (const Added& a : added)
        if (failed(st = addAttribute(*a.attribute), a.tag))
            return st;
    for (int i = 0; i < kVisualizationSwitches; ++i) {
        MString tag("addAttributeV");
        // Appends the number as text and counts from 1: index 0 gives "addAttributeV1" and index
        // 41 gives "addAttributeV42".
        tag += i + 1;
        if (failed(st = addAttribute(Visualization[i]), tag))
            return st;
    }
    if (failed(st = addAttribute(CurrentSolverFlag), "addAttributeCSF1"))
        return st;

    // Each pair reads input, then output: a change of the first marks the second dirty. Time
    // reaches both outputs, while glued pieces, connected bodies and constraints reach
    // OutDetailInfo. A setting such as Gravity is in no pair, so changing it does not by itself
    // ask for a new evaluation.
    const MObject* affects[][2] = {
        {&Time, &DebrisEmitInfo},       {&Time, &OutDetailInfo},           {&InDetailInfo, &OutDetailInfo},
        {&ExtRigidBodyInfo, &OutDetailInfo}, {&ConstraintInfo, &OutDetailInfo},
    };
    for (const auto& pair : affects)
        if (failed(st = attributeAffects(*pair[0], *pair[1]), "attributeAffects"))
            return st;
    return MS::kSuccess;
}
