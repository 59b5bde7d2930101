// Glue networks and glued pieces on a set-up's layer, and the glue solver option.
#include "RigidFixture.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

// Each test starts from a plane named plate with a quarbhook set-up on it, so the layer to glue to
// is plate_lyr1 and new nodes take the prefix plate unless -name says otherwise.
class RigidGlue : public RigidScene {
protected:
    void SetUp() override
    {
        RigidScene::SetUp();
        ok("nurbsPlane -n plate");
        ok("select -r plate");
        ok("quarbhook -new");
    }
    // Gives a name only when the scene holds exactly one GlueSolver. None and several both give an
    // empty string, so a check that the result is not empty also proves that the network was not
    // built twice.
    std::string glueSolver()
    {
        const Strings solvers = ofType("GlueSolver");
        return solvers.size() == 1 ? solvers[0] : "";
    }
    // Cuts the long path twice: |a|b|c becomes |a|b, then b. For a node at the root the first cut
    // leaves an empty string, rfind finds nothing, and npos + 1 wraps to 0, so the result is
    // empty. An empty result therefore means "directly under the world". When several nodes share
    // the name, the first one listed is used.
    std::string parentOf(const std::string& node)
    {
        const std::string path = list("ls -l " + node).at(0);
        const std::string above = path.substr(0, path.rfind('|'));
        return above.substr(above.rfind('|') + 1);
    }
};

