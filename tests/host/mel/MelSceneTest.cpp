// The host commands on a small scene.
#include "MelSceneFixture.h"

#include <maya/MFileIO.h>
#include <maya/MMessage.h>
#include <maya/MSceneMessage.h>
#include <maya/MSelectionList.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

// The one definition of the statics that the shared header declares. A second one in another
// source file would break the link.
MObject KxDoubler::input, KxDoubler::output, KxDoubler::values;
int KxDoubler::computeCount = 0;



TEST_F(MelScene, CreateRenameDeleteAndNames)
{
    EXPECT_EQ(ok("createNode kxDoubler -n dbl"), "dbl");
    EXPECT_EQ(ok("createNode kxDoubler -n dbl"), "dbl1"); // taken: lowest free number
    // Without -n the type name is the base and a number is added from the start, so the first node
    // is kxDoubler1 and not kxDoubler.
    EXPECT_EQ(ok("createNode kxDoubler"), "kxDoubler1");
    EXPECT_EQ(ok("objExists dbl"), "1");
    EXPECT_EQ(ok("objExists dbl.output"), "1");
    EXPECT_EQ(ok("objExists dbl.noSuch"), "0");
    EXPECT_EQ(ok("nodeType dbl"), "kxDoubler");
    EXPECT_EQ(ok("rename dbl1 other"), "other");
    // Names that are not single words are refused, so no name can carry MEL.
    fails("createNode kxDoubler -n \"x; delete -all\"", "not a valid node name");
    fails("createNode kxDoubler -n \"a b\"", "not a valid node name");
    fails("rename other \"o|x\"", "not a valid node name");
    fails("rename other \"1abc\"", "not a valid node name");
    fails("createNode noSuchType", "unknown node type");
    // The refused renames above must leave the node under its old name.
    EXPECT_EQ(ok("objExists other"), "1");
    ok("delete other");
    EXPECT_EQ(ok("objExists other"), "0");
    fails("delete other", "No object matches name: other");
    // The time node belongs to the scene itself and is protected, unlike nodes made by createNode.
    fails("delete time1", "cannot be deleted");
}

TEST_F(MelScene, SetAttrGetAttrForcesEvaluation)
{
    ok("createNode kxDoubler -n d");
    ok("setAttr d.input 3");
    EXPECT_EQ(KxDoubler::computeCount, 0); // lazy: nothing computes until read
    // The first read computes 2 * 3, and the count goes from 0 to 1.
    EXPECT_EQ(ok("getAttr d.output"), "6");
    EXPECT_EQ(KxDoubler::computeCount, 1);
    ok("setAttr d.in 1000"); // short name; the hard maximum clamps
    EXPECT_EQ(ok("getAttr d.input"), "100");
    // Each refusal has its own reason, checked by a part of the message: a word that is no number,
    // too many values, an unknown attribute, an unknown node, and an attribute made read-only by
    // the node type.
    fails("setAttr d.input abc", "not a number");
    fails("setAttr d.input 1 2", "takes 1 value");
    fails("setAttr d.noSuch 1", "No attribute matches");
    fails("setAttr nobody.input 1", "No object matches name");
    fails("setAttr d.output 1", "not writable");
    // Locking.
    ok("setAttr -l true d.input");
    EXPECT_EQ(ok("getAttr -l d.input"), "1");
    fails("setAttr d.input 5", "locked");
    // Both spellings of the flag and of the boolean are accepted: -l true above, -lock off here.
    // The set that follows succeeds only if the lock is really gone.
    ok("setAttr -lock off d.input");
    ok("setAttr d.input 5");
    EXPECT_EQ(ok("getAttr d.output"), "10");
    // Data: a double array with its count first.
    ok("setAttr d.values -type doubleArray 3 1 2.5 -4");
    // The leading 3 was the count and is not part of the stored values.
    EXPECT_EQ(list("getAttr d.values"), (Names{"1", "2.5", "-4"}));
    // The line announces four elements and gives two.
    fails("setAttr d.values -type doubleArray 4 1 2", "element count");
}

