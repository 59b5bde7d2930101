// World matrices through a parented, rotated and scaled hierarchy, and reparenting.
#include "dag/Hierarchy.h"
#include "dg/Data.h"
#include "dg/Graph.h"
#include "nodes/DagNode.h"

#include <maya/MPlug.h>
#include <maya/MPoint.h>
#include <maya/MFnDependencyNode.h>

#include <gtest/gtest.h>

#include <cmath>

using kx::dag::Hierarchy;
using kx::dg::Graph;
using kx::nodes::DagNode;

namespace {

constexpr double kPi = 3.14159265358979323846;

class DagTest : public ::testing::Test {
protected:
    void SetUp() override { Graph::instance().newScene(); }
    MObject transform(const char* name) { return Graph::instance().createNode("transform", name); }
    // The assertion sits in a void helper, so a failure leaves only this helper and the test
    // itself goes on.
    void set(const MObject& node, const char* attr, double value)
    {
        ASSERT_TRUE(MFnDependencyNode(node).findPlug(attr).setValue(value)) << attr;
    }
};

// Compares with a tolerance because the cosine of a quarter turn does not come out as exactly 0 in
// floating point.
void expectPoint(const MPoint& a, const MPoint& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
}

} // namespace

TEST_F(DagTest, WorldMatrixFollowsParentRotationAndScale)
{
    MObject parent = transform("parent");
    MObject child = transform("child");
    ASSERT_TRUE(Hierarchy::instance().reparent(child, parent));
    set(parent, "rotateZ", kPi / 2);
    set(parent, "scaleX", 2.0);
    set(parent, "translateY", 5.0);
    set(child, "translateX", 1.0);
    // Child point (1,0,0) in child space: +1 x in parent space -> (2,0,0) scaled, -> (0,2,0) rotated,
    // -> (0,7,0) translated.
    expectPoint(MPoint(0, 0, 0) * DagNode::worldMatrixOf(child), MPoint(1 * 0, 2 + 5, 0));
    // The same steps for a second point: x is 1 + 1 = 2 in the parent, 4 after scaling, then
    // turned onto y and moved by 5 to 9.
    expectPoint(MPoint(1, 0, 0) * DagNode::worldMatrixOf(child), MPoint(0, 4 + 5, 0));

    // The plug follows, including after a change on the parent only.
    MObject m;
    set(parent, "translateY", 0.0);
    // This one plug is kept and read again after the parent changes, so a cached matrix that was
    // not refreshed would show up.
    MPlug wm = MFnDependencyNode(child).findPlug("worldMatrix").elementByLogicalIndex(0);
    ASSERT_TRUE(wm.getValue(m));
    // The cast gives null for any other kind of data, so this has to stop the test before the
    // pointer is used.
    ASSERT_NE(kx::objectAs<kx::dg::MatrixData>(m), nullptr);
    expectPoint(MPoint(0, 0, 0) * kx::objectAs<kx::dg::MatrixData>(m)->value, MPoint(0, 2, 0));
    set(parent, "translateY", 1.0); // the plug goes stale with the parent
    // Only the parent was touched, and the child's matrix must follow: 2 from the scaled offset
    // plus 1 gives y 3.
    ASSERT_TRUE(wm.getValue(m));
    expectPoint(MPoint(0, 0, 0) * kx::objectAs<kx::dg::MatrixData>(m)->value, MPoint(0, 3, 0));
    set(parent, "translateY", 0.0);

    // Not inheriting: the child's own matrix only.
    set(child, "inheritsTransform", 0.0);
    expectPoint(MPoint(0, 0, 0) * DagNode::worldMatrixOf(child), MPoint(1, 0, 0));
}

TEST_F(DagTest, ChildrenKeepParentingOrderAndRefuseCycles)
{
    MObject a = transform("a"), b = transform("b"), c = transform("c");
    Hierarchy& h = Hierarchy::instance();
    // c is parented before b although it was created after it, so the list can only match if it
    // follows parenting order.
    ASSERT_TRUE(h.reparent(c, a));
    ASSERT_TRUE(h.reparent(b, a));
    const std::vector<MObject> kids = h.children(a);
    ASSERT_EQ(kids.size(), 2u);
    EXPECT_EQ(kids[0], c);
    EXPECT_EQ(kids[1], b);
    EXPECT_FALSE(h.reparent(a, c)); // cycle
    EXPECT_FALSE(h.reparent(a, a));
    // b and c have left the top level, so a is the one child remaining there.
    EXPECT_EQ(h.children(h.world()).size(), 1u);
    // A null parent means the world. The node goes to the end of the world's children, behind a.
    ASSERT_TRUE(h.reparent(c, MObject()));
    const std::vector<MObject> top = h.children(h.world());
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[1], c);
    // A top-level node reports the world as its parent instead of an empty list.
    EXPECT_TRUE(h.isWorld(h.parents(c).front()));
}

TEST_F(DagTest, ShapesCarryInstanceGroupsAndDisplayFlags)
{
    MObject shape = Graph::instance().createNode("mesh", "groupedShape");
    MFnDependencyNode fn(shape);
    MStatus st;
    // The path goes through two nested arrays, and element 2 is addressed without elements 0 and 1
    // being made first.
    MPlug gid = fn.findPlug("instObjGroups[0].objectGroups[2].objectGroupId", &st);
    ASSERT_TRUE(st);
    ASSERT_TRUE(gid.setValue(7));
    int value = 0;
    // Reading through the short names must reach the very plug that was set through the long ones.
    fn.findPlug("iog[0].og[2].gid").getValue(value);
    EXPECT_EQ(value, 7);
    // Starts as true so that a read which leaves the variable untouched fails the check.
    bool io = true;
    fn.findPlug("intermediateObject").getValue(io);
    EXPECT_FALSE(io);
    EXPECT_FALSE(fn.findPlug("drawOverride.overrideEnabled", &st).isNull());
    EXPECT_TRUE(st);
}
