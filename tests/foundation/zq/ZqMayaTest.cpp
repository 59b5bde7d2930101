/*
 * Checks the classes that put Maya arrays, points, vectors and matrices behind the Zq interfaces.
 * Adapters hold a pointer to a Maya object owned elsewhere and write straight into it, while the
 * owning variants keep a Maya object of their own. Both kinds can be mixed with the plain Zq
 * containers in assign() and multiply(). The tests therefore change one side and read the other,
 * to show where storage is shared and where it is copied.
 */
#include "foundation/zq/ZqMayaArray.h"
#include "foundation/zq/ZqMayaVector.h"
#include "foundation/zq/ZqPointArray.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using IntView = Zq::Maya::ZqMAtomicArrayAdapter<int, MIntArray>;
using OwnedInts = Zq::Maya::ZqMAtomicArray<int, MIntArray>;
using Points = Zq::Maya::ZqMFloatPointArray;

std::vector<int> contents(const MIntArray& a)
{
    std::vector<int> out;
    for (unsigned int i = 0; i < a.length(); ++i)
        out.push_back(a[i]);
    return out;
}

MIntArray fourFiveSix()
{
    MIntArray a;
    for (int v : {4, 5, 6})
        a.append(v);
    return a;
}

TEST(ZqMayaArrays, AssignFromAViewOfAMayaArrayCopiesItsElements)
{
    MIntArray maya = fourFiveSix();
    IntView view(&maya);
    Zq::ZqArray<int> owned;
    owned.append(9);
    // The 9 already in the array must go: assign() replaces the content and does not append.
    owned.assign(view);
    ASSERT_EQ(owned.length(), 3u);
    EXPECT_EQ(owned.at(0), 4);
    EXPECT_EQ(owned.at(2), 6);

    OwnedInts mayaOwned;
    mayaOwned.append(1);
    mayaOwned.assign(view);
    EXPECT_EQ(contents(mayaOwned.array()), (std::vector<int>{4, 5, 6}));

    MIntArray target;
    target.append(7);
    IntView targetView(&target);
    // Assigning to a view writes through to the borrowed array, so the result is read from target
    // itself.
    targetView.assign(owned);
    EXPECT_EQ(contents(target), (std::vector<int>{4, 5, 6}));
}

TEST(ZqMayaArrays, ViewChangesTheBorrowedArrayAndNeverFreesIt)
{
    MIntArray maya;
    {
        IntView view(&maya);
        view.removeFirst();  // Maya refuses: nothing happens
        view.removeLast();
        // From empty: {2}, {2, 4}, {2, 3, 4}, then {1, 2, 3, 4} after the last prepend. Index 9 is
        // past the end and changes nothing.
        view.prepend(2);
        view.append(4);
        view.insert(1, 3);
        view.insert(9, 7);  // refused
        view.prepend(1);
        EXPECT_EQ(view.length(), 4u);
        view.at(3) = 40;
        // {1, 2, 3, 40} loses both ends, which leaves {2, 3}.
        view.removeFirst();
        view.removeLast();
        view.remove(5);  // refused
    }
    // Read after the view is gone: its destructor must leave the borrowed array usable.
    EXPECT_EQ(contents(maya), (std::vector<int>{2, 3}));
    IntView again(&maya);
    again.setLength(4);
    EXPECT_EQ(contents(maya), (std::vector<int>{2, 3, 0, 0}));
    again.clear();
    EXPECT_TRUE(again.isEmpty());
}

TEST(ZqMayaArrays, ViewWithoutAnArrayIsEmptyAndIgnoresEverything)
{
    IntView view(nullptr);
    EXPECT_TRUE(view.isEmpty());
    EXPECT_EQ(view.length(), 0u);
    view.setLength(3);
    view.append(1);
    view.prepend(1);
    view.insert(0, 1);
    view.removeFirst();
    view.removeLast();
    view.remove(0);
    view.clear();
    Zq::ZqArray<int> source;
    source.append(1);
    // Even with nowhere to copy to, assign() returns the view it was called on.
    EXPECT_EQ(&view.assign(source), &view);
    EXPECT_EQ(view.length(), 0u);
}

TEST(ZqMayaArrays, OwnedIntArrayFollowsMaya)
{
    OwnedInts a;
    EXPECT_TRUE(a.isEmpty());
    a.removeLast();
    a.removeFirst();
    a.append(5);
    a.prepend(3);
    a.insert(1, 4);
    a.setLength(4);
    EXPECT_EQ(contents(a.array()), (std::vector<int>{3, 4, 5, 0}));
    a.remove(0);
    a.removeLast();
    EXPECT_EQ(contents(a.array()), (std::vector<int>{4, 5}));
}

