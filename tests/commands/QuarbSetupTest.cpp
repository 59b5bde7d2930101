// quarbhook set-ups: qualification, naming, wiring, debris networks, extra layers and undo.
#include "HookFixture.h"

#include <gtest/gtest.h>

namespace {

class QuarbSetup : public HookScene {
protected:
    size_t count(const char* type) { return ofType(type).size(); }
};

TEST_F(QuarbSetup, NewSetupIsNamedAfterItsObjectAndWiredThroughItsTargets)
{
    ok("nurbsPlane -n plate");
    ok("select -r plate");
    ok("quarbhook -new");

    const char* const surfaces[] = {"deform", "pressure", "secondary", "cracks"};
    for (int i = 0; i < 4; ++i) {
        const std::string shape = std::string("plate_lyr1_") + surfaces[i] + "Shape";
        SCOPED_TRACE(shape);
        ASSERT_TRUE(exists(shape));
        EXPECT_EQ(source(shape + ".create"), "plate_quarbSurf1.Target[" + std::to_string(i) + "]");
        // Only the deform surface stays visible and untemplated.
        EXPECT_EQ(ok("getAttr " + shape + ".visibility"), i == 0 ? "1" : "0");
        EXPECT_EQ(ok("getAttr " + shape + ".template"), i == 0 ? "0" : "1");
    }
    EXPECT_EQ(source("plate_quarbSurf1.Source"), "plateShape.worldSpace[0]");
    EXPECT_EQ(source("plate_quarbSurf1.InTime"), "time1.outTime");
    EXPECT_EQ(source("plate_quarbData1.Owner"), "plate_quarbSurf1.message");
    EXPECT_EQ(source("plate_quarbData1.Time"), "time1.outTime");
    EXPECT_EQ(ok("getAttr plateShape.visibility"), "0");
    EXPECT_EQ(list("ls -sl"), std::vector<std::string>{"plate_lyr1"});

    // The debris network under the layer records through the set-up's handler.
    EXPECT_TRUE(exists("plate_debParticle1"));
    EXPECT_TRUE(exists("plate_primDeb1"));
    EXPECT_EQ(source("plate_debEmit1.RecordIndex"), "plate_quarbData1.RecordIndex[0]");
    EXPECT_EQ(source("plate_debEmit1.RecordInfo"), "plate_quarbData1.RecordInfo");
    EXPECT_EQ(source("plate_primDebShape1.inMesh"), "plate_debEmit1.OutMesh[0]");
    EXPECT_EQ(source("plate_secDebRefShape1.inMesh"), "plate_debEmit1.RefMesh[1]");
    EXPECT_EQ(source("plate_primDebShape1.referenceObject"), "plate_primDebRefShape1.message");
    const std::vector<std::string> solvers = ofType("DebrisSolver");
    ASSERT_EQ(solvers.size(), 1u);
    EXPECT_EQ(source(solvers[0] + ".Owner"), "plate_lyr1.message");
    EXPECT_EQ(source(solvers[0] + ".ParticleEvent"), "plate_debParticleShape1.event");
    EXPECT_EQ(source("plate_debParticleShape1.inputForce[0]"), solvers[0] + ".OutParticleForce");
    EXPECT_EQ(source("plate_debEmit1.BakeInfo"), solvers[0] + ".BakeInfo");
    for (const char* attribute : {"debrisType", "justCreated", "rigidID"})
        EXPECT_TRUE(run(std::string("getAttr plate_debParticleShape1.") + attribute).ok) << attribute;
    EXPECT_EQ(ok("getAttr plate_debParticle1.visibility"), "0");
    EXPECT_EQ(ok("getAttr plate_primDebRef1.template"), "1");
    EXPECT_EQ(ok("getAttr -l plate_primDeb1.translate"), "1");
    EXPECT_EQ(count("QuarbDataHandler"), 1u);
}

TEST_F(QuarbSetup, OnlyPlainTransformsWithAUsableSurfaceQualifyOnce)
{
    ok("nurbsPlane -n plate");
    ok("nurbsPlane -n wide");
    ok("setAttr wide.scaleX 2");
    ok("polyCube -n box");
    ok("nurbsPlane -n hidden");
    ok("setAttr hiddenShape.intermediateObject 1");
    // A shape, a mesh carrier and a transform whose only surface is intermediate are passed over.
    ok("select -r plateShape box hidden wide plate");
    ok("quarbhook -new");
    EXPECT_EQ(count("QuarbSurface"), 2u);
    EXPECT_EQ((list("ls -sl")), (std::vector<std::string>{"wide_lyr1", "plate_lyr1"}));
    // The scaled object had its scale frozen first; the other needed no freezing.
    EXPECT_EQ(ok("getAttr wide.scaleX"), "1");
    EXPECT_EQ(source("wide_debEmit1.RecordIndex"), "wide_quarbData1.RecordIndex[0]");

    ok("select -r plate wide");
    ok("quarbhook -new");
    EXPECT_EQ(count("QuarbSurface"), 2u);
    EXPECT_FALSE(exists("plate_lyr2"));
}

TEST_F(QuarbSetup, UndoTakesTheWholeSetupBackAndRedoRestoresIt)
{
    ok("nurbsPlane -n plate");
    ok("select -r plate");
    ok("quarbhook -new");
    ok("undo");
    for (const char* type : {"QuarbSurface", "QuarbDataHandler", "DebrisSolver", "DebrisEmit", "particle"})
        EXPECT_EQ(count(type), 0u) << type;
    EXPECT_FALSE(exists("plate_lyr1"));
    EXPECT_EQ(ok("getAttr plateShape.visibility"), "1");

    ok("redo");
    EXPECT_EQ(source("plate_lyr1_cracksShape.create"), "plate_quarbSurf1.Target[3]");
    EXPECT_EQ(ok("getAttr plate_lyr1_cracksShape.visibility"), "0");
    EXPECT_EQ(source("plate_debEmit1.RecordIndex"), "plate_quarbData1.RecordIndex[0]");
    EXPECT_EQ(ok("getAttr plateShape.visibility"), "0");
    EXPECT_EQ(ok("getAttr -l plate_secDebRef1.scale"), "1");
}

TEST_F(QuarbSetup, AddedLayerSharesTheTargetsAndTakesTheNextRecordIndex)
{
    ok("nurbsPlane -n plate");
    ok("select -r plate");
    ok("quarbhook -new");
    EXPECT_EQ(ok("quarbhook -add plate"), "plate_lyr2");
    EXPECT_EQ(source("plate_lyr2_deformShape.create"), "plate_quarbSurf1.Target[0]");
    EXPECT_EQ(ok("getAttr plate_lyr2_pressureShape.template"), "1");
    EXPECT_EQ(source("plate_debEmit2.RecordIndex"), "plate_quarbData1.RecordIndex[1]");
    EXPECT_EQ(list("ls -sl"), std::vector<std::string>{"plate_lyr2"});

    // With element 0 free again, the next layer takes it.
    ok("disconnectAttr plate_quarbData1.RecordIndex[0] plate_debEmit1.RecordIndex");
    ok("quarbhook -add plate");
    EXPECT_EQ(source("plate_debEmit3.RecordIndex"), "plate_quarbData1.RecordIndex[0]");
    EXPECT_EQ(count("QuarbDataHandler"), 1u);

    // A set-up without a data handler gets one of its own for the new layer.
    ok("disconnectAttr plate_quarbSurf1.message plate_quarbData1.Owner");
    ok("quarbhook -add plate");
    EXPECT_EQ(count("QuarbDataHandler"), 2u);
    EXPECT_EQ(source("plate_debEmit4.RecordIndex").find("plate_quarbData1"), std::string::npos);

    // Names that resolve to nothing or to no set-up leave the scene alone and fail, saying so.
    ok("nurbsPlane -n bare");
    EXPECT_NE(refused("quarbhook -add bare").find("bare is not the control surface of a set-up"), std::string::npos)
        << errors;
    EXPECT_NE(refused("quarbhook -add nothing").find("no node named nothing"), std::string::npos) << errors;
    EXPECT_EQ(count("QuarbSurface"), 1u);
}

TEST_F(QuarbSetup, BakeSetsTheHandlerOfTheNamedSurfaceOnlyAndUndoes)
{
    ok("nurbsPlane -n second");
    ok("nurbsPlane -n first");
    ok("select -r second first");
    ok("quarbhook -new");
    ok("quarbhook -bake first 2");
    EXPECT_EQ(ok("getAttr first_quarbData1.RecordFlag"), "2");
    EXPECT_EQ(ok("getAttr second_quarbData1.RecordFlag"), "0");
    ok("undo");
    EXPECT_EQ(ok("getAttr first_quarbData1.RecordFlag"), "0");

    // "-bak" shuts out every other flag.
    ok("nurbsPlane -n third");
    ok("select -r third");
    ok("quarbhook -new -bak first 1");
    EXPECT_FALSE(exists("third_lyr1"));
    EXPECT_EQ(ok("getAttr first_quarbData1.RecordFlag"), "1");

    // A name that finds no shape, or a surface no set-up records, is said and fails.
    EXPECT_EQ(stdoutOfRefused("quarbhook -bake nothing 1"), "");
    EXPECT_NE(errors.find("quarbhook: NO SHAPE FOUND: no node named nothing"), std::string::npos) << errors;
    EXPECT_EQ(stdoutOfRefused("quarbhook -bake third 1"), "");
    EXPECT_NE(errors.find("third is not the control surface of a set-up"), std::string::npos) << errors;
}

TEST_F(QuarbSetup, DebrisSolverOptionIsUndoneAndRedone)
{
    ok("nurbsPlane -n plate");
    ok("select -r plate");
    ok("quarbhook -new");
    const std::string solver = ofType("DebrisSolver")[0];
    ok("quarbhook -sdb plate_lyr1 1");
    EXPECT_EQ(ok("getAttr " + solver + ".SolverOption"), "1");
    ok("undo");
    EXPECT_EQ(ok("getAttr " + solver + ".SolverOption"), "0");
    ok("redo");
    EXPECT_EQ(ok("getAttr " + solver + ".SolverOption"), "1");
    // "-add" takes precedence over "-sdb".
    ok("quarbhook -sdb plate_lyr1 0 -add plate");
    EXPECT_TRUE(exists("plate_lyr2"));
    EXPECT_EQ(ok("getAttr " + solver + ".SolverOption"), "1");
    // A node that owns no debris solver, or no node at all, is said and fails.
    EXPECT_NE(refused("quarbhook -sdb plate 1").find("plate owns no debris solver"), std::string::npos) << errors;
    EXPECT_NE(refused("quarbhook -sdb nothing 1").find("no node named nothing"), std::string::npos) << errors;
}

TEST_F(QuarbSetup, NoFlagAndEmptySelectionChangeNothing)
{
    ok("select -cl");
    ok("quarbhook -new");
    ok("quarbhook");
    EXPECT_EQ(count("QuarbSurface"), 0u);
    ok("undo");
    ok("undo");
}

} // namespace