TEST_F(RigidGlue, PiecesRideTheLayerThroughOneNetworkAndTakeMatchingElements)
{
    for (const char* rock : {"rock1", "rock2", "rock3"}) ok(std::string("polyCube -n ") + rock);
    // The layer is selected along with the rocks. The three names returned below show that it is
    // not taken for a piece itself.
    ok("select -r rock1 rock2 rock3 plate_lyr1");
    EXPECT_EQ(list("rbhook -glue plate_lyr1"), (Strings{"plate_gObj1", "plate_gObj2", "plate_gObj3"}));

    // The network: control surface, the layer's first two targets, its own particles.
    const std::string g = glueSolver();
    // The plug names below are built from g, so an empty name has to end the test here.
    ASSERT_FALSE(g.empty());
    EXPECT_EQ(source(g + ".SourceCG"), "plateShape.worldSpace[0]");
    EXPECT_EQ(source(g + ".TargetCG[0]"), "plate_lyr1_deformShape.worldSpace[0]");
    EXPECT_EQ(source(g + ".TargetCG[1]"), "plate_lyr1_pressureShape.worldSpace[0]");
    EXPECT_EQ(source(g + ".Owner"), "plate_lyr1.message");
    EXPECT_EQ(source(g + ".Time"), "time1.outTime");
    EXPECT_EQ(source(g + ".ParticleData"), "plate_gParticleShape1.fieldData");
    EXPECT_EQ(source(g + ".ParticleEvent"), "plate_gParticleShape1.event");
    EXPECT_EQ(source("plate_gParticleShape1.inputForce[0]"), g + ".OutParticleForce");
    EXPECT_EQ(source("plate_gParticleShape1.currentTime"), "time1.outTime");
    // The short name of inheritsTransform. The particle transform sits below the layer, as the
    // next two checks show, but must not take over its motion.
    EXPECT_EQ(ok("getAttr plate_gParticle1.it"), "0");
    EXPECT_EQ(parentOf("plate_gParticle1"), "plate_gObjects1");
    EXPECT_EQ(parentOf("plate_gObjects1"), "plate_lyr1");

    // Each piece: glue transform as parent, body and glue object on matching elements, and the
    // handler's free record slots (its slot 0 records the layer's debris).
    for (int p = 0; p < 3; ++p) {
        // Names count from 1 and elements from 0: p = 0 stands for rock1, plate_gObj1 and element
        // [0], but for record slot 1, since slot 0 is taken.
        const std::string rock = "rock" + std::to_string(p + 1), gObj = "plate_gObj" + std::to_string(p + 1);
        const std::string e = "[" + std::to_string(p) + "]";
        SCOPED_TRACE(rock);
        EXPECT_EQ(parentOf(rock), gObj);
        EXPECT_EQ(parentOf(gObj), "plate_gObjects1");
        const std::string bodyOut = source(g + ".InDetailInfo" + e);
        ASSERT_FALSE(bodyOut.empty());
        // A source reads node.attribute, so cutting at the first dot leaves the node whose other
        // plugs are checked next.
        const std::string body = bodyOut.substr(0, bodyOut.find('.'));
        EXPECT_EQ(source(body + ".GeometryMatrix"), rock + ".matrix");
        EXPECT_EQ(source(body + ".GeometryShapeRotPivot"), rock + ".rotatePivot");
        const std::string shape = source(body + ".GeometryShape[0].GeometryShapeMsg");
        // The message has to come from a shape directly under the rock, not from the rock's
        // transform.
        EXPECT_EQ(parentOf(shape.substr(0, shape.find('.'))), rock);
        EXPECT_EQ(source("ZqSolver1.InDetailInfo" + e), g + ".OutDetailInfo" + e);
        const std::string glueObject = source(gObj + ".translate");
        ASSERT_FALSE(glueObject.empty());
        const std::string object = glueObject.substr(0, glueObject.find('.'));
        // The piece makes a round trip: body to glue solver to ZqSolver1 and back out to the glue
        // object, on the same element p all the way. A mismatch at one link would move one rock
        // with the result of another.
        EXPECT_EQ(source(object + ".InDetailInfo"), "ZqSolver1.OutDetailInfo" + e);
        EXPECT_EQ(source(object + ".InTranslate"), g + ".OutTranslate" + e);
        EXPECT_EQ(source(object + ".RecordIndex"), "plate_quarbData1.RecordIndex[" + std::to_string(p + 1) + "]");
        EXPECT_EQ(source(object + ".RecordInfo"), "plate_quarbData1.RecordInfo");
    }

    // A second run passes the glued piece over, reuses the group and the network.
    ok("polyCube -n rock4");
    // rock1 already hangs below plate_gObj1. Selecting it again must neither give it a second body
    // nor use up a number, so rock4 gets plate_gObj4 and element 3.
    ok("select -r rock1 rock4");
    EXPECT_EQ(list("rbhook -glue plate_lyr1"), Strings{"plate_gObj4"});
    EXPECT_EQ(ofType("GlueSolver").size(), 1u);
    EXPECT_EQ(ofType("ZqRigidBody").size(), 4u);
    EXPECT_EQ(source("ZqSolver1.InDetailInfo[3]"), g + ".OutDetailInfo[3]");
    // Compares the grandparents, the objects group above each glue transform, without relying on
    // the name the group has after the second run.
    EXPECT_EQ(parentOf(parentOf("rock4")), parentOf(parentOf("rock1")));

    // Undo takes the run back, piece and all.
    ok("undo");
    // One undo covers the whole second run: the fourth body goes and rock4 is back under the
    // world, while the three pieces of the first run keep theirs.
    EXPECT_EQ(ofType("ZqRigidBody").size(), 3u);
    EXPECT_EQ(parentOf("rock4"), "");
}

