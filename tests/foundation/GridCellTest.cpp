#include "foundation/GridCell.h"

#include <gtest/gtest.h>

TEST(GridCell, StepsAddUp)
{
    EXPECT_EQ(GridCell(2, -1) + GridCell(-2, 1), GridCell());
    EXPECT_FALSE(GridCell(1, 0) == GridCell(0, 1));

    // Walking once round a unit square returns to the start.
    GridCell at(5, 7);
    const GridCell corners[] = {{6, 7}, {6, 8}, {5, 8}, {5, 7}};
    const GridCell steps[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(at += steps[i], corners[i]);
    EXPECT_EQ(at, GridCell(5, 7));
}
