/*
 * Checks the range sorts on small hand-worked arrays, then on 200,000-element inputs. The two
 * helpers build a Maya array from a list and turn one back into a std::vector, so that whole
 * results compare in one expectation. Range bounds are first and last index, both included.
 */
#include "foundation/RangeSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

template <typename Array, typename T>
Array makeArray(std::initializer_list<T> values)
{
    Array a;
    for (T v : values)
        a.append(v);
    return a;
}

template <typename Array>
auto toVector(const Array& a)
{
    std::vector<std::decay_t<decltype(a[0])>> out;
    for (unsigned i = 0; i < a.length(); ++i)
        out.push_back(a[i]);
    return out;
}

} // namespace

TEST(RangeSort, IntRange)
{
    MIntArray a = makeArray<MIntArray>({5, 3, 9, 1, 3});
    sortIntRange(a, 0, 4);
    EXPECT_EQ(toVector(a), (std::vector<int>{1, 3, 3, 5, 9}));

    MIntArray part = makeArray<MIntArray>({9, 8, 7, 6, 5});
    // Indices 1 to 3 hold 8, 7, 6 and become 6, 7, 8; the 9 and the 5 lie just outside and must
    // stay.
    sortIntRange(part, 1, 3);
    EXPECT_EQ(toVector(part), (std::vector<int>{9, 6, 7, 8, 5}));

    MIntArray one = makeArray<MIntArray>({4, 2});
    sortIntRange(one, 1, 1);
    EXPECT_EQ(toVector(one), (std::vector<int>{4, 2}));

    // A range reaching outside the array is refused, not followed.
    sortIntRange(one, 0, 5);
    sortIntRange(one, -1, 1);
    EXPECT_EQ(toVector(one), (std::vector<int>{4, 2}));
}

TEST(RangeSort, DoubleRangeCarriesItsIndices)
{
    MDoubleArray keys = makeArray<MDoubleArray>({0.5, 0.1, 0.9});
    MIntArray indices = makeArray<MIntArray>({0, 1, 2});
    // The flag false sorts descending. The largest key, 0.9, came from position 2, so index 2 now
    // leads.
    sortDoubleRangeWithIndex(false, keys, indices, 0, 2);
    EXPECT_EQ(toVector(keys), (std::vector<double>{0.9, 0.5, 0.1}));
    EXPECT_EQ(toVector(indices), (std::vector<int>{2, 0, 1}));

    // This starts from the already permuted arrays: the indices keep naming the first positions,
    // not those before this call.
    sortDoubleRangeWithIndex(true, keys, indices, 0, 2);
    EXPECT_EQ(toVector(keys), (std::vector<double>{0.1, 0.5, 0.9}));
    EXPECT_EQ(toVector(indices), (std::vector<int>{1, 0, 2}));
}

// Large inputs, sorted, reversed, constant and scrambled: every key ends in
// order and still paired with its index.
TEST(RangeSort, LargeInputsStayPaired)
{
    const int n = 200000;
    for (int pattern = 0; pattern < 4; ++pattern) {
        MDoubleArray keys;
        MIntArray indices;
        unsigned state = 7;
        for (int i = 0; i < n; ++i) {
            // Unsigned arithmetic wraps, so the sequence is the same on each run. Taken modulo
            // 1000 it gives many duplicate keys.
            state = state * 1103515245u + 12345u;
            const double key = pattern == 0   ? i
                               : pattern == 1 ? n - i
                               : pattern == 2 ? 1.0
                                              : static_cast<double>(state % 1000u);
            keys.append(key);
            indices.append(i);
        }
        const MDoubleArray original = keys;
        sortDoubleRangeWithIndex(true, keys, indices, 0, n - 1);
        for (int i = 0; i < n; ++i) {
            if (i > 0) {
                ASSERT_LE(keys[i - 1], keys[i]) << "pattern " << pattern;
            }
            ASSERT_EQ(original[indices[i]], keys[i]);
        }
        // With constant keys the pairing check would pass even if an index were duplicated or
        // lost, so the indices must also be a permutation of 0 to n - 1.
        std::vector<int> seen = toVector(indices);
        std::sort(seen.begin(), seen.end());
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(seen[i], i);
    }
}
