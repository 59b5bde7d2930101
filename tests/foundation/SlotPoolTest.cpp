/*
 * Checks how a pool of fixed-size slots hands out, finds and grows its storage. The constructor
 * takes the slot size in bytes and the starting capacity. slot() takes an index and grows the pool
 * if needed, at() only looks, and nextFree() searches from the cursor without taking what it
 * finds.
 */
#include "foundation/SlotPool.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(SlotPool, SlotBeyondCapacityGrowsToExactlyThatSlot)
{
    SlotPool pool(8, 100);
    // Looking beyond the capacity gives null and does not grow the pool. Taking slot 250 then
    // grows it to 250 + 1 slots, not to a multiple of 100.
    EXPECT_EQ(pool.at(250), nullptr);
    ASSERT_NE(pool.slot(250), nullptr);
    EXPECT_EQ(pool.capacity(), 251u);
    EXPECT_EQ(pool.byteSize(), 251u * 8u);
    EXPECT_EQ(pool.usedCount(), 1u);
    EXPECT_EQ(pool.cursor(), 250);
}

TEST(SlotPool, TakingASlotTwiceCountsOnce)
{
    SlotPool pool(4, 10);
    pool.slot(3);
    pool.slot(3);
    EXPECT_EQ(pool.usedCount(), 1u);
    EXPECT_EQ(pool.at(3), pool.slot(3));
}

TEST(SlotPool, NextFreeSearchesFromTheLastSlotTaken)
{
    SlotPool pool(4, 10);
    pool.slot(7);
    EXPECT_EQ(pool.nextFree(), 8);
    EXPECT_EQ(pool.nextFree(), 8); // found, not taken
    EXPECT_FALSE(pool.isTaken(8));
    pool.slot(8);
    pool.slot(9);
    // Slots 7, 8 and 9 are taken, so the search passes the end and restarts at 0.
    EXPECT_EQ(pool.nextFree(), 0); // wraps around
}

TEST(SlotPool, FullPoolGrowsByOneStep)
{
    SlotPool pool(4, 100);
    for (std::uint32_t i = 0; i < 100; ++i)
        pool.slot(i);
    EXPECT_EQ(pool.nextFree(), 100);
    EXPECT_EQ(pool.capacity(), 200u);
    EXPECT_EQ(pool.usedCount(), 100u);
    EXPECT_FALSE(pool.isTaken(100));
    EXPECT_EQ(pool.nextFree(), 100); // still free until taken
    EXPECT_EQ(pool.capacity(), 200u);
}

TEST(SlotPool, GrowingKeepsTheContents)
{
    SlotPool pool(sizeof(int), 2);
    for (int i = 0; i < 2; ++i)
        *static_cast<int*>(pool.slot(i)) = 10 + i;
    // The step of 100 makes 2 slots into 102; growTo sets the total to 1000 and adds nothing on
    // top.
    pool.growByStep();
    pool.growTo(1000);
    EXPECT_EQ(*static_cast<int*>(pool.at(0)), 10);
    EXPECT_EQ(*static_cast<int*>(pool.at(1)), 11);
    EXPECT_EQ(pool.capacity(), 1000u);
}

TEST(SlotPool, ClearFreesEverySlotButKeepsTheBlock)
{
    SlotPool pool(4, 10);
    for (std::uint32_t i = 0; i < 10; ++i)
        pool.slot(i);
    pool.nextFree(); // grows to 110
    pool.clear();
    EXPECT_EQ(pool.usedCount(), 0u);
    EXPECT_EQ(pool.cursor(), 0);
    EXPECT_EQ(pool.capacity(), 110u);
    for (std::uint32_t i = 0; i < 110; ++i)
        ASSERT_FALSE(pool.isTaken(i));
    EXPECT_EQ(pool.nextFree(), 0);
}

TEST(SlotPool, EmptyPoolTakesItsFirstSlot)
{
    // Even with no starting storage, one step of 100 is added and index 0 returned.
    SlotPool pool(12, 0);
    EXPECT_EQ(pool.at(0), nullptr);
    EXPECT_EQ(pool.nextFree(), 0);
    EXPECT_EQ(pool.capacity(), 100u);
}
