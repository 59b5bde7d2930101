#include "foundation/BitArray.h"

#include <gtest/gtest.h>

TEST(BitArray, ByteLengthKeepsASpareByte)
{
    struct Case {
        std::uint32_t bits, bytes;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{7, 1}, Case{8, 2}, Case{9, 2},
                          Case{15, 2}, Case{16, 3}, Case{100, 13}}) {
        BitArray a(c.bits);
        EXPECT_EQ(a.byteLength(), c.bytes) << c.bits << " bits";
        for (std::uint32_t i = 0; i < c.bits; ++i)
            EXPECT_FALSE(a.test(i));
    }
}

TEST(BitArray, OutOfRangeIndicesAddressNothing)
{
    BitArray empty(0);
    empty.set(0, true);
    EXPECT_FALSE(empty.test(0));
    EXPECT_EQ(empty.findNext(0, true), BitArray::kNotFound);
    EXPECT_EQ(empty.findNext(0, false), BitArray::kNotFound);

    // Bit 10 falls inside the buffer but beyond the count.
    BitArray a(10);
    a.set(10, true);
    a.set(0xFFFFFFFFu, true);
    EXPECT_FALSE(a.test(10));
    EXPECT_EQ(a.findNext(0, true), BitArray::kNotFound);
}

TEST(BitArray, SetAndClearSingleBits)
{
    BitArray a(20);
    a.set(0, true);
    a.set(8, true);
    a.set(19, true);
    a.set(8, false);
    EXPECT_TRUE(a.test(0));
    EXPECT_FALSE(a.test(8));
    EXPECT_TRUE(a.test(19));
    EXPECT_FALSE(a.test(1));
}

TEST(BitArray, FindNextWrapsAround)
{
    BitArray a(10);
    a.set(2, true);
    struct Case {
        std::uint32_t start;
        bool value;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {5, true, 2},   // wraps past the end
        {2, true, 2},   // the start itself counts
        {2, false, 3},
        {10, true, 2},  // a start out of range begins at 0
        {99, false, 0},
        {9, false, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(a.findNext(c.start, c.value), c.expected) << "from " << c.start;

    a.fill(true);
    EXPECT_EQ(a.findNext(4, false), BitArray::kNotFound);
}

TEST(BitArray, GrowNeverShrinksAndClearsNewBits)
{
    BitArray a(9);
    a.fill(true);
    a.grow(5);
    a.grow(9);
    EXPECT_EQ(a.bitCount(), 9u);
    EXPECT_EQ(a.byteLength(), 2u);

    // fill set the spare bits of the last byte; the grown bit still reads clear.
    a.grow(10);
    EXPECT_EQ(a.bitCount(), 10u);
    EXPECT_EQ(a.byteLength(), 2u);
    EXPECT_FALSE(a.test(9));
    for (std::uint32_t i = 0; i < 9; ++i)
        EXPECT_TRUE(a.test(i));
}

TEST(BitArray, GrowRaisesTheByteLengthOnlyWhenNeeded)
{
    BitArray a(15);
    a.set(14, true);
    a.grow(16);
    EXPECT_EQ(a.byteLength(), 3u);
    a.grow(23);
    EXPECT_EQ(a.byteLength(), 3u);
    EXPECT_TRUE(a.test(14));
    EXPECT_EQ(a.findNext(15, true), 14u);
}
