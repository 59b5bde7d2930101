#pragma once
#include <cstdint>
#include <vector>

// A fixed-width set of flags addressed by an unsigned index. It grows but never
// shrinks. The buffer always holds bitCount / 8 + 1 bytes (at least one, and a
// spare byte when the count is a multiple of 8); bits past bitCount are never read.
class BitArray {
public:
    // findNext's answer when no bit matches: all bits one (-1 as a signed integer).
    static constexpr std::uint32_t kNotFound = 0xFFFFFFFFu;

    explicit BitArray(std::uint32_t bitCount = 0);

    std::uint32_t bitCount() const { return bitCount_; }
    std::uint32_t byteLength() const { return static_cast<std::uint32_t>(bits_.size()); }

    // Indices at or beyond bitCount are ignored by set and read as false by test.
    void set(std::uint32_t index, bool value)
    {
        if (index >= bitCount_)
            return;
        const std::uint8_t mask = static_cast<std::uint8_t>(1u << (index & 7u));
        if (value)
            bits_[index >> 3] |= mask;
        else
            bits_[index >> 3] &= static_cast<std::uint8_t>(~mask);
    }
    bool test(std::uint32_t index) const
    {
        return index < bitCount_ && (bits_[index >> 3] >> (index & 7u)) & 1u;
    }

    // The first bit equal to value, searching from start (or 0 when start is out
    // of range) and wrapping around, so every bit is looked at once; kNotFound
    // when there is none.
    std::uint32_t findNext(std::uint32_t start, bool value) const;

    // Sets every byte of the buffer, the spare bits included.
    void fill(bool value);

    // Enlarges the array to n bits, the new bits clear; a smaller n does nothing.
    void grow(std::uint32_t n);

private:
    std::uint32_t bitCount_;
    std::vector<std::uint8_t> bits_;
};