TEST_F(MelScene, AddAttrDynamicAttributes)
{
    ok("createNode kxDoubler -n d");
    // The default of 0.5 must be readable at once, without a set.
    ok("addAttr -ln weight -sn w -at double -dv 0.5 -min 0 -max 1 d");
    EXPECT_EQ(ok("getAttr d.weight"), "0.5");
    ok("setAttr d.w 3");
    // Dynamic attributes keep their hard limits as well: 3 is clamped to the maximum of 1, and
    // setting by the short name w reaches the same attribute.
    EXPECT_EQ(ok("getAttr d.weight"), "1");
    // Data attributes are declared with -dt, numeric ones with -at.
    ok("addAttr -ln event -dt doubleArray d");
    ok("setAttr d.event -type doubleArray 2 7 8");
    EXPECT_EQ(list("getAttr d.event"), (Names{"7", "8"}));
    ok("addAttr -ln label -dt \"string\" d");
    ok("setAttr d.label -type \"string\" \"hello there\"");
    EXPECT_EQ(ok("getAttr d.label"), "hello there");
    ok("addAttr -ln flag -at bool d");
    ok("setAttr d.flag true");
    EXPECT_EQ(ok("getAttr d.flag"), "1");
    // A long name can be added once per node.
    fails("addAttr -ln weight -at double d", "already has");
    fails("addAttr -ln \"bad name\" -at double d", "not a valid attribute name");
    fails("addAttr -ln x -at matrix4 d", "not supported");
}

TEST_F(MelScene, ConnectionsAndListConnections)
{
    ok("createNode kxDoubler -n a");
    ok("createNode kxDoubler -n b");
    ok("createNode kxDoubler -n c");
    ok("connectAttr a.output b.input");
    ok("setAttr a.input 2");
    // The read travels upstream: a gives 2 * 2 = 4, which enters b.input, and b gives 2 * 4 = 8.
    EXPECT_EQ(ok("getAttr b.output"), "8"); // pulled through the connection
    // An input takes one source at a time. The -f flag in the next line replaces the old source
    // instead of failing.
    fails("connectAttr c.output b.input", "already has an incoming connection");
    ok("connectAttr -f c.output b.input");
    EXPECT_EQ(list("listConnections -s true -d false b"), (Names{"c"}));
    // With -p the answer names the plug at the other end, here on the destination side.
    EXPECT_EQ(list("listConnections -d true -s false -p true c"), (Names{"b.input"}));
    // With -c the result comes in pairs, the queried plug first and its partner second.
    EXPECT_EQ(list("listConnections -c true -p true b.input"), (Names{"b.input", "c.output"}));
    EXPECT_EQ(list("listConnections -type kxDoubler b"), (Names{"c"}));
    // The forced connection above also has to clear the old source's side.
    EXPECT_TRUE(list("listConnections a").empty());
    ok("disconnectAttr c.output b.input");
    fails("disconnectAttr c.output b.input", "not connected");
    EXPECT_TRUE(list("listConnections b").empty());
}

TEST_F(MelScene, LsLsTypeAndSelection)
{
    ok("createNode kxDoubler -n pieceA");
    ok("createNode kxDoubler -n pieceB");
    ok("createNode kxDoubler -n other");
    EXPECT_EQ(list("ls \"piece*\""), (Names{"pieceA", "pieceB"}));
    // The order is that of creation, since sorting by name would put other first.
    EXPECT_EQ(list("ls -type kxDoubler"), (Names{"pieceA", "pieceB", "other"}));
    EXPECT_EQ(list("ls -type time"), (Names{"time1"}));
    EXPECT_EQ(list("lsType kxDoubler"), (Names{"pieceA", "pieceB", "other", "<done>"}));
    // An unknown type is not an error: the list is just empty but for its closing mark.
    EXPECT_EQ(list("lsType NoSuchType"), (Names{"<done>"}));
    ok("select -r pieceB other");
    EXPECT_EQ(list("ls -sl"), (Names{"pieceB", "other"}));
    ok("select -add pieceA");
    // The selection keeps the order in which nodes were picked, so an added node goes to the end.
    EXPECT_EQ(list("ls -sl"), (Names{"pieceB", "other", "pieceA"}));
    ok("select -d other");
    EXPECT_EQ(list("ls -sl"), (Names{"pieceB", "pieceA"}));
    ok("select -cl");
    EXPECT_TRUE(list("ls -sl").empty());
    fails("select -r ghost", "No object matches name: ghost");
    // for-in over ls results
    EXPECT_EQ(ok("string $all; for ($n in `ls -type kxDoubler`) $all += $n + \" \"; $all"), "pieceA pieceB other ");
    // delete with no argument deletes the selection; with an empty selection it fails.
    ok("select -r pieceA pieceB");
    ok("delete");
    EXPECT_EQ(list("ls -type kxDoubler"), (Names{"other"}));
    EXPECT_TRUE(list("ls -sl").empty()); // deleted nodes leave the selection
    fails("delete", "nothing is selected");
}

