/*
 * Shows that DebrisSolverData holds its arrays by value but refers to the piece pool without
 * keeping it alive. copyFrom passes that reference on, clear empties the arrays and keeps it, and
 * pool() returns null once the pool's owner is gone.
 */
#include "foundation/DebrisSolverData.h"

#include <gtest/gtest.h>

#include <memory>

TEST(DebrisSolverData, NewObjectIsInactiveWithoutPool)
{
    DebrisSolverData data;
    EXPECT_FALSE(data.active);
    EXPECT_EQ(data.pieceCount, 0);
    EXPECT_EQ(data.positions.length(), 0u);
    EXPECT_EQ(data.pool(), nullptr);
}

TEST(DebrisSolverData, CopiesShareThePoolAndNothingElse)
{
    auto pool = std::make_shared<DebrisPiecePool>();
    pool->grow(100);

    DebrisSolverData source;
    source.piecePool = pool;
    source.active = true;
    source.pieceCount = 2;
    source.positions.append(MFloatVector(1.0f, 2.0f, 3.0f));
    source.rotations.append(MFloatVector(0.0f, 0.5f, 0.0f));
    source.pieceIndices.append(4);
    source.simulated.append(1);

    auto copy = std::make_unique<DebrisSolverData>();
    copy->copyFrom(source);
    EXPECT_TRUE(copy->active);
    EXPECT_EQ(copy->pieceCount, 2);
    EXPECT_EQ(copy->pool(), pool);
    EXPECT_EQ(copy->pieceIndices[0], 4);

    source.clear();
    // The source has just been cleared, so an array still shared with it would be empty here.
    EXPECT_EQ(copy->positions.length(), 1u);
    EXPECT_EQ(copy->simulated[0], 1);

    // Destroying a copy leaves the pool to its owner.
    DebrisPiece* record = pool->get(3);
    copy.reset();
    EXPECT_EQ(pool->count(), 100);
    EXPECT_EQ(pool->get(3), record);
}

TEST(DebrisSolverData, ClearKeepsThePool)
{
    auto pool = std::make_shared<DebrisPiecePool>();
    DebrisSolverData data;
    data.piecePool = pool;
    data.active = true;
    data.pieceCount = 5;
    data.positions.append(MFloatVector());
    data.pieceIndices.append(0);
    EXPECT_EQ(data.clear(), MS::kSuccess);
    EXPECT_FALSE(data.active);
    EXPECT_EQ(data.pieceCount, 0);
    EXPECT_EQ(data.positions.length(), 0u);
    EXPECT_EQ(data.pieceIndices.length(), 0u);
    EXPECT_EQ(data.pool(), pool);
}

TEST(DebrisSolverData, ACopyOutlivingThePoolFindsItGone)
{
    // A copy left on the rigid-body solver's input after the DebrisSolver is deleted.
    DebrisSolverData copy;
    {
        // This shared_ptr is what keeps the pool alive. When the block ends the pool goes with it,
        // although copy still refers to it.
        auto pool = std::make_shared<DebrisPiecePool>();
        pool->grow(10);
        DebrisSolverData owner;
        owner.piecePool = pool;
        owner.pieceCount = 3;
        copy.copyFrom(owner);
        ASSERT_NE(copy.pool(), nullptr);
    }
    // The count was copied by value and still says 3, so it does not prove that records can be
    // reached; pool() has to be tested first.
    EXPECT_EQ(copy.pieceCount, 3);
    EXPECT_EQ(copy.pool(), nullptr);
}
