// Collider bodies made from selected geometry, and the reset switch.
#include "RigidFixture.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

class RigidExternal : public RigidScene {
protected:
    std::vector<std::string> bodies() { return ofType("ZqRigidBody"); }
};

TEST_F(RigidExternal, OneMeshTransformBecomesOneColliderOnce)
{
    ok("polyCube -n wall");
    ok("select -r wall");
    ok("rbhook -external");
    ASSERT_EQ(bodies().size(), 1u);
    const std::string body = bodies()[0];
    EXPECT_EQ(source(body + ".GeometryMatrix"), "wall.worldMatrix[0]");
    EXPECT_EQ(source(body + ".GeometryShape[0].GeometryShapeMsg"), "wallShape.message");
    EXPECT_EQ(source(body + ".GeometryShape[0].GeometryShapeMatrix"), "wall.matrix");
    EXPECT_EQ(source(body + ".Time"), "time1.outTime");
    EXPECT_EQ(source("ZqSolver1.ExtRigidBodyInfo[0]"), body + ".RigidBodyInfo");
    EXPECT_EQ(ok("getAttr " + body + ".ActiveFlag"), "0");

    ok("rbhook -external");
    EXPECT_EQ(bodies().size(), 1u);
    ok("undo");
    ok("undo");
    EXPECT_TRUE(bodies().empty());
    ok("redo");
    EXPECT_EQ(bodies().size(), 1u);
}

TEST_F(RigidExternal, NestedMeshesTakeTheirOwnParentsMatrices)
{
    ok("polyCube -n a");
    ok("polyCube -n b");
    ok("group -n grp a b");
    ok("polyCube -n solo");
    ok("select -r grp solo");
    ok("rbhook -ext");
    ASSERT_EQ(bodies().size(), 2u);
    const std::string g = source("ZqSolver1.ExtRigidBodyInfo[0]"), s = source("ZqSolver1.ExtRigidBodyInfo[1]");
    ASSERT_FALSE(g.empty());
    const std::string gBody = g.substr(0, g.find('.'));
    EXPECT_EQ(source(gBody + ".GeometryMatrix"), "grp.worldMatrix[0]");
    EXPECT_EQ(source(gBody + ".GeometryShape[0].GeometryShapeMsg"), "aShape.message");
    EXPECT_EQ(source(gBody + ".GeometryShape[0].GeometryShapeMatrix"), "a.matrix");
    EXPECT_EQ(source(gBody + ".GeometryShape[1].GeometryShapeMsg"), "bShape.message");
    EXPECT_EQ(source(gBody + ".GeometryShape[1].GeometryShapeMatrix"), "b.matrix");
    EXPECT_EQ(source(s.substr(0, s.find('.')) + ".GeometryShape[0].GeometryShapeMsg"), "soloShape.message");

    // The group's own matrix feeds no body, so a second run gives it a second body.
    ok("select -r grp");
    ok("rbhook -ext");
    EXPECT_EQ(bodies().size(), 3u);
    EXPECT_FALSE(source("ZqSolver1.ExtRigidBodyInfo[2]").empty());
}

TEST_F(RigidExternal, OnlyTransformsHoldingNothingButGeometryQualify)
{
    struct Case {
        const char* name;
        const char* setup;
        const char* selected;
    };
    const Case cases[] = {
        {"a curve beside the mesh", "polyCube -n t; circle -n c; parent c t", "t"},
        {"a locator below", "polyCube -n t; createNode locator -n lShape -p t", "t"},
        {"an empty group", "group -em -n t", "t"},
        {"a shape node selected", "polyCube -n t", "tShape"},
        {"a surface a QuarbSurface makes",
         "createNode QuarbSurface -n q; nurbsPlane -n t -ch 0; connectAttr q.Target[0] tShape.create", "t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ok("file -f -new");
        ok(c.setup);
        ok(std::string("select -r ") + c.selected);
        ok("rbhook -ext");
        EXPECT_TRUE(bodies().empty());
        EXPECT_EQ(ofType("ZqSolver").size(), 1u); // the lookup ran all the same
    }
    // Beside a plain surface it does not reject its transform.
    ok("nurbsPlane -n floor");
    ok("group -n both t floor");
    ok("select -r both");
    ok("rbhook -ext");
    EXPECT_EQ(bodies().size(), 1u);
}

TEST_F(RigidExternal, ResetReachesEveryRigidBody)
{
    ok("polyCube -n wall");
    ok("select -r wall");
    ok("rbhook -ext");
    ok("createNode ZqRigidBody -n piece");
    ok("rbhook -rst true");
    for (const std::string& b : bodies()) EXPECT_EQ(ok("getAttr " + b + ".ResetFlag"), "1") << b;
    ok("rbhook -rst false");
    for (const std::string& b : bodies()) EXPECT_EQ(ok("getAttr " + b + ".ResetFlag"), "0") << b;
}

} // namespace
