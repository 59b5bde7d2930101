// The MEL lines the plug-in builds and runs, in their exact shapes, against a stand-in scene.
// Lines whose commands belong to host parts that come later (particles, fluids) are checked
// to parse into the right words.
#include "MelSceneFixture.h"

#include "mel/MelParser.h"

#include <maya/MDGModifier.h>
#include <maya/MDagModifier.h>
#include <maya/MSelectionList.h>
#include <maya/MStringArray.h>

namespace {

// The words of a one-command line, as the command would receive them.
std::vector<std::string> wordsOf(const std::string& line)
{
    // The line is parsed but not run, so a command the host does not know still gives its words.
    kx::mel::MelParser parser(line);
    auto program = parser.parseProgram();
    // The line must hold exactly one statement, and that statement must be a command call. The two
    // casts below are unchecked and rely on it.
    EXPECT_EQ(program->statements.size(), 1u) << line;
    const auto& stmt = static_cast<const kx::mel::ExprStmt&>(*program->statements[0]);
    const auto& call = static_cast<const kx::mel::CallExpr&>(*stmt.expr);
    std::vector<std::string> words{call.name};
    // The argument values are read after parsing, so the quotes of a quoted word are gone:
    // "temperature" with quotes in the line comes back as the bare word.
    for (const auto& a : call.constArgs)
        words.push_back(a.value.asString());
    return words;
}

} // namespace

TEST_F(MelScene, LoadTimeGlobalsAndMenuScripts)
{
    // The global has to outlive the call that declares it, since the query further down is a
    // separate call to executeCommand.
    ASSERT_TRUE(MGlobal::executeCommand("global int $QK_RampVersion = 3", false, false));
    ASSERT_TRUE(MGlobal::executeCommand("global string $QK_CURRENTRIGIDSOLVER", false, false));
    // The menu scripts are not installed here: the lines fail cleanly, the host goes on.
    EXPECT_FALSE(MGlobal::executeCommand("source \"CreateQuarbCodeMenu\"", false, false));
    EXPECT_FALSE(MGlobal::executeCommand("UpdateQuarbWindow", false, false));
    int version = 0;
    // A bare variable is a whole line here: its value becomes the result, and the int overload
    // hands it back.
    ASSERT_TRUE(MGlobal::executeCommand("$QK_RampVersion", version));
    EXPECT_EQ(version, 3);
}

TEST_F(MelScene, CurrentSolverGlobalThroughPrint)
{
    ASSERT_TRUE(MGlobal::executeCommand("global string $QK_CURRENTRIGIDSOLVER", false, false));
    // This assigns without declaring again, so it works because the line above made the global
    // known to the interpreter.
    ASSERT_TRUE(MGlobal::executeCommand("$QK_CURRENTRIGIDSOLVER = \"ZqSolver1\"", true, true));
    MString result;
    // The printed text comes back by two routes: as the command's result, and through the
    // fixture's output callback, which appends it to printed.
    ASSERT_TRUE(MGlobal::executeCommand("print $QK_CURRENTRIGIDSOLVER", result, true, true));
    EXPECT_EQ(result, "ZqSolver1");
    // Checked before the second print, because printed accumulates and would by then hold both
    // names, one after the other.
    EXPECT_EQ(printed, "ZqSolver1");
    // Queued on a modifier, the assignment runs at doIt.
    MDGModifier mod;
    // The call only stores the line. Until doIt the global still holds ZqSolver1.
    mod.commandToExecute("$QK_CURRENTRIGIDSOLVER = \"ZqSolver2\"");
    mod.doIt();
    ASSERT_TRUE(MGlobal::executeCommand("print $QK_CURRENTRIGIDSOLVER", result, true, true));
    EXPECT_EQ(result, "ZqSolver2");
}