TEST_F(RigidGlue, NameGivesThePrefixAndTheSolverOptionRunsBeforeGluing)
{
    ok("polyCube -n rock1");
    ok("polyCube -n rock2");
    ok("select -r rock1");
    // The prefix changes the names of the glue nodes only; the layer is still addressed as
    // plate_lyr1.
    ok("rbhook -name wall -glue plate_lyr1");
    EXPECT_TRUE(exists("wall_gObj1"));
    EXPECT_TRUE(exists("wall_gObjects1"));
    EXPECT_TRUE(exists("wall_gParticle1"));

    // One rock has been glued so far, so the first body in the list is rock1's.
    const std::string body = ofType("ZqRigidBody").at(0);
    // The order matters: ending on 0 gives the refused values below a known option that they must
    // leave alone.
    for (const char* value : {"1", "0"}) {
        ok(std::string("rbhook -setgluesolver plate_lyr1 ") + value);
        EXPECT_EQ(ok("getAttr " + body + ".SolverOption"), value);
    }
    // The option is an enum of two: a value outside it is refused, naming the layer.
    for (const char* value : {"7", "-1", "2147483647"}) {
        EXPECT_NE(refused(std::string("rbhook -setgluesolver plate_lyr1 ") + value)
                      .find(std::string("-setgluesolver plate_lyr1 ") + value + ": the solver option is 0"),
                  std::string::npos)
            << errors;
        EXPECT_EQ(ok("getAttr " + body + ".SolverOption"), "0");
    }
    // plate's message feeds no glue solver; undo and redo take the option back and set it again.
    EXPECT_NE(refused("rbhook -sgs plate 1").find("plate owns no GlueSolver"), std::string::npos) << errors;
    EXPECT_EQ(ok("getAttr " + body + ".SolverOption"), "0");
    ok("rbhook -sgs plate_lyr1 1");
    ok("undo");
    EXPECT_EQ(ok("getAttr " + body + ".SolverOption"), "0");
    ok("redo");
    EXPECT_EQ(ok("getAttr " + body + ".SolverOption"), "1");
    // Puts the option back to 0, so that the 1 expected after the next command can only come from
    // that command.
    ok("undo");

    ok("select -r rock2");
    // Both flags in one command: the option is set while rock1's body is the only one in the
    // network, and rock2 is glued afterwards. Gluing first would give both bodies 1, instead of 1
    // for rock1 and 0 for rock2.
    ok("rbhook -sgs plate_lyr1 1 -glue plate_lyr1");
    EXPECT_EQ(ok("getAttr " + body + ".SolverOption"), "1");
    // rock2 is the second piece on the same glue solver, hence element 1.
    const std::string second = source(glueSolver() + ".InDetailInfo[1]");
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(ok("getAttr " + second.substr(0, second.find('.')) + ".SolverOption"), "0");
}

TEST_F(RigidGlue, IntermediateTargetsLeaveTheirInputsOutAndTheRestIsBuilt)
{
    // Both target shapes are hidden from the gluing before it runs; plateShape stays as it was, so
    // SourceCG must still be connected.
    ok("setAttr plate_lyr1_deformShape.intermediateObject 1");
    ok("setAttr plate_lyr1_pressureShape.intermediateObject 1");
    ok("polyCube -n rock");
    ok("select -r rock");
    ok("rbhook -glue plate_lyr1");
    const std::string g = glueSolver();
    ASSERT_FALSE(g.empty());
    EXPECT_EQ(source(g + ".TargetCG[0]"), "");
    EXPECT_EQ(source(g + ".TargetCG[1]"), "");
    EXPECT_EQ(source(g + ".SourceCG"), "plateShape.worldSpace[0]");
    // Without a target there is no record handler to reach: the piece is glued unrecorded.
    EXPECT_EQ(parentOf("rock"), "plate_gObj1");
    // The glue object is reached through the transform it drives, which also shows that the piece
    // itself is wired although the record link stays empty.
    const std::string object = source("plate_gObj1.translate");
    EXPECT_EQ(source(object.substr(0, object.find('.')) + ".RecordInfo"), "");
}

TEST_F(RigidGlue, NestedPiecesAndLayersWithoutControlSurfaceAreRefused)
{
    ok("polyCube -n outer");
    ok("polyCube -n inner");
    ok("parent inner outer");
    // Both the parent and its child are selected. The child is reported and passed over, yet the
    // command succeeds, because outer can still be glued.
    ok("select -r outer inner");
    EXPECT_EQ(stdoutOf("rbhook -glue plate_lyr1"), "ERROR: |outer|inner lies below another selected piece \n");
    EXPECT_EQ(parentOf("outer"), "plate_gObj1");
    // inner stays where it was and travels with outer, which is why one body is enough.
    EXPECT_EQ(parentOf("inner"), "outer");
    EXPECT_EQ(ofType("ZqRigidBody").size(), 1u);

    // An empty transform exists as a node but has no surface below it, so here the whole command
    // fails instead of skipping a piece.
    ok("group -em -n lonely");
    ok("polyCube -n rock");
    ok("select -r rock");
    EXPECT_EQ(stdoutOfRefused("rbhook -glue lonely"), "ERROR: lonely has no QuarbSurface fed by a control surface \n");
    EXPECT_NE(errors.find("lonely is not a layer made by quarbhook -newquarb"), std::string::npos) << errors;
    // The counts are those left by the first half of the test, and rock is still under the world:
    // the refusal comes before anything is built.
    EXPECT_EQ(ofType("GlueSolver").size(), 1u);
    EXPECT_EQ(ofType("ZqRigidBody").size(), 1u);
    EXPECT_EQ(parentOf("rock"), "");
}

} // namespace

