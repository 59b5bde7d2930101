// DAG items in selection lists and the active selection, read the way commands read them:
// take the selected transform's path and extend it to its shape.
#include "MelDagFixture.h"

#include "dag/Hierarchy.h"

#include <maya/MFnDagNode.h>
#include <maya/MFnSingleIndexedComponent.h>
#include <maya/MItSelectionList.h>

namespace {

MObject nodeNamed(const char* name) { return kx::dg::Graph::instance().findNode(MString(name)); }

} // namespace

TEST_F(MelDag, SelectedTransformExtendsToItsShape)
{
    buildGroup();
    ASSERT_TRUE(MGlobal::selectByName("|grp|box", MGlobal::kReplaceList));
    ASSERT_TRUE(MGlobal::selectByName("other", MGlobal::kAddToList));
    ASSERT_TRUE(MGlobal::selectByName("grp|box", MGlobal::kAddToList)); // already there
    EXPECT_FALSE(MGlobal::selectByName("|other", MGlobal::kAddToList));
    MSelectionList sel;
    MGlobal::getActiveSelectionList(sel);
    ASSERT_EQ(sel.length(), 2u);

    MDagPath path;
    ASSERT_TRUE(sel.getDagPath(0, path));
    EXPECT_EQ(path.fullPathName(), "|grp|box");
    ASSERT_TRUE(path.extendToShape());
    EXPECT_EQ(path.fullPathName(), "|grp|box|boxShape");
    EXPECT_TRUE(path.node().hasFn(MFn::kMesh));
    // A transform without a shape: extendToShape fails and leaves the path.
    ASSERT_TRUE(sel.getDagPath(1, path));
    EXPECT_FALSE(path.extendToShape());
    EXPECT_EQ(path.fullPathName(), "|grp|other");
    EXPECT_FALSE(sel.getDagPath(2, path));

    // Not in the DAG: getDagPath fails, getDependNode works.
    MSelectionList dg;
    dg.add("time1");
    dg.add("box.translateX");
    EXPECT_FALSE(dg.getDagPath(0, path));
    EXPECT_FALSE(dg.getDagPath(1, path));
    MObject node;
    EXPECT_TRUE(dg.getDependNode(0, node));

    MItSelectionList it(sel);
    ASSERT_FALSE(it.isDone());
    EXPECT_EQ(it.itemType(), MItSelectionList::kDagSelectionItem);
    ASSERT_TRUE(it.getDagPath(path));
    EXPECT_EQ(path.fullPathName(), "|grp|box");
    MItSelectionList dgIt(dg);
    EXPECT_EQ(dgIt.itemType(), MItSelectionList::kDNselectionItem);
    EXPECT_FALSE(dgIt.getDagPath(path));
    dgIt.next();
    EXPECT_EQ(dgIt.itemType(), MItSelectionList::kPlugSelectionItem);

    // MEL sees the same selection.
    EXPECT_EQ(list("ls -sl"), (Names{"box", "other"}));
}

TEST_F(MelDag, DagPathsAndComponentsAsItems)
{
    buildGroup();
    MDagPath box, shape;
    ASSERT_TRUE(MDagPath::getAPathTo(nodeNamed("box"), box));
    ASSERT_TRUE(MDagPath::getAPathTo(nodeNamed("boxShape"), shape));
    MFnSingleIndexedComponent fn;
    MObject vertices = fn.create(MFn::kMeshVertComponent);
    fn.addElement(3);

    MSelectionList list;
    EXPECT_TRUE(list.add(box));
    EXPECT_TRUE(list.add(box)); // no duplicates
    EXPECT_TRUE(list.add(nodeNamed("box")));
    EXPECT_TRUE(list.add(shape, vertices));
    EXPECT_FALSE(list.add(MDagPath())); // the world is not an item
    ASSERT_EQ(list.length(), 2u);
    EXPECT_TRUE(list.hasItem(box));
    EXPECT_TRUE(list.hasItem(shape, vertices));
    EXPECT_FALSE(list.hasItem(shape));

    MDagPath path;
    MObject component;
    ASSERT_TRUE(list.getDagPath(1, path, component));
    EXPECT_EQ(path, shape);
    EXPECT_EQ(component, vertices);
    MItSelectionList it(list);
    EXPECT_FALSE(it.hasComponents());
    it.next();
    EXPECT_TRUE(it.hasComponents());
    ASSERT_TRUE(it.getDagPath(path, component));
    EXPECT_EQ(component, vertices);
    MStringArray names;
    list.getSelectionStrings(names);
    ASSERT_EQ(names.length(), 2u);
    EXPECT_EQ(names[0], "box");

    // Only the item's path is removed.
    MSelectionList remove;
    remove.add(box);
    list.merge(remove, MSelectionList::kRemoveFromList);
    ASSERT_EQ(list.length(), 1u);
    EXPECT_TRUE(list.hasItem(shape, vertices));
}

TEST_F(MelDag, InstancesAreOneItemPerPath)
{
    buildGroup();
    // box also hangs under other: two paths to box and to boxShape.
    ASSERT_TRUE(kx::dag::Hierarchy::instance().addParent(nodeNamed("box"), nodeNamed("other")));
    MSelectionList list;
    ASSERT_TRUE(list.add("|grp|other|box|boxShape"));
    ASSERT_TRUE(list.add("|grp|box|boxShape"));
    ASSERT_TRUE(list.add("other|box|boxShape")); // the first again
    ASSERT_EQ(list.length(), 2u);
    MDagPath a, b;
    ASSERT_TRUE(list.getDagPath(0, a));
    ASSERT_TRUE(list.getDagPath(1, b));
    EXPECT_EQ(a.fullPathName(), "|grp|other|box|boxShape");
    EXPECT_EQ(b.fullPathName(), "|grp|box|boxShape");
    // A path that is not one of them does not match.
    EXPECT_FALSE(list.add("|other|box"));
    // Deleting other keeps box (it has another parent) and drops the item on that path.
    ok("delete other");
    EXPECT_EQ(ok("objExists box"), "1");
    MSelectionList left;
    ASSERT_TRUE(left.add("box"));
    ASSERT_TRUE(left.getDagPath(0, a));
    EXPECT_EQ(a.fullPathName(), "|grp|box");
}

TEST_F(MelDag, ReparentedSelectionReadsTheNewPath)
{
    buildGroup();
    ok("select -r \"|grp|box\"");
    ok("parent box other");
    MSelectionList sel;
    MGlobal::getActiveSelectionList(sel);
    MDagPath path;
    ASSERT_TRUE(sel.getDagPath(0, path));
    EXPECT_EQ(path.fullPathName(), "|grp|other|box");
    ok("delete grp");
    MGlobal::getActiveSelectionList(sel);
    EXPECT_EQ(sel.length(), 0u);
}
