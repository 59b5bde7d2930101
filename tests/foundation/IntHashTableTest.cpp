#include "foundation/IntHashTable.h"

#include <gtest/gtest.h>

#include <map>

TEST(IntHashTable, CollisionsChainIntoTheSlotsAfterTheHeads)
{
    IntHashTable table(30, 100);
    table.insert(5, 50);
    table.insert(35, 350);
    table.insert(65, 650);
    EXPECT_EQ(table.entryAt(5)->key, 5);
    EXPECT_EQ(table.entryAt(5)->nextIndex, 30);
    EXPECT_EQ(table.entryAt(30)->key, 35);
    EXPECT_EQ(table.entryAt(30)->nextIndex, 31);
    EXPECT_EQ(table.entryAt(31)->key, 65);
    EXPECT_EQ(table.find(5), 50);
    EXPECT_EQ(table.find(35), 350);
    EXPECT_EQ(table.find(65), 650);
    EXPECT_EQ(table.find(95), -1);
}

TEST(IntHashTable, InsertKeepsTheFirstValue)
{
    IntHashTable table(30, 100);
    table.insert(5, 1);
    table.insert(5, 2);
    table.insert(35, 3);
    table.insert(35, 4);
    EXPECT_EQ(table.find(5), 1);
    EXPECT_EQ(table.find(35), 3);
    EXPECT_EQ(table.entryCount(), 2u);
}

TEST(IntHashTable, EmptyAndClearedTablesFindNothing)
{
    IntHashTable table(30, 100);
    for (int key : {0, 1, 29, 30, 12345})
        EXPECT_EQ(table.find(key), -1);
    for (int key = 0; key < 500; ++key)
        table.insert(key, key + 1);
    table.clear();
    for (int key = 0; key < 500; ++key)
        ASSERT_EQ(table.find(key), -1) << key;
    EXPECT_EQ(table.entryCount(), 0u);
}

TEST(IntHashTable, ZeroCapacityGrowsForTheHeadsThenByAStep)
{
    IntHashTable table(30, 0);
    EXPECT_EQ(table.capacity(), 30u);
    EXPECT_EQ(table.usedCount(), 30u);
    table.insert(7, 70);
    EXPECT_EQ(table.capacity(), 30u);
    table.insert(37, 370);
    EXPECT_EQ(table.capacity(), 130u);
    EXPECT_EQ(table.entryAt(30)->key, 37);
    EXPECT_EQ(table.entryAt(7)->nextIndex, 30);
    EXPECT_EQ(table.find(37), 370);
}

TEST(IntHashTable, BadKeysAndBucketCountsAddressNothing)
{
    IntHashTable table(30, 100);
    table.insert(-5, 1);
    EXPECT_EQ(table.find(-5), -1);
    EXPECT_EQ(table.entryCount(), 0u);

    for (int buckets : {0, -3}) {
        IntHashTable bad(buckets, 10);
        bad.insert(4, 1);
        EXPECT_EQ(bad.find(4), -1);
        EXPECT_EQ(bad.usedCount(), 0u);
    }
}

// The slab mesh's use: find, and insert the next index when absent. Many keys
// in few buckets widen the table; every answer must stay what a plain map gives.
TEST(IntHashTable, FindThenInsertMatchesAMapAtAnySize)
{
    IntHashTable table(30, 0);
    std::map<int, int> reference;
    int next = 0;
    std::uint32_t state = 1;
    for (int i = 0; i < 20000; ++i) {
        state = state * 1664525u + 1013904223u;
        const int key = static_cast<int>(state % 30000u) + (i % 3) * 10000000;
        const int found = table.find(key);
        const auto it = reference.find(key);
        ASSERT_EQ(found, it == reference.end() ? -1 : it->second) << key;
        if (found == -1) {
            table.insert(key, next);
            reference[key] = next++;
        }
    }
    EXPECT_EQ(table.entryCount(), reference.size());
    EXPECT_GT(table.bucketCount(), 30);
    for (const auto& [key, value] : reference)
        ASSERT_EQ(table.find(key), value);

    // Clearing keeps the widened buckets, and refilling gives the same answers.
    table.clear();
    for (const auto& [key, value] : reference)
        table.insert(key, value);
    for (const auto& [key, value] : reference)
        ASSERT_EQ(table.find(key), value);
}