TEST_F(MelScene, QueriesNodesRunEveryEvaluation)
{
    // The starting values differ from the expected ones, and n1 differs from n2, so a query that
    // leaves its variable untouched fails its check.
    double ast = 0, by = 0, n1 = 0, n2 = 2;
    ASSERT_TRUE(MGlobal::executeCommand("playbackOptions -q -ast", ast, false, false));
    ASSERT_TRUE(MGlobal::executeCommand("playbackOptions -q -by", by, false, false));
    EXPECT_EQ(ast, 1.0);
    EXPECT_EQ(by, 1.0);
    MString root, scene;
    // The short flag with -q and the long flag without it must give the same root.
    ASSERT_TRUE(MGlobal::executeCommand("workspace -q -fn", root, false, false));
    EXPECT_EQ(root.str(), host().workspaceRoot);
    ASSERT_TRUE(MGlobal::executeCommand("workspace -fullName", root, false, false));
    EXPECT_EQ(root.str(), host().workspaceRoot);
    ASSERT_TRUE(MGlobal::executeCommand("file -q -sceneName -shn -wcn", scene, false, false));
    // SetUp ran a forced new scene, so no scene name is set.
    EXPECT_EQ(scene, "");
    int isDir = 0;
    // The folder is put in quotes because a path contains characters that are not part of a plain
    // MEL word.
    ASSERT_TRUE(MGlobal::executeCommand(MString("filetest -d \"") + ::testing::TempDir().c_str() + "\"", isDir));
    EXPECT_EQ(isDir, 1);
    // The product 0.125 * 3.0 is exactly 0.375 in binary, so both lines carry the same number and
    // their results can be compared with plain equality.
    ASSERT_TRUE(MGlobal::executeCommand(MString("noise ") + 0.125 * 3.0, n1));
    ASSERT_TRUE(MGlobal::executeCommand(MString("noise ") + 0.375, n2));
    EXPECT_EQ(n1, n2);
    // Numbers appended to lines in their shortest form read back exactly.
    ok("createNode kxDoubler -n d");
    ok("addAttr -ln val -at double d");
    // The values cover a fraction with no exact binary form, exponents, sixteen and seventeen
    // digits, and a subnormal. Too few digits in the appended text would change the number read
    // back. Equality treats -0.0 and 0.0 as the same, so the sign of zero is not part of this
    // check.
    for (double v : {0.1, 1e-7, 99.99999999999999, -0.0, 12345.678901234567, 2.5e-310}) {
        ASSERT_TRUE(MGlobal::executeCommand(MString("setAttr d.val ") + v));
        double back = 1;
        ASSERT_TRUE(MGlobal::executeCommand("getAttr d.val", back));
        EXPECT_EQ(back, v);
    }
}

TEST_F(MelScene, CleanerLinesListDeleteAndForce)
{
    ok("createNode kxDoubler -n a");
    ok("createNode kxDoubler -n b");
    ok("createNode kxDoubler -n c");
    MStringArray found;
    ASSERT_TRUE(MGlobal::executeCommand("lsType \"kxDoubler\"", found, true, false));
    // Three nodes plus the closing mark that lsType appends make four entries.
    ASSERT_EQ(found.length(), 4u);
    EXPECT_EQ(found[3], "<done>");
    // Select by the found names, then a bare delete acts on the selection.
    MSelectionList sel;
    // The bound leaves out the closing mark. Writing k + 1 < length avoids subtracting from an
    // unsigned length, which would wrap around for an empty array. Here k runs over 0, 1 and 2,
    // and c is left out of the selection.
    for (unsigned k = 0; k + 1 < found.length(); ++k)
        if (found[k] != "c") sel.add(found[k]);
    MGlobal::selectCommand(sel);
    ASSERT_TRUE(MGlobal::executeCommand("delete", true, false));
    EXPECT_EQ(list("ls -type kxDoubler"), (Names{"c"}));
    // An empty selection: the line fails, nothing else happens.
    EXPECT_FALSE(MGlobal::executeCommand("delete", true, false));
    // The bare delete above had nothing left to act on, because deleted nodes drop out of the
    // selection, so c has to be named.
    ASSERT_TRUE(MGlobal::executeCommand("delete c", true, false));
    // getAttr only to force one compute.
    ok("createNode kxDoubler -n e");
    ok("setAttr e.input 2");
    // Setting the input does not compute, so this read causes the one compute that is counted. The
    // outputs of a, b and c were not read, and the count therefore belongs to e alone.
    ASSERT_TRUE(MGlobal::executeCommand("getAttr e.output", true, false));
    EXPECT_EQ(KxDoubler::computeCount, 1);
}

