// Reparenting refuses every move that would put a node under itself, however deep, and allows
// any other, whether the node moved has children, had them and lost them, or never had any.
#include "dag/Hierarchy.h"
#include "dg/Graph.h"

#include <gtest/gtest.h>

using kx::dag::Hierarchy;
using kx::dg::Graph;

namespace {

class ReparentCycle : public ::testing::Test {
protected:
    void SetUp() override { Graph::instance().newScene(); }
    void TearDown() override { Graph::instance().newScene(); }
    static MObject transform(const char* name) { return Graph::instance().createNode("transform", name); }
};

} // namespace

TEST_F(ReparentCycle, NoNodeGoesUnderItselfAtAnyDepth)
{
    Hierarchy& h = Hierarchy::instance();
    const MObject a = transform("a"), b = transform("b"), c = transform("c"), d = transform("d");
    ASSERT_TRUE(h.reparent(b, a));
    ASSERT_TRUE(h.reparent(c, b));
    ASSERT_TRUE(h.reparent(d, c)); // a > b > c > d

    struct Move {
        MObject child, parent;
        bool allowed;
        const char* what;
    };
    const Move moves[] = {
        {a, d, false, "the root under its deepest descendant"},
        {a, b, false, "the root under its child"},
        {b, d, false, "a middle node under a descendant"},
        {c, d, false, "a node under its only child"},
        {d, d, false, "a node under itself"},
        {d, a, true, "a leaf under its grand-grandparent"},
    };
    for (const Move& m : moves)
        EXPECT_EQ(bool(h.reparent(m.child, m.parent)), m.allowed) << m.what;
    // Now a > b > c and a > d: c is childless and may go under d, then d may not go under c.
    EXPECT_TRUE(h.reparent(c, d));
    EXPECT_FALSE(h.reparent(d, c));
    // b lost its only child: it may now go under it.
    EXPECT_TRUE(h.reparent(b, c));
    EXPECT_FALSE(h.reparent(d, b)) << "b is under c, under d";
}

TEST_F(ReparentCycle, ANodeWhoseChildWasDeletedIsStillCheckedByItsLiveChildren)
{
    Hierarchy& h = Hierarchy::instance();
    const MObject a = transform("a"), b = transform("b"), c = transform("c");
    ASSERT_TRUE(h.reparent(b, a));
    ASSERT_TRUE(h.reparent(c, a));
    ASSERT_TRUE(Graph::instance().deleteNode(b));
    EXPECT_FALSE(h.reparent(a, c)) << "c is still a's child";
    ASSERT_TRUE(h.reparent(c, MObject()));
    EXPECT_TRUE(h.reparent(a, c)) << "a has no live child left";
}
