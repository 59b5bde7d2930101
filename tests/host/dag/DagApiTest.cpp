// DAG paths, the DAG node and transform function sets, the DAG iterator and the DAG modifier.
#include "dg/Graph.h"

#include <maya/MDagModifier.h>
#include <maya/MDagPath.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnTransform.h>
#include <maya/MItDag.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class DagApi : public ::testing::Test {
protected:
    // The graph is a singleton, so a new scene is needed to keep nodes and names of one test out
    // of the next.
    void SetUp() override { kx::dg::Graph::instance().newScene(); }
};

} // namespace

TEST_F(DagApi, ModifierBuildsPathsAndUndoes)
{
    // This modifier stays alive to the end of the test, because its own undo is checked last.
    MDagModifier mod;
    MStatus st;
    MObject group = mod.createNode("transform", MObject::kNullObj, &st);
    ASSERT_TRUE(st);
    // The parent is an object that createNode returned before any doIt, so a whole chain can be
    // queued in one modifier.
    MObject piece = mod.createNode("transform", group, &st);
    MObject shape = mod.createNode("mesh", piece, &st);
    ASSERT_TRUE(st);
    EXPECT_TRUE(shape.hasFn(MFn::kMesh));
    // A shape without a parent comes with its own transform, which is what is returned.
    MObject lone = mod.createNode("nurbsSurface", MObject::kNullObj, &st);
    ASSERT_TRUE(lone.hasFn(MFn::kTransform));
    ASSERT_TRUE(mod.doIt());
    MFnDependencyNode(group).setName("group1");
    MFnDependencyNode(piece).setName("piece");
    MFnDependencyNode(shape).setName("pieceShape");

    MDagPath path;
    ASSERT_TRUE(MDagPath::getAPathTo(shape, path));
    EXPECT_EQ(path.fullPathName(), MString("|group1|piece|pieceShape"));
    EXPECT_EQ(path.partialPathName(), MString("pieceShape"));
    // The length counts group1, piece and pieceShape, but not the world root.
    EXPECT_EQ(path.length(), 3u);
    // For a path ending in a shape, this is the transform just above the shape.
    EXPECT_EQ(path.transform(), piece);
    ASSERT_TRUE(path.pop());
    EXPECT_EQ(path.node(), piece);
    // Pop left the path at piece, and with one shape directly below, extending leads back to where
    // it started.
    ASSERT_TRUE(path.extendToShape());
    EXPECT_EQ(path.node(), shape);
    MDagPath top;
    MDagPath::getAPathTo(group, top);
    // The child of group1 is a transform, and the search does not go on to the shape two levels
    // down. The failed call leaves the path as it was.
    EXPECT_FALSE(top.extendToShape()); // no shape directly below
    EXPECT_EQ(top.node(), group);

    MFnDagNode fn(piece);
    EXPECT_EQ(fn.parentCount(), 1u);
    EXPECT_EQ(fn.parent(0), group);
    EXPECT_EQ(fn.childCount(), 1u);
    EXPECT_EQ(fn.child(0), shape);
    EXPECT_TRUE(fn.dagRoot().hasFn(MFn::kWorld));
    EXPECT_FALSE(MFnDagNode(shape).isIntermediateObject());
    ASSERT_TRUE(MFnDagNode(shape).setObjectColor(1));
    ASSERT_TRUE(MFnDagNode(shape).setUseObjectColor(true));
    EXPECT_EQ(MFnDagNode(shape).objectColor(), 1);

    // Reparent to the top level and undo.
    MDagModifier move;
    ASSERT_TRUE(move.reparentNode(piece));
    ASSERT_TRUE(move.doIt());
    EXPECT_EQ(MFnDagNode(piece).fullPathName(), MString("|piece"));
    ASSERT_TRUE(move.undoIt());
    EXPECT_EQ(MFnDagNode(piece).fullPathName(), MString("|group1|piece"));

    // Deleting a transform takes its children along; undo brings them back under it.
    MDagModifier del;
    ASSERT_TRUE(del.deleteNode(group));
    ASSERT_TRUE(del.doIt());
    // The shape was never named in the deletion, so finding it gone shows that the whole subtree
    // went.
    EXPECT_TRUE(kx::dg::Graph::instance().findNode("pieceShape").isNull());
    ASSERT_TRUE(del.undoIt());
    // The object taken before the deletion is used again here: undo must revive the same node, not
    // make a new one with the same name.
    EXPECT_EQ(MFnDagNode(shape).fullPathName(), MString("|group1|piece|pieceShape"));

    // Dependency nodes come out of a DAG modifier too.
    MObject curve = mod.createNode("makeNurbCircle");
    // The type can be asked for as soon as createNode returns, before another doIt.
    EXPECT_TRUE(curve.hasFn(MFn::kMakeNurbCircle));

    // Undoing the creation removes the nodes.
    ASSERT_TRUE(mod.undoIt());
    // The move and the deletion were undone first, so this undo meets the hierarchy that the
    // modifier itself had built.
    EXPECT_TRUE(kx::dg::Graph::instance().findNode("piece").isNull());
}