TEST_F(MelScene, QueuedSetAttrLinesAndPerParticleAttributes)
{
    ok("createNode kxDoubler -n shape");
    MDGModifier mod;
    // The lines run in the order they were queued. The lock comes last because a locked input
    // would refuse the value 4.
    mod.commandToExecute("setAttr shape.nodeState 2");
    mod.commandToExecute("setAttr shape.input 4");
    mod.commandToExecute("setAttr -l true shape.input");
    mod.doIt();
    EXPECT_EQ(ok("getAttr shape.nodeState"), "2");
    // An unblocked node would give 2 * 4 = 8 here.
    EXPECT_EQ(ok("getAttr shape.output"), "0"); // blocked: never computes
    EXPECT_EQ(ok("getAttr -l shape.input"), "1");
    mod.undoIt();
    EXPECT_EQ(ok("getAttr shape.nodeState"), "0");
    EXPECT_EQ(ok("getAttr -l shape.input"), "0");
    // The node is no longer blocked, so this 0 is 2 * 0 and shows that the input went back too. An
    // input left at 4 would read as 8.
    EXPECT_EQ(ok("getAttr shape.output"), "0");
    for (const char* attr : {"event", "debrisType", "justCreated", "rigidID"})
        ASSERT_TRUE(MGlobal::executeCommand(MString("addAttr -ln ") + attr + " -dt doubleArray shape", true, false));
    EXPECT_EQ(ok("getAttr -type shape.rigidID"), "doubleArray");
    // A user-given attribute name that does not exist makes its line fail, and only that line.
    MDGModifier user;
    // The bad line is queued first, so the 1.5 read below proves that the queue went on past it.
    // The input can be set because the undo above also removed its lock.
    user.commandToExecute("setAttr shape.NoSuchAttr 0.5");
    user.commandToExecute("setAttr shape.input 1.5");
    user.doIt();
    EXPECT_EQ(ok("getAttr shape.input"), "1.5");
}

