#include "SolverFixture.h"

#include "physics/ZqActor.h"
#include "rigid/body/ZqRigidBodyNode.h"
#include "rigid/field/ZqFieldNode.h"

#include <maya/MFnDoubleArrayData.h>
#include <maya/MFnIntArrayData.h>
#include <maya/MFnVectorArrayData.h>

namespace {

class SolverFields : public SolverScene
{
protected:
    // A ZqRigidBody node "rb" gives the rigid id the link selects; a glued box carries that id.
    int linkedId()
    {
        ok("createNode ZqRigidBody -n rb");
        ok("connectAttr time1.outTime rb.Time");
        MObject out;
        plug("rb.RigidBodyInfo").getValue(out);
        return plug("rb.RigidBodyID").asInt();
    }

    // One field link: ids from rb, the solver's data through "zf" into a uniform field and back.
    void fieldLink(bool withField)
    {
        ok("createNode ZqField -n zf");
        ok("connectAttr time1.outTime zf.Time");
        ok("connectAttr rb.RigidBodyID zf.InRigidBodyIDs[0]");
        ok("connectAttr rb.RigidBodyID zf.InRigidBodyIDs[1]");
        ok("connectAttr zf.OutRigidBodyIDs solver.FieldRigidBodyIDs[0]");
        ok("connectAttr solver.FieldOutputData[0] zf.FieldData");
        ok("connectAttr zf.FieldForce solver.FieldInputData[0]");
        if (withField) {
            ok("uniform -n uf -m 5 -dx 1 -dy 0 -dz 0 -att 0");
            ok("connectAttr zf.FieldData uf.inputData[0]");
            ok("connectAttr uf.outputForce[0] zf.FieldForce");
        }
    }

    ZqRigidBodyData& gluedBox(int id)
    {
        ZqRigidBodyData& d = gluedBody("glue", 0);
        d.valid = true;
        d.bodyId = id;
        d.state = 1;  // released: simulated, not kinematic
        d.standInOption = 2;
        d.boxDimensions = MFloatVector(1, 1, 1);
        d.density = 1.0f;
        return d;
    }

    MIntArray publishedIds()
    {
        MObject data;
        plug("zf.OutRigidBodyIDs").getValue(data);
        return data.isNull() ? MIntArray() : MFnIntArrayData(data).array();
    }
};

} // namespace

TEST_F(SolverFields, FieldPushesTheSelectedBodiesOncePerListedId)
{
    const int id = linkedId();
    ZqRigidBodyData& d = gluedBox(id);
    (void)d;
    fieldLink(true);
    frame(1);
    bodyOut(0);
    EXPECT_EQ(publishedIds().length(), 2u);
    for (int f = 2; f <= 6; ++f) {
        frame(f);
        bodyOut(0);
    }
    // The id is listed twice, so the body is published twice, and the fixed step reads 0.12.
    MObject positions;
    plug("solver.FieldOutputData[0].FieldOutputPositions").getValue(positions);
    ASSERT_FALSE(positions.isNull());
    EXPECT_EQ(MFnVectorArrayData(positions).array().length(), 2u);
    EXPECT_DOUBLE_EQ(plug("solver.FieldOutputData[0].FieldDeltaTime").asDouble(), 0.12);
    // The uniform field along +X moved the body along +X.
    const ZqRigidBodyData* out = bodyOut(0);
    ASSERT_NE(out, nullptr);
    EXPECT_GT(out->outTranslation.x, 0.01);
}

TEST_F(SolverFields, NoFieldConnectedPublishesNoIds)
{
    const int id = linkedId();
    gluedBox(id);
    fieldLink(false);
    frame(1);
    bodyOut(0);
    EXPECT_EQ(publishedIds().length(), 0u);
    for (int f = 2; f <= 4; ++f) {
        frame(f);
        bodyOut(0);
    }
    const ZqRigidBodyData* out = bodyOut(0);
    ASSERT_NE(out, nullptr);
    EXPECT_NEAR(out->outTranslation.x, 0.0, 1e-9);
}

TEST_F(SolverFields, SolverScaleReachesPositionsInMayaUnits)
{
    ok("setAttr solver.SolverScale 10");
    const int id = linkedId();
    ZqRigidBodyData& d = gluedBox(id);
    d.state = 0;  // kinematic: stays on its reference matrix
    d.geometryMatrix[3][0] = 1.0;
    d.pivotMatrix[3][0] = 1.0;
    fieldLink(true);
    frame(1);
    bodyOut(0);
    frame(2);
    bodyOut(0);
    MObject positions;
    plug("solver.FieldOutputData[0].FieldOutputPositions").getValue(positions);
    ASSERT_FALSE(positions.isNull());
    const MVectorArray p = MFnVectorArrayData(positions).array();
    ASSERT_EQ(p.length(), 2u);
    EXPECT_NEAR(p[0].x, 1.0, 1e-5);
    EXPECT_NEAR(p[0].y, 0.0, 1e-5);
}