namespace {

TEST_F(RigidGlue, UndoAndRedoGiveBackTheGluedSceneAsBuilt)
{
    // Each run renames the objects group; whatever a run queued must still find its nodes when
    // undo and redo replay it, and released pieces must not inherit the layer's motion.
    struct Case {
        const char* what;
        std::vector<std::string> runs;
    };
    const Case cases[] = {
        {"one run", {"select -r rock1; rbhook -glue plate_lyr1"}},
        {"a named run after it",
         {"select -r rock1; rbhook -glue plate_lyr1", "select -r rock2; rbhook -name wall -glue plate_lyr1"}},
    };
    for (const Case& c : cases) {
        // Replaces the scene made by SetUp, so that both cases start from the same names and
        // element numbers.
        ok("file -f -new");
        ok("nurbsPlane -n plate");
        ok("select -r plate");
        ok("quarbhook -new");
        ok("polyCube -n rock1");
        ok("polyCube -n rock2");
        // Drops what the set-up may have said; the check at the end then covers the runs, the
        // undos and the redos.
        errors.clear();
        const std::vector<std::string> before = sceneState();
        for (const std::string& run : c.runs) ok(run);
        // One run gives 2 undo entries, two runs give 4. Undoing fewer would leave part of the
        // gluing in place and the comparison with before would fail.
        const std::size_t entries = 2 * c.runs.size(); // each run selects, then glues
        const std::vector<std::string> after = sceneState();
        const Strings particles = list("ls -type particle \"*_gParticleShape*\"");
        // Also holds after the named run, which must reuse the particles of the first run instead
        // of adding a second set.
        ASSERT_EQ(particles.size(), 1u) << c.what;
        const std::string particleTransform = parentOf(particles[0]);
        EXPECT_EQ(ok("getAttr " + particleTransform + ".inheritsTransform"), "0") << c.what;
        for (std::size_t i = 0; i < entries; ++i) ok("undo");
        EXPECT_EQ(stateChanges(before), "") << c.what;
        for (std::size_t i = 0; i < entries; ++i) ok("redo");
        EXPECT_EQ(stateChanges(after), "") << c.what;
        EXPECT_EQ(errors, "") << c.what;
    }
}

TEST_F(RigidGlue, OnlyTheGroupTheGluingMadeHoldsTheGluedObjects)
{
    // A set-up whose own names hold "Objects", and a transform of the user's under its layer.
    ok("file -f -new");
    // The word is already in the plane's name, and so in wallObjects_lyr1 and its shapes. Finding
    // the glue group by "Objects" alone would hit these nodes too.
    ok("nurbsPlane -n wallObjects");
    ok("select -r wallObjects");
    ok("quarbhook -new");
    // A sibling of the future glue group, placed exactly where a search below the layer would
    // look.
    ok("createNode transform -n myObjects -p wallObjects_lyr1");
    ok("polyCube -n rock1");
    ok("polyCube -n rock2");
    ok("select -r rock1");
    ok("rbhook -glue wallObjects_lyr1");
    // Both nodes still answer to their old names, so neither was taken for the glue group and
    // renamed.
    EXPECT_TRUE(exists("wallObjects_lyr1_deformShape"));
    EXPECT_TRUE(exists("myObjects"));
    // Goes up from the rock, past its glue transform, to the group that really holds it.
    const std::string group = parentOf(parentOf("rock1"));
    EXPECT_EQ(group, "wallObjects_gObjects1");
    EXPECT_EQ(parentOf(group), "wallObjects_lyr1");
    EXPECT_EQ(ok("nodeType " + group), "transform");
    // A later run, named otherwise, finds the group again.
    ok("select -r rock2");
    ok("rbhook -name wall -glue wallObjects_lyr1");
    // The second run renames the group it found from wallObjects_gObjects1 to wall_gObjects1.
    // rock1 must report the new name as well, which shows it is the same group and not a new one
    // beside it.
    EXPECT_EQ(parentOf(parentOf("rock2")), "wall_gObjects1");
    EXPECT_EQ(parentOf(parentOf("rock1")), "wall_gObjects1");
    EXPECT_EQ(list("ls -type transform \"*_gObjects*\"").size(), 1u);
}

} // namespace