TEST_F(MelScene, DagLinesRunOnTheirPathsAndUndoWithTheModifier)
{
    // The stand-in scene: a layer group holding a wall surface, a piece and a glue transform.
    ok("group -em -name layer");
    ok("nurbsPlane -w 2 -d 1 -ax 0 1 0 -n wall");
    ok("parent wall layer");
    // A scale other than 1 gives the makeIdentity line something to freeze, and gives the undo
    // something to restore.
    ok("setAttr wall.scale 2 1 3");
    ok("createNode transform -n piece1 -p layer");
    ok("createNode mesh -n piece1Shape -p piece1");
    ok("createNode transform -n glue1 -p layer");
    // The new parent is moved by 1 in x, so that a change of parent could show up in where piece1
    // stands.
    ok("setAttr glue1.translate 1 0 0");
    ok("createNode groupId -n G1");
    ok("createNode shadingEngine -n SG");
    ok("createNode transform -n orig -p layer");

    // Paths are looked up when a line runs, not when it is queued. The lines before the parent
    // command use |layer|piece1 and those after it use |layer|glue1|piece1, a path that does not
    // exist yet while the queue is being filled. Changing the order would break the lookups.
    MDagModifier mod;
    for (const char* attr : {"translate", "rotate", "scale"})
        mod.commandToExecute(MString("setAttr -l true |layer|orig.") + attr);
    mod.commandToExecute("setAttr |layer|piece1.visibility 0");
    mod.commandToExecute("setAttr piece1Shape.template 1");
    mod.commandToExecute("setAttr |layer|piece1.it 0");
    mod.commandToExecute("makeIdentity -apply true -scale true |layer|wall");
    mod.commandToExecute("parent |layer|piece1 |layer|glue1");
    // The three connections tie an object group to a set: the group id feeds element 3 of the
    // shape's first instance, that whole element goes to the shading engine as a member, and the
    // id node is linked by its message.
    mod.commandToExecute("connectAttr G1.groupId |layer|glue1|piece1|piece1Shape.instObjGroups[0].objectGroups[3].objectGroupId");
    mod.commandToExecute("connectAttr |layer|glue1|piece1|piece1Shape.instObjGroups[0].objectGroups[3] SG.dagSetMembers[0]");
    mod.commandToExecute("connectAttr G1.message SG.groupNodes[0]");
    ASSERT_TRUE(mod.doIt());
    EXPECT_EQ(ok("getAttr -l orig.translate"), "1");
    // The lock was put on the compound attributes, and a child such as sz must report it as well.
    EXPECT_EQ(ok("getAttr -l orig.sz"), "1");
    EXPECT_EQ(ok("getAttr piece1.visibility"), "0");
    EXPECT_EQ(ok("getAttr piece1Shape.template"), "1");
    EXPECT_EQ(ok("getAttr piece1.inheritsTransform"), "0");
    EXPECT_EQ(list("getAttr wall.scale"), (Names{"1", "1", "1"}));
    EXPECT_EQ(list("ls -l piece1"), (Names{"|layer|glue1|piece1"}));
    // By the time of the parent line piece1 no longer inherits its parent's transform, so its own
    // translate is its world position. Making up for the parent's offset of 1 would show here as
    // -1.
    EXPECT_EQ(list("xform -q -ws -t piece1"), (Names{"0", "0", "0"})); // kept its place
    EXPECT_EQ(list("listConnections -p true G1.groupId"),
              (Names{"piece1Shape.instObjGroups[0].objectGroups[3].objectGroupId"}));
    // Asked by node instead of by plug, the sources come back as node names: the shape through
    // dagSetMembers, the id node through groupNodes.
    EXPECT_EQ(list("listConnections -s true -d false SG"), (Names{"piece1Shape", "G1"}));
    // One undo takes back the whole queue, including the move in the hierarchy, which is why
    // piece1 is found at its old path below.
    ASSERT_TRUE(mod.undoIt());
    EXPECT_EQ(ok("getAttr -l orig.translate"), "0");
    EXPECT_EQ(ok("getAttr piece1.visibility"), "1");
    EXPECT_EQ(list("getAttr wall.scale"), (Names{"2", "1", "3"}));
    EXPECT_EQ(list("ls -l piece1"), (Names{"|layer|piece1"}));
    EXPECT_EQ(list("listConnections G1.groupId"), Names{});
    EXPECT_EQ(list("listConnections -s true -d false SG"), Names{});

    // Per-particle attributes, by the shape's name and then by its full path.
    ok("createNode transform -n debris");
    ok("createNode particle -n debrisShape -p debris");
    ASSERT_TRUE(MGlobal::executeCommand("addAttr -ln event -dt doubleArray debrisShape", true, false));
    for (const char* attr : {"debrisType", "justCreated", "rigidID"})
        ASSERT_TRUE(MGlobal::executeCommand(MString("addAttr -ln ") + attr + " -dt doubleArray |debris|debrisShape",
                                            true, false));
    EXPECT_EQ(ok("getAttr -type |debris|debrisShape.rigidID"), "doubleArray");

    // Run at once: the profile group, its curves and the recoil curve, by the names they return.
    ASSERT_TRUE(MGlobal::executeCommand("group -em -name Profiles", true, false));
    MStringArray made;
    ASSERT_TRUE(MGlobal::executeCommand("circle -c 0 0 0 -nr 0 0 1 -sw 360 -r 0.5 -d 1 -ut 0 -tol 0.01 -s 8 -ch 1",
                                        made, true, false));
    // At least one name is enough, because only the first, the transform, is used. With history
    // on, the circle may return more.
    ASSERT_GE(made.length(), 1u);
    ASSERT_TRUE(MGlobal::executeCommand(MString("parent ") + made[0] + " Profiles", true, false));
    // A closed curve of degree 1 repeats its first point at the end. Five points need 5 + 1 - 1 =
    // 5 knots, here -1 to 3.
    ASSERT_TRUE(MGlobal::executeCommand("curve -d 1 -per on -p 0.5 0.5 0 -p -0.5 0.5 0 -p -0.5 -0.5 0 -p 0.5 -0.5 0 "
                                        "-p 0.5 0.5 0 -k -1 -k 0 -k 1 -k 2 -k 3",
                                        made, true, false));
    ASSERT_GE(made.length(), 1u);
    ASSERT_TRUE(MGlobal::executeCommand(MString("parent ") + made[0] + " Profiles", true, false));
    EXPECT_EQ(list("ls -l -type nurbsCurve"), (Names{"|Profiles|nurbsCircle1|nurbsCircleShape1", "|Profiles|curve1|curveShape1"}));
    ASSERT_TRUE(MGlobal::executeCommand("createNode animCurveTU", made, true, false));
    // The array still held the names from the curve line. A length of exactly 1 shows that a call
    // replaces its contents and does not append.
    ASSERT_EQ(made.length(), 1u);
    EXPECT_EQ(ok(std::string("nodeType ") + made[0].asChar()), "animCurveTU");
}

// A plain TEST without the fixture, since parsing needs no scene.
TEST(MelPluginLines, LinesOfLaterHostPartsParseIntoTheirWords)
{
    // The count is 1 for the command, 2 for the object, 4 for the position, 2 + 4 for the velocity
    // and 2 + 2 for each of the two float attributes: 21. It holds only if 1e-05 and -1 each stay
    // a single word.
    EXPECT_EQ(wordsOf("emit -object |p|pShape -position 1 2 3 -attribute velocity -vectorValue 0 1e-05 0 "
                      "-attribute debrisType -floatValue 1 -attribute rigidID -floatValue -1")
                  .size(),
              21u);
    // The double space after the quoted word must not produce an empty word.
    EXPECT_EQ(wordsOf("setFluidAttr -at \"temperature\"  -ad -fv 0.5 -xi 1 -yi 2 -zi 3 fluidShape1"),
              (Names{"setFluidAttr", "-at", "temperature", "-ad", "-fv", "0.5", "-xi", "1", "-yi", "2", "-zi", "3",
                     "fluidShape1"}));
}
