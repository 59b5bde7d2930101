/*
 * Searches, fills and enlarges a packed array of flags.
 */
#include "foundation/BitArray.h"

#include <algorithm>

BitArray::BitArray(std::uint32_t bitCount)
    : bitCount_(bitCount)
    , bits_(bitCount / 8u + 1u, 0)
{
}

std::uint32_t BitArray::findNext(std::uint32_t start, bool value) const
{
    if (bitCount_ == 0)
        return kNotFound;
    std::uint32_t i = start < bitCount_ ? start : 0;
    // Counts the visits apart from the index, so wrapping still ends: with 8 bits and start 6, the
    // order is 6, 7, 0 to 5.
    for (std::uint32_t n = 0; n < bitCount_; ++n, ++i) {
        if (i == bitCount_)
            i = 0;
        if (test(i) == value)
            return i;
    }
    return kNotFound;
}

void BitArray::fill(bool value)
{
    std::fill(bits_.begin(), bits_.end(), value ? 0xFF : 0x00);
}

void BitArray::grow(std::uint32_t n)
{
    if (n < bitCount_)
        return;
    const std::uint32_t oldCount = bitCount_;
    // Raised before the clearing loop, because set ignores indices at or past bitCount_.
    bitCount_ = n;
    const std::size_t needed = n / 8u + 1u;
    if (bits_.size() < needed)
        bits_.resize(needed, 0);
    // A fill with true may have set the spare bits of the last old byte.
    for (std::uint32_t i = oldCount; i < n; ++i)
        set(i, false);
}