TEST(ZqMayaArrays, PointArrayShowsEveryElementThroughOneView)
{
    Points points;
    points.append(Zq::ZqPoint<float>(1, 2, 3, 1));
    points.append(Zq::ZqPoint<float>(4, 5, 6, 2));
    // at() hands out a reference to one shared view that the next at() call points at another
    // element. Read what is needed from it before calling at() again.
    const Zq::ZqBasePoint<float>& first = points.at(0);
    EXPECT_EQ(first.x(), 1.0f);
    EXPECT_EQ(first.y(), 2.0f);
    EXPECT_EQ(first.z(), 3.0f);
    EXPECT_EQ(first.w(), 1.0f);
    const Zq::ZqBasePoint<float>& second = points.at(1);
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first.x(), 4.0f);  // the earlier reference now shows element 1

    points.at(0).z() = 30;
    EXPECT_EQ(points.array()[0].z, 30.0f);
    // The new front point and the default one added by setLength() surround the two originals; the
    // two removals below take them off again.
    points.prepend(Zq::ZqPoint<float>(0, 0, 0, 1));
    points.setLength(4);
    EXPECT_EQ(points.array()[3].w, 1.0f);
    points.removeFirst();
    points.removeLast();
    EXPECT_EQ(points.length(), 2u);

    Zq::ZqPointArray owned;
    // The source shows its elements through one view, so each must be copied by value before the
    // next is fetched.
    owned.assign(points);
    EXPECT_EQ(owned.at(0).z(), 30.0f);
    EXPECT_EQ(owned.at(1).w(), 2.0f);
}

TEST(ZqMayaVectors, ComponentByIndexPerClass)
{
    MFloatPoint point(1, 2, 3, 4);
    Zq::Maya::ZqMPointAdapter<float, MFloatPoint> pointView(&point);
    // An index outside 0 to 3 falls back to x for this adapter, but to w for the owning vector
    // below; the vector adapter gives x for -1.
    EXPECT_EQ(pointView.at(7), 1.0f);
    EXPECT_EQ(pointView.at(3), 4.0f);
    pointView.w() = 8;
    EXPECT_EQ(point.w, 8.0f);

    // MFloatVector has no w, so the owning vector takes it as a second argument.
    Zq::Maya::ZqMVector<float, MFloatVector> vector(MFloatVector(1, 2, 3), 5);
    EXPECT_EQ(vector.at(2), 3.0f);
    EXPECT_EQ(vector.at(7), 5.0f);

    MFloatVector borrowed(1, 2, 3);
    {
        Zq::Maya::ZqMVectorAdapter<float, MFloatVector> view(&borrowed);
        EXPECT_EQ(view.w(), 0.0f);
        EXPECT_EQ(view.at(-1), 1.0f);
        EXPECT_EQ(view.at(3), 0.0f);
        view.at(1) = 20;
        // minus() returns a new value, 20 - 1 = 19; the borrowed y stays 20.
        EXPECT_EQ(view.minus(Zq::ZqVector<float>(1, 1, 1)).y(), 19.0f);
    }
    EXPECT_EQ(borrowed.y, 20.0f);
}

TEST(ZqMayaVectors, MatricesMatchMayaElementForElement)
{
    MFloatMatrix maya;
    // Off-diagonal elements are set on one side only, so swapped rows and columns would show.
    maya.matrix[3][0] = 5;
    maya.matrix[0][1] = 2;
    Zq::Maya::ZqMMatrixAdapter<float, MFloatMatrix> view(&maya);
    Zq::ZqMatrix<float> owned;
    owned.assign(view);
    EXPECT_EQ(owned.at(3, 0), 5.0f);
    EXPECT_EQ(owned.at(0, 1), 2.0f);
    EXPECT_EQ(view.translation().x(), 5.0f);

    view.at(3, 1) = 6;
    EXPECT_EQ(maya.matrix[3][1], 6.0f);

    Zq::Maya::ZqMMatrix<float, MFloatMatrix> copy(maya);
    maya.matrix[3][1] = 0;
    EXPECT_EQ(copy.at(3, 1), 6.0f);
    // A new ZqMatrix is the identity, so the product must repeat the copy, including the 6 taken
    // before Maya's element was zeroed.
    const Zq::ZqMatrix<float> product = Zq::multiply(copy, Zq::ZqMatrix<float>());
    EXPECT_EQ(product.at(3, 1), 6.0f);
}

}  // namespace
