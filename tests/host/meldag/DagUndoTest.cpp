// Undo of the DAG commands a modifier queues: makeIdentity puts channels and geometry back
// exactly; parent keeps a node that does not inherit its parent's transform where it is.
#include "MelDagFixture.h"

#include <maya/MFnNurbsSurface.h>
#include <maya/MPointArray.h>

namespace {

// The tests run their edits as MEL, undo them, and compare the scene with values known from
// before. Control points are read through cvsOf, which looks the shape up by name on each call, so
// it sees the state left by the command, undo or redo just run. Undo and redo act on the latest
// queue entry, so an undoable command inserted ahead of them would change what is tested.
MPointArray cvsOf(const char* shape, MSpace::Space space)
{
    MDagPath p;
    MDagPath::getAPathTo(kx::dg::Graph::instance().findNode(MString(shape)), p);
    MPointArray cvs;
    MFnNurbsSurface(p).getCVs(cvs, space);
    return cvs;
}

} // namespace

TEST_F(MelDag, MakeIdentityUndoRestoresChannelsAndGeometry)
{
    ok("nurbsPlane -w 2 -d 1 -ax 0 1 0 -ch 0 -n plate");
    ok("createNode transform -n pin -p plate");
    ok("setAttr plate.scale 2 1 3");
    ok("setAttr pin.translate 1 0 1");
    const MPointArray before = cvsOf("plateShape", MSpace::kObject);
    const MPointArray world = cvsOf("plateShape", MSpace::kWorld);
    ok("makeIdentity -apply true -scale true plate");
    EXPECT_EQ(list("getAttr plate.scale"), (Names{"1", "1", "1"}));
    // The frozen scale moves into the child's offset, 1 * 2 and 1 * 3, so pin keeps its world
    // position.
    EXPECT_EQ(list("getAttr pin.translate"), (Names{"2", "0", "3"}));
    const MPointArray frozen = cvsOf("plateShape", MSpace::kObject);
    ok("undo");
    EXPECT_EQ(list("getAttr plate.scale"), (Names{"2", "1", "3"}));
    EXPECT_EQ(list("getAttr pin.translate"), (Names{"1", "0", "1"}));
    MPointArray now = cvsOf("plateShape", MSpace::kObject);
    ASSERT_EQ(now.length(), before.length());
    for (unsigned i = 0; i < now.length(); ++i)
        EXPECT_EQ(now[i], before[i]) << i;
    ok("redo");
    now = cvsOf("plateShape", MSpace::kObject);
    const MPointArray worldAfter = cvsOf("plateShape", MSpace::kWorld);
    for (unsigned i = 0; i < now.length(); ++i) {
        EXPECT_EQ(now[i], frozen[i]) << i;
        // Redone object points must match exactly. World points get a tolerance because they now
        // come from other points and another matrix.
        EXPECT_NEAR((worldAfter[i] - world[i]).length(), 0.0, 1e-12) << i;
    }
}

TEST_F(MelDag, ParentLeavesANodeThatDoesNotInheritInPlace)
{
    ok("createNode transform -n holder");
    ok("setAttr holder.translate 5 0 0");
    ok("createNode transform -n free");
    ok("setAttr free.translate 1 2 3");
    ok("setAttr free.inheritsTransform 0");
    ok("parent free holder");
    // Compensating for the holder's 5 would give x = -4.
    EXPECT_EQ(list("getAttr free.translate"), (Names{"1", "2", "3"}));
    EXPECT_EQ(list("xform -q -ws -t free"), (Names{"1", "2", "3"}));
    ok("undo");
    EXPECT_EQ(fullPath("free"), "|free");
}
