// Constraints: read at the reset, their only effect is to release each of their two bodies
// whose break mode is 2.
#include "SolverFixture.h"

namespace {

// Builds a scene of glued and external bodies, joins constraints to it and checks which bodies a
// reset releases. The tests fill in the body and constraint records before they set a frame and
// read an output, since the reset takes the constraints as they stand then. Results come from the
// solver's own body tables, as a string of flags, or from a published body.
class SolverConstraints : public SolverScene
{
protected:
    // Glued bodies with ids 1, 2 and 3 (3 a height field without a mesh, so without a body),
    // external bodies with ids 2, 3 and 4.
    void bodies()
    {
        const int glued[] = {1, 2, 3};
        for (int i = 0; i < 3; ++i) {
            ZqRigidBodyData& d = gluedBody("glue" + std::to_string(i), i);
            d.valid = true;
            d.bodyId = glued[i];
            d.standInOption = glued[i] == 3 ? 8 : 2;
            d.boxDimensions = MFloatVector(0.5f, 0.5f, 0.5f);
            // Five units apart along x, with the external boxes stacked along y from 5 up, boxes
            // of half size 0.5 never touch, so no contact disturbs the results.
            d.geometryMatrix(3, 0) = 5.0 * i;
            ZqRigidBodyData& e = externalBody("ext" + std::to_string(i), i);
            e.valid = true;
            // Ids 2 and 3 repeat glued ids on purpose, to show which table is searched first.
            e.bodyId = i + 2;
            e.standInOption = 2;
            e.boxDimensions = MFloatVector(0.5f, 0.5f, 0.5f);
            e.geometryMatrix(3, 1) = 5.0 + 5.0 * i;
        }
    }
    ZqConstraintData& constraint(int index)
    {
        const std::string name = "joint" + std::to_string(index);
        KxRigidSource& s = source(name);
        ok("connectAttr " + name + ".constraint solver.ConstraintInfo[" + std::to_string(index) + "]");
        s.constraintData.active = true;
        return s.constraintData;
    }
    std::string woken()
    {
        std::string flags;
        for (const ZqBodyTable* table : {&solver().bodies(), &solver().externalBodies()})
            for (std::size_t i = 0; i < table->size(); ++i)
                flags += (*table)[i].woken ? '1' : '0';
        return flags;
    }
};

TEST_F(SolverConstraints, OnlyBreakModeTwoReleasesAndOnlyValidBodies)
{
    struct Case
    {
        const char* what;
        bool active;
        int idA, modeA, idB, modeB;
        const char* woken; // glued 1, 2, 3, then external 2, 3, 4
    };
    // Both ids must lead to a valid body or neither is released: with A 99 and B 1 in mode 2, body
    // 1 stays held. Ids 2 and 4 give 010001, glued 2 and external 4, while external 2 is passed
    // over.
    const Case cases[] = {
        {"A released", true, 1, 2, 2, 0, "100000"},
        {"both released", true, 1, 2, 2, 2, "110000"},
        {"inactive", false, 1, 2, 2, 2, "000000"},
        {"other modes", true, 1, 1, 2, 3, "000000"},
        {"A unknown", true, 99, 2, 1, 2, "000000"},
        {"glued id before external", true, 2, 2, 4, 2, "010001"},
        {"invalid glued record hides the external", true, 3, 2, 1, 2, "000000"},
        {"one body named twice", true, 1, 0, 1, 2, "100000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ok("file -f -new");
        // The new scene discards the previous case's solver and nodes, so the fixture is set up
        // again before anything connects to it.
        SetUp();
        bodies();
        ZqConstraintData& j = constraint(0);
        j.active = c.active;
        j.bodyIdA = c.idA;
        j.breakModeA = static_cast<std::int16_t>(c.modeA);
        j.bodyIdB = c.idB;
        j.breakModeB = static_cast<std::int16_t>(c.modeB);
        frame(1);
        bodyOut(0);
        EXPECT_EQ(woken(), c.woken);
    }
}

TEST_F(SolverConstraints, ReleasedBodyIsFreeAndReportedAsReleased)
{
    bodies();
    ZqConstraintData& j = constraint(0);
    j.bodyIdA = 2;
    j.breakModeA = 2;
    j.bodyIdB = 2;
    // A second constraint releases body 2 again and names body 1 in mode 1, which must leave it
    // held.
    ZqConstraintData& again = constraint(1);
    again.bodyIdA = 2;
    again.breakModeA = 2;
    again.bodyIdB = 1;
    again.breakModeB = 1;
    ok("setAttr solver.GravityFlag 1");
    frame(1);
    EXPECT_EQ(bodyOut(1)->state, 3);
    EXPECT_EQ(bodyOut(0)->state, 0);
    // No longer kept on its animation: it falls, while the other one holds its place.
    frame(2);
    frame(3);
    EXPECT_LT(bodyOut(1)->outTranslation.y, -0.01);
    EXPECT_EQ(bodyOut(0)->outTranslation.y, 0.0);
}

TEST_F(SolverConstraints, AConstraintMadeMidRunWaitsForTheNextReset)
{
    bodies();
    frame(1);
    frame(2);
    bodyOut(0);
    ZqConstraintData& j = constraint(0);
    j.bodyIdA = 1;
    j.breakModeA = 2;
    j.bodyIdB = 2;
    frame(3);
    bodyOut(0);
    EXPECT_EQ(woken(), "000000");
    // Going back to the start frame resets the solver, which now reads the constraint.
    frame(1);
    bodyOut(0);
    EXPECT_EQ(woken(), "100000");
}

} // namespace