TEST_F(DagApi, UndoOfACreatedTransformTakesWhatWasBuiltUnderItAndRedoBringsItBack)
{
    MDagModifier mod;
    MObject group = mod.createNode("transform");
    ASSERT_TRUE(mod.doIt());
    MFnDependencyNode(group).setName("keyed");
    // Built outside the modifier: a transform and a shape below the created one, wired.
    MFnDagNode fn;
    // The function set creates nodes at once and the modifier has no record of them, so its undo
    // has to discover them under the created transform.
    MObject inner = fn.create("transform", "inner", group);
    MObject shape = fn.create("mesh", "innerShape", inner);
    ASSERT_FALSE(shape.isNull());
    kx::dg::Graph& g = kx::dg::Graph::instance();
    // The connection lies wholly inside the subtree. It is made so that the redo can be checked
    // for wiring as well as for nodes.
    ASSERT_TRUE(g.connect(MFnDependencyNode(inner).findPlug("translateX", true),
                          MFnDependencyNode(shape).findPlug("visibility", true)));

    ASSERT_TRUE(mod.undoIt());
    EXPECT_TRUE(g.findNode("keyed").isNull());
    EXPECT_TRUE(g.findNode("inner").isNull());
    EXPECT_TRUE(g.findNode("innerShape").isNull());
    ASSERT_TRUE(mod.doIt());
    // The name keyed was given after the first doIt, yet it returns with the redo. A redo that
    // merely created the transform afresh would lose both the name and the children.
    EXPECT_EQ(MFnDagNode(shape).fullPathName(), MString("|keyed|inner|innerShape"));
    EXPECT_TRUE(MFnDependencyNode(shape).findPlug("visibility", true).isConnected());
}

TEST_F(DagApi, IteratorWalksDepthAndBreadthFirstWithFilters)
{
    MDagModifier mod;
    // The tree is a > b > c, with d beside a at the top level.
    MObject a = mod.createNode("transform", MObject::kNullObj);
    MObject b = mod.createNode("transform", a);
    MObject c = mod.createNode("locator", b);
    MObject d = mod.createNode("transform", MObject::kNullObj);
    mod.doIt();
    std::vector<MObject> order;
    for (MItDag it; !it.isDone(); it.next())
        order.push_back(it.currentItem());
    // With no filter the walk yields the world root and the four nodes made above.
    ASSERT_EQ(order.size(), 5u);
    EXPECT_TRUE(order[0].hasFn(MFn::kWorld)); // the root comes first
    EXPECT_EQ(order[1], a);
    EXPECT_EQ(order[2], b);
    EXPECT_EQ(order[3], c);
    // Depth first finishes everything under a before it turns to d.
    EXPECT_EQ(order[4], d);

    order.clear();
    for (MItDag it(MItDag::kBreadthFirst, MFn::kTransform); !it.isDone(); it.next())
        order.push_back(it.currentItem());
    ASSERT_EQ(order.size(), 3u);
    // Breadth first visits a and d, then b. The filter drops the locator and also the world root,
    // which leaves three items.
    EXPECT_EQ(order[1], d);

    MItDag it;
    // Reset replaces the start, the order and the filter together. Below a only c matches, so the
    // iterator must already stand on it without a call to next.
    it.reset(a, MItDag::kDepthFirst, MFn::kLocator);
    ASSERT_FALSE(it.isDone());
    EXPECT_EQ(it.currentItem(), c);
    MDagPath p;
    it.getPath(p);
    // The path runs from the top of the scene, not from the node the walk started at: a, b and c
    // make three.
    EXPECT_EQ(p.length(), 3u);
}

TEST_F(DagApi, TransformChannelsAndWorldTranslation)
{
    MFnTransform parentFn;
    MObject parent = parentFn.create();
    MFnTransform childFn;
    MObject child = childFn.create(parent);
    const double scale[3] = {2, 1, 1};
    ASSERT_TRUE(parentFn.setScale(scale));
    ASSERT_TRUE(parentFn.setTranslation(MVector(0, 0, 1), MSpace::kTransform));
    ASSERT_TRUE(childFn.setTranslation(MVector(1, 0, 0), MSpace::kTransform));
    double s[3];
    parentFn.getScale(s);
    EXPECT_EQ(s[0], 2.0);
    // The parent doubles x and adds 1 to z, so the child's (1,0,0) lands at (2,0,1) in the world.
    const MVector w = childFn.getTranslation(MSpace::kWorld);
    EXPECT_NEAR((w - MVector(2, 0, 1)).length(), 0.0, 1e-12);
    // Setting in world space goes back through the parent: x is 4 / 2 = 2 and z is 1 - 1 = 0,
    // which is the local translation expected next.
    ASSERT_TRUE(childFn.setTranslation(MVector(4, 0, 1), MSpace::kWorld));
    EXPECT_NEAR((childFn.getTranslation(MSpace::kTransform) - MVector(2, 0, 0)).length(), 0.0, 1e-12);
    const double r[3] = {0.5, 0, 0};
    childFn.setRotation(r, MTransformationMatrix::kXYZ);
    MEulerRotation e;
    childFn.getRotation(e);
    EXPECT_NEAR(e.x, 0.5, 1e-12);
}
