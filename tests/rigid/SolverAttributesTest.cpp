// The ZqSolver node's attribute table: order, dependencies, defaults and limits.
#include "SolverFixture.h"

#include "dg/NodeType.h"

#include <maya/MFnAttribute.h>

#include <set>
#include <utility>
#include <vector>

namespace {

using SolverAttributes = SolverScene;

std::vector<std::string> topLevelNames(const MObject& node)
{
    MFnDependencyNode fn(node);
    std::vector<std::string> names;
    for (unsigned i = 0; i < fn.attributeCount(); ++i) {
        MFnAttribute a(fn.attribute(i));
        if (a.parent().isNull())
            names.push_back(a.name().asChar());
    }
    return names;
}

TEST_F(SolverAttributes, FollowTheLocatorAttributesInTheirOrderOfAdding)
{
    const std::vector<std::string> names = topLevelNames(node("solver"));
    std::vector<std::string> expected = {
        "Time", "BlockFlag", "SolverOption", "DebrisNodeInfo", "DebrisEmitInfo", "ExtRigidBodyInfo", "OutDetailInfo",
        "InDetailInfo", "InTranslate", "InRotate", "FieldInputData", "FieldRigidBodyIDs", "FieldOutputData",
        "ConstraintInfo", "MaxTimeStep", "MaxSubSteps", "GroundPlaneFlag", "GravityFlag", "Gravity",
        "BounceThreshold", "DefaultSkinWidth", "ContinuousCDFlag", "VisualizeFlag", "VisualizeScale", "SleepFlag",
        "SleepLinearVel", "SleepAngularVel", "DynamicFrictionScaling", "StaticFrictionScaling", "SolverScale"};
    for (const char* v :
         {"VisWorldAxes", "VisBodyAxes", "VisBodyMassAxes", "VisBodyLinVelocity", "VisBodyAngVelocity",
          "VisBodyLinMomentum", "VisBodyAngMomentum", "VisBodyLinAccel", "VisBodyAngAccel", "VisBodyLinForce",
          "VisBodyAngForce", "VisBodyReduced", "VisBodyJointGroups", "VisBodyContactList", "VisBodyJointList",
          "VisBodyDamping", "VisBodySleep", "VisJointLocalAxes", "VisJointWorldAxes", "VisJointLimits",
          "VisJointError", "VisJointForce", "VisJointReduced", "VisContactPoint", "VisContactNormal",
          "VisContactError", "VisContactForce", "VisActorAxes", "VisCollisionAABBs", "VisCollisionShapes",
          "VisCollisionAxes", "VisCollisionCompounds", "VisCollisionVNormals", "VisCollisionFNormals",
          "VisCollisionSpheres", "VisCollisionSAP", "VisCollisionStatic", "VisCollisionDynamic",
          "VisCollisionFree", "VisCCTTriangles", "VisCCTContacts", "VisAdaptiveForce"})
        expected.push_back(v);
    expected.push_back("CurrentSolverFlag");
    ASSERT_EQ(expected.size(), 73u);
    ASSERT_GE(names.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(names.end() - 73, names.end()), expected);
    // What comes before them is what every locator has.
    ok("createNode locator -n plain");
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.end() - 73), topLevelNames(node("plain")));
}

TEST_F(SolverAttributes, OnlyTimeAndTheBodyInputsDirtyTheOutputs)
{
    const kx::dg::NodeType* type = kx::dg::Registry::instance().findType("ZqSolver");
    ASSERT_NE(type, nullptr);
    std::set<std::pair<std::string, std::string>> pairs;
    const std::size_t first = static_cast<std::size_t>(type->slotOf(type->findAttribute("Time")));
    for (std::size_t in = first; in < type->affects.size(); ++in)
        for (int out : type->affects[in]) {
            const kx::dg::Attribute* a = type->attrs[in];
            const kx::dg::Attribute* b = type->attrs[static_cast<std::size_t>(out)];
            if (!a->parent && !b->parent)
                pairs.emplace(a->longName, b->longName);
        }
    const std::set<std::pair<std::string, std::string>> expected = {
        {"Time", "DebrisEmitInfo"},
        {"Time", "OutDetailInfo"},
        {"InDetailInfo", "OutDetailInfo"},
        {"ExtRigidBodyInfo", "OutDetailInfo"},
        {"ConstraintInfo", "OutDetailInfo"},
    };
    EXPECT_EQ(pairs, expected);
}

TEST_F(SolverAttributes, DefaultsAndHardLimits)
{
    EXPECT_EQ(ok("getAttr solver.ContinuousCDFlag"), "1");
    EXPECT_EQ(ok("getAttr solver.VisCollisionShapes"), "1");
    for (const char* off : {"BlockFlag", "GravityFlag", "GroundPlaneFlag", "VisualizeFlag", "SleepFlag",
                            "VisWorldAxes", "VisAdaptiveForce", "CurrentSolverFlag"})
        EXPECT_EQ(ok(std::string("getAttr solver.") + off), "0") << off;
    EXPECT_EQ(ok("getAttr solver.MaxSubSteps"), "8");
    EXPECT_NEAR(std::stod(ok("getAttr solver.MaxTimeStep")), 1.0 / 60.0, 1e-7);
    MPlug gravity = plug("solver.Gravity");
    float g[3] = {};
    for (unsigned i = 0; i < 3; ++i)
        gravity.child(i).getValue(g[i]);
    EXPECT_EQ(g[0], 0.0f);
    EXPECT_EQ(g[1], -9.8f);
    EXPECT_EQ(g[2], 0.0f);

    ok("setAttr solver.MaxSubSteps 0");
    EXPECT_EQ(ok("getAttr solver.MaxSubSteps"), "1");
    ok("setAttr solver.MaxTimeStep 0");
    EXPECT_NEAR(std::stod(ok("getAttr solver.MaxTimeStep")), 0.00001, 1e-9);
    ok("setAttr solver.BounceThreshold 3");
    EXPECT_EQ(std::stod(ok("getAttr solver.BounceThreshold")), 0.0);
    // Soft limits bound only the slider.
    ok("setAttr solver.SolverScale 5");
    EXPECT_EQ(std::stod(ok("getAttr solver.SolverScale")), 5.0);
}

TEST_F(SolverAttributes, DisconnectingAnInputElementRemovesIt)
{
    source("src");
    ok("connectAttr src.body solver.InDetailInfo[3]");
    ok("connectAttr src.constraint solver.ConstraintInfo[2]");
    EXPECT_EQ(plug("solver.InDetailInfo").numElements(), 1u);
    ok("disconnectAttr src.body solver.InDetailInfo[3]");
    ok("disconnectAttr src.constraint solver.ConstraintInfo[2]");
    EXPECT_EQ(plug("solver.InDetailInfo").numElements(), 0u);
    EXPECT_EQ(plug("solver.ConstraintInfo").numElements(), 0u);
}

} // namespace
