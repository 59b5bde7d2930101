/*
 * Checks the owning array for element lifetimes, order and copying, then the hull model struct
 * that has such arrays as members. Int results are read back into a plain vector and compared
 * whole, so a wrong order or length shows in one expectation. Lifetimes are checked with an
 * element type that counts its live instances in a static, which the tests using it set to zero
 * first.
 */
#include "foundation/zq/ZqArray.h"
#include "foundation/zq/ZqHullActorModel.h"
#include "foundation/zq/ZqPointArray.h"

#include <gtest/gtest.h>

namespace {

using IntArray = Zq::ZqArray<int, int>;

// Takes the abstract base, so the elements are read through the interface rather than through the
// concrete class.
std::vector<int> contents(const Zq::Array<int>& a)
{
    std::vector<int> out;
    for (Zq::Array<int>::Index i = 0; i < a.length(); ++i)
        out.push_back(a.at(i));
    return out;
}

// Counts live instances, so that a test can see which elements an operation destroys.
struct Tracked
{
    // Shared by the tests here: reset it before creating instances, or a leftover count shifts the
    // expectations.
    static int live;
    int id = -1;
    Tracked() { ++live; }
    explicit Tracked(int i) : id(i) { ++live; }
    Tracked(const Tracked& o) : id(o.id) { ++live; }
    // Assignment copies the id but creates nothing, so elements shifted down by a removal leave
    // the count alone.
    Tracked& operator=(const Tracked&) = default;
    ~Tracked() { --live; }
};
int Tracked::live = 0;

TEST(ZqArray, NewArrayIsEmptyAndIgnoresRemovals)
{
    IntArray a;
    EXPECT_TRUE(a.isEmpty());
    EXPECT_EQ(a.length(), 0u);
    a.removeLast();
    a.clear();
    a.removeFirst();
    a.remove(3);
    EXPECT_TRUE(a.isEmpty());
}

TEST(ZqArray, SetLengthFillsEachInstanceWithItsDefault)
{
    IntArray ints;
    ints.setLength(3);
    EXPECT_EQ(contents(ints), (std::vector<int>{0, 0, 0}));

    Zq::ZqArray<unsigned int> unsignedInts;
    unsignedInts.setLength(2);
    EXPECT_EQ(unsignedInts.at(1), 0u);

    Zq::ZqPointArray points;
    points.setLength(3);
    ASSERT_EQ(points.length(), 3u);
    for (Zq::Array<int>::Index i = 0; i < 3; ++i) {
        const Zq::ZqBasePoint<float>& p = points.at(i);
        EXPECT_EQ(p.x(), 0.0f);
        EXPECT_EQ(p.y(), 0.0f);
        EXPECT_EQ(p.z(), 0.0f);
        // The default point has w = 1, so a fill that merely zeroed the memory would fail here.
        EXPECT_EQ(p.w(), 1.0f);
    }

    Zq::ZqArray<int*> pointers;
    pointers.setLength(3);
    EXPECT_EQ(pointers.at(2), nullptr);

    Zq::ZqArray<ZqHullActorModel> models;
    models.setLength(2);
    EXPECT_FALSE(models.at(1).valid);
    EXPECT_EQ(models.at(1).triangleCount, 0);
}

TEST(ZqArray, ShrinkingDestroysExactlyTheDroppedElements)
{
    Tracked::live = 0;
    {
        Zq::ZqArray<Tracked> a;
        // Each temporary dies at the end of its statement, so the 5 counted below are the array's
        // elements alone; constructed objects in spare capacity would raise it.
        for (int i = 0; i < 5; ++i)
            a.append(Tracked(i));
        EXPECT_EQ(Tracked::live, 5);
        a.setLength(2);
        EXPECT_EQ(Tracked::live, 2);
        EXPECT_EQ(a.at(1).id, 1);
        // Ids 0 and 1 are left; removing index 0 brings id 1 to the front.
        a.remove(0);
        EXPECT_EQ(Tracked::live, 1);
        EXPECT_EQ(a.at(0).id, 1);
    }
    EXPECT_EQ(Tracked::live, 0);
}

TEST(ZqArray, InsertionsAndRemovalsKeepOrder)
{
    IntArray a;
    a.prepend(5);
    EXPECT_EQ(contents(a), (std::vector<int>{5}));
    a.append(7);
    a.insert(1, 6);
    a.insert(3, 8);  // at the length: appends
    a.prepend(4);
    EXPECT_EQ(contents(a), (std::vector<int>{4, 5, 6, 7, 8}));
    a.insert(9, 1);  // past the end: refused
    // From {4, 5, 6, 7, 8} both ends go, leaving {5, 6, 7}; index 1 then drops the 6.
    a.removeFirst();
    a.removeLast();
    a.remove(1);
    EXPECT_EQ(contents(a), (std::vector<int>{5, 7}));
    a.at(1) = 9;
    const IntArray& constant = a;
    EXPECT_EQ(constant.at(1), 9);
}

TEST(ZqArray, AssignReplacesTheContentWithACopy)
{
    IntArray source;
    for (int v : {4, 5, 6})
        source.append(v);
    IntArray target;
    target.append(1);
    target.append(2);
    Zq::Array<int>& result = target.assign(source);
    EXPECT_EQ(&result, &target);
    EXPECT_EQ(contents(target), (std::vector<int>{4, 5, 6}));
    source.at(0) = 40;
    EXPECT_EQ(target.at(0), 4);

    target.assign(target);  // assigning to itself keeps the content
    EXPECT_EQ(contents(target), (std::vector<int>{4, 5, 6}));

    target.assign(IntArray());
    EXPECT_TRUE(target.isEmpty());
}

TEST(ZqArray, PointsAreStoredByValueThroughTheAccessors)
{
    Zq::ZqPointArray points;
    Zq::ZqPoint<float> p(1, 2, 3, 1);
    points.append(p);
    p.x() = 10;
    Zq::ZqPointArray copy;
    copy.assign(points);
    points.at(0).y() = 20;
    EXPECT_EQ(points.at(0).x(), 1.0f);
    EXPECT_EQ(copy.at(0).y(), 2.0f);
    EXPECT_EQ(copy.at(0).z(), 3.0f);
    EXPECT_EQ(copy.at(0).w(), 1.0f);
}

TEST(ZqArray, PointerInstanceNeverDeletesWhatItPointsTo)
{
    Tracked::live = 0;
    // Lives on the stack and must outlive clear() and the array's destructor: deleting the element
    // would bring the count to 0.
    Tracked kept(1);
    {
        Zq::ZqArray<Tracked*> pointers;
        pointers.append(&kept);
        pointers.clear();
    }
    EXPECT_EQ(Tracked::live, 1);
}

TEST(ZqHullActorModel, NewModelIsInvalidAndEmptyWithIdentityFrame)
{
    ZqHullActorModel model;
    EXPECT_FALSE(model.valid);
    EXPECT_TRUE(model.points.isEmpty());
    EXPECT_TRUE(model.polygonCounts.isEmpty());
    EXPECT_TRUE(model.polygonConnects.isEmpty());
    EXPECT_TRUE(model.triangleIndices.isEmpty());
    EXPECT_EQ(model.triangleCount, 0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(model.frame.at(r, c), r == c ? 1.0f : 0.0f);
}

TEST(ZqHullActorModel, CopySharesNothingWithItsSource)
{
    ZqHullActorModel source;
    source.valid = true;
    source.points.append(Zq::ZqPoint<float>(1, 2, 3));
    source.triangleIndices.append(0);
    source.frame.at(3, 1) = 5;

    Zq::ZqArray<ZqHullActorModel> models;
    // Three models exist after the next two lines: the source, the array's element and the copy.
    // The changes are made to the last two, and the expectations read the model each was copied
    // from.
    models.append(source);
    ZqHullActorModel copy = models.at(0);
    copy.points.clear();
    copy.frame.at(3, 1) = 0;
    models.at(0).triangleIndices.clear();

    EXPECT_EQ(source.points.length(), 1u);
    EXPECT_EQ(source.triangleIndices.length(), 1u);
    EXPECT_EQ(models.at(0).points.length(), 1u);
    EXPECT_EQ(models.at(0).frame.at(3, 1), 5.0f);
}

}  // namespace
