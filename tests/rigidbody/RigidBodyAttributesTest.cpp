#include "RigidBodyFixture.h"

#include <maya/MFnAttribute.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnEnumAttribute.h>

#include <algorithm>
#include <vector>

namespace {

MObject rigidBody() { return kx::dg::Graph::instance().findNode("rb"); }

std::vector<std::string> topLevelNames()
{
    MFnDependencyNode fn(rigidBody());
    std::vector<std::string> names;
    for (unsigned i = 0; i < fn.attributeCount(); ++i) {
        const MObject attribute = fn.attribute(i);
        if (!MPlug(rigidBody(), attribute).isChild())
            names.push_back(MFnAttribute(attribute).name().asChar());
    }
    return names;
}

} // namespace

TEST_F(RigidBodyScene, AddsItsAttributesInItsOwnOrder)
{
    const std::vector<std::string> names = topLevelNames();
    auto at = [&](const char* name) {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return static_cast<int>(i);
        return -1;
    };
    // Relative order of the node's own attributes, as they were added (host attributes such as
    // "message" may come first).
    const char* order[] = {"RigidBodyID", "Time",          "ActiveFlag",     "BlockFlag",      "ResetFlag",
                           "EnableFlag",  "RigidBodyInfo", "GeometryMatrix", "GeometryShapeRotPivot",
                           "GeometryShape", "Bounciness",  "Density",        "StaticFriction", "CMassLocalRot",
                           "StandInOption", "HeightFieldRandom", "ForceMode", "SnapTorque",  "SnapOption",
                           "SnapTime",    "RandomRotation", "RBSolverDelay", "BtSnapForceMode", "BtTorqueMode"};
    int previous = -1;
    for (const char* name : order) {
        const int i = at(name);
        ASSERT_GE(i, 0) << name;
        EXPECT_GT(i, previous) << name;
        previous = i;
    }
    const int first = at("RigidBodyID");
    EXPECT_EQ(static_cast<int>(names.size()) - first, 70);
    EXPECT_EQ(names.back(), "BtTorqueMode");
}

TEST_F(RigidBodyScene, DefaultsAndEnumFields)
{
    EXPECT_EQ(plug("rb.StandInOption").asShort(), 7);
    EXPECT_FLOAT_EQ(plug("rb.MaxLinearVelocity").asFloat(), -1.0f);
    EXPECT_FLOAT_EQ(plug("rb.HeightFieldExtent").asFloat(), -1000.0f);
    EXPECT_EQ(plug("rb.SnapOption").asShort(), 1);
    EXPECT_EQ(plug("rb.RBSolverDelay").asInt(), 2);

    struct Case
    {
        const char* attribute;
        std::vector<short> values;
    } cases[] = {
        {"StandInOption", {1, 2, 3, 4, 7, 8}},
        {"BtForceOption", {0, 4, 5}},
        {"BtSnapForceOption", {0, 4, 5}},
        {"ForceOption", {0, 1, 2, 3, 4, 5, 6}},
        {"SnapTorqueOption", {0, 1, 2}},
    };
    for (const Case& c : cases) {
        MFnEnumAttribute fn(plug(std::string("rb.") + c.attribute).attribute());
        short lo = 0, hi = 0;
        fn.getMin(lo);
        fn.getMax(hi);
        for (short v = lo; v <= hi; ++v) {
            const bool listed = std::find(c.values.begin(), c.values.end(), v) != c.values.end();
            EXPECT_EQ(fn.fieldName(v).length() > 0, listed) << c.attribute << " " << v;
        }
    }
    EXPECT_EQ(std::string(MFnEnumAttribute(plug("rb.StandInOption").attribute()).fieldName(7).asChar()), "Hull");
}

TEST_F(RigidBodyScene, DensityAloneWaitsForTheNextEvaluation)
{
    ok("polyCube -ch 0 -n box");
    link("box", 0);
    EXPECT_FLOAT_EQ(published().density, 10.0f);
    ok("setAttr rb.Density 50");
    EXPECT_FLOAT_EQ(published().density, 10.0f);
    ok("currentTime 2");
    EXPECT_FLOAT_EQ(published().density, 50.0f);
}