TEST_F(MelScene, TimePlaybackUnitsWorkspaceFile)
{
    double d = 0;
    ASSERT_TRUE(MGlobal::executeCommand("playbackOptions -q -ast", d));
    EXPECT_EQ(d, 1.0);
    ASSERT_TRUE(MGlobal::executeCommand("playbackOptions -q -aet", d));
    EXPECT_EQ(d, 48.0);
    // The three answers are joined as text: 1, 24 and 1 read 1241.
    EXPECT_EQ(ok("playbackOptions -q -min") + ok("playbackOptions -q -max") + ok("playbackOptions -q -by"), "1241");
    // These changes stay in the host, and SetUp puts the playback options back before the next
    // test.
    ok("playbackOptions -min 5 -max 50 -ast 2 -by 0.5");
    ASSERT_TRUE(MGlobal::executeCommand("playbackOptions -q -by", d));
    EXPECT_EQ(d, 0.5);
    fails("playbackOptions -by 0", "greater than 0");
    fails("playbackOptions -q", "needs one of");
    // currentTime sets time1 and returns the time.
    EXPECT_EQ(ok("currentTime 12"), "12");
    EXPECT_EQ(ok("currentTime -q"), "12");
    // At 24 frames a second, frame 12 is 12 / 24 = 0.5 seconds.
    EXPECT_NEAR(kx::dg::Graph::instance().timeSeconds(), 0.5, 1e-12);
    fails("currentTime soon", "not a time");
    // Units.
    EXPECT_EQ(ok("currentUnit -q -l"), "cm");
    ok("currentUnit -l m -t ntsc");
    EXPECT_EQ(ok("currentUnit -q -l") + " " + ok("currentUnit -q -t"), "m ntsc");
    fails("currentUnit -l parsec", "unknown unit");
    // Puts the units back, because SetUp does not set them by name and later tests count on
    // centimeters and 24 frames a second.
    ok("currentUnit -l cm -t film");
    // Workspace, scene name, file tests.
    EXPECT_EQ(ok("workspace -q -fn"), host().workspaceRoot);
    EXPECT_EQ(ok("workspace -fullName"), host().workspaceRoot);
    EXPECT_EQ(ok("file -q -sceneName -shn -wcn"), "");
    ok("file -rename \"/tmp/shots/wall_v2.mb\"");
    // With -shn the folders are cut off and the last part of the path remains.
    EXPECT_EQ(ok("file -q -sceneName -shn -wcn"), "wall_v2.mb");
    EXPECT_EQ(ok("file -q -sceneName"), "/tmp/shots/wall_v2.mb");
    host().sceneName.clear();
    EXPECT_EQ(ok("filetest -d \"" + ::testing::TempDir() + "\""), "1");
    // A folder that exists is still not a file.
    EXPECT_EQ(ok("filetest -f \"" + ::testing::TempDir() + "\""), "0");
    EXPECT_EQ(ok("filetest -r \"/no/such/path\""), "0");
}

TEST_F(MelScene, NoiseIsDeterministicGradientNoise)
{
    // The lattice variable starts at 1, so that an untouched value cannot pass for the expected 0.
    double a = 0, b = 0, lattice = 1;
    ASSERT_TRUE(MGlobal::executeCommand("noise 0.37", a));
    // Command form and function form must reach the same noise.
    ASSERT_TRUE(MGlobal::executeCommand("noise(0.37)", b));
    EXPECT_EQ(a, b);
    ASSERT_TRUE(MGlobal::executeCommand("noise 3", lattice));
    EXPECT_EQ(lattice, 0.0); // gradient noise is zero at the lattice points
    // The bounds start crossed over, so the first sample replaces both if it lies between -1 and
    // 1.
    double lo = 1, hi = -1, prev = 0;
    double maxStep = 0;
    // 4001 samples run from -20 to 20 in steps of 0.01, which also covers negative arguments and
    // the lattice points.
    for (int k = 0; k <= 4000; ++k) {
        double v = 0;
        ASSERT_TRUE(MGlobal::executeCommand(MString("noise ") + (k * 0.01 - 20.0), v));
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        // The first sample has no neighbor before it, so it is left out of the step measure.
        if (k) maxStep = std::max(maxStep, std::fabs(v - prev));
        prev = v;
    }
    EXPECT_GE(lo, -1.0);
    EXPECT_LE(hi, 1.0);
    EXPECT_LT(lo, -0.3); // it does vary over its range
    EXPECT_GT(hi, 0.3);
    // Over steps of 0.01 this allows a slope below 10, while a jump between lattice cells would
    // stand out.
    EXPECT_LT(maxStep, 0.1); // and is continuous
    fails("noise abc", "not a number");
}

TEST_F(MelScene, UndoAndRedoPerStatement)
{
    ok("createNode kxDoubler -n u");
    // Two statements in one line make two entries on the undo queue, so one undo takes back just
    // the second.
    ok("setAttr u.input 1; setAttr u.input 2");
    ok("undo");
    EXPECT_NE(infos.find("Undo: setAttr u.input 2"), std::string::npos) << infos;
    EXPECT_EQ(ok("getAttr u.input"), "1");
    ok("redo");
    EXPECT_EQ(ok("getAttr u.input"), "2");
    ok("undo; undo");
    // Both sets are undone and the attribute is at its default again.
    EXPECT_EQ(ok("getAttr u.input"), "0");
    ok("undo"); // the creation
    EXPECT_EQ(ok("objExists u"), "0");
    ok("redo");
    EXPECT_EQ(ok("objExists u"), "1");
    // Deletion comes back with its connections.
    ok("createNode kxDoubler -n v");
    ok("connectAttr u.output v.input");
    // The connection goes with the node, so the undo has to restore both for the check below to
    // hold.
    ok("delete u");
    EXPECT_EQ(ok("objExists u"), "0");
    ok("undo");
    EXPECT_EQ(list("listConnections -p true v.input"), (Names{"u.output"}));
    // Commands run with undo off are not on the queue.
    ASSERT_TRUE(MGlobal::executeCommand("setAttr u.input 7", false, false));
    ok("undo"); // takes back the connection, the last entry on the queue
    // Had the set been queued, the undo would have taken it back in place of the connection.
    EXPECT_EQ(ok("getAttr u.input"), "7");
}

namespace {

// Notes, as each probe node is made, whether a scene file was being read.
class KxReadProbe : public MPxNode {
public:
    static std::vector<bool> made;
    static void* creator() { return new KxReadProbe; }
    static MStatus initialize() { return MS::kSuccess; }
    // Runs once for each node made, after the node object is attached to its instance.
    void postConstructor() override { made.push_back(MFileIO::isReadingFile()); }
};
std::vector<bool> KxReadProbe::made;

std::vector<std::string> g_opened;
// The client data is a text label. The suffix marks a call that arrives while a file is being
// read.
void noteOpen(void* what)
{
    g_opened.push_back(static_cast<const char*>(what) + std::string(MFileIO::isReadingFile() ? " reading" : ""));
}

} // namespace

// `file -f -o` of a MEL scene file: the scene is emptied, the file's lines run with
// MFileIO::isReadingFile() true, and kBeforeOpen and kAfterOpen come before and after.
TEST_F(MelScene, FileOpenReadsAMelSceneFile)
{
    if (!kx::dg::Registry::instance().findType("kxReadProbe"))
        kx::dg::Registry::instance().registerNodeType("kxReadProbe", 0x7f0102, &KxReadProbe::creator,
                                                      &KxReadProbe::initialize, MPxNode::kDependNode, "kxTests");
    const std::string scene = testing::TempDir() + "kx_open_scene.mel";
    // The stream is a temporary and closes at the end of this statement, so the text is on disk
    // before the scene is opened.
    std::ofstream(scene) << "createNode kxDoubler -n d;\nsetAttr d.input 3;\ncreateNode kxReadProbe -n p;\n";
    ok("createNode kxDoubler -n before");
    // Both records are static and would otherwise carry over entries from an earlier run in the
    // same process.
    KxReadProbe::made.clear();
    g_opened.clear();
    // The casts are needed because client data is a plain void pointer. The callback only reads
    // the labels.
    const MCallbackId ids[] = {
        MSceneMessage::addCallback(MSceneMessage::kBeforeOpen, noteOpen, const_cast<char*>("before")),
        MSceneMessage::addCallback(MSceneMessage::kAfterOpen, noteOpen, const_cast<char*>("after"))};
    ok("file -f -o \"" + scene + "\"");
    // Removed here because the callbacks belong to the process, not the scene, and the last line
    // of the test asks for another open.
    for (MCallbackId id : ids)
        MMessage::removeCallback(id);
    // Neither entry has the reading suffix, so the read begins after the first message and is over
    // before the second.
    EXPECT_EQ(g_opened, (std::vector<std::string>{"before", "after"}));
    EXPECT_EQ(ok("objExists before"), "0") << "the scene was emptied first";
    EXPECT_EQ(ok("getAttr d.output"), "6");
    EXPECT_EQ(ok("file -q -sceneName"), scene);
    ok("createNode kxReadProbe -n q");
    // The first entry comes from the node in the file, the second from the one made by hand
    // afterwards, so the reading state must end with the open.
    EXPECT_EQ(KxReadProbe::made, (std::vector<bool>{true, false}));
    fails("file -f -o \"" + testing::TempDir() + "kx_no_such_scene.mel\"", "cannot read");
    std::remove(scene.c_str());
}
