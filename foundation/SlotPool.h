#pragma once
#include "foundation/BitArray.h"

#include <cstdint>

// A growable array of fixed-size slots in one block, with a bit per slot marking
// the taken ones. A full pool grows by a fixed step of slots with one
// reallocation of the whole block, so a pointer into a slot is valid only until
// the pool next grows. Clearing frees nothing: a pool reaches its working size
// once and then stops allocating.
class SlotPool {
public:
    static constexpr std::int32_t kNoSlot = -1;

    SlotPool(std::uint32_t elementSize, std::uint32_t initialCapacity);
    ~SlotPool();
    SlotPool(const SlotPool&) = delete;
    SlotPool& operator=(const SlotPool&) = delete;

    std::uint32_t elementSize() const { return elementSize_; }
    std::uint32_t capacity() const { return capacity_; }
    std::uint32_t usedCount() const { return usedCount_; }
    std::uint32_t growStep() const { return growStep_; }
    std::uint32_t byteSize() const { return byteSize_; }
    std::int32_t cursor() const { return cursor_; }
    bool isTaken(std::uint32_t index) const { return occupancy_.test(index); }

    // Slot i when it exists, else null; neither grows the pool nor takes the slot.
    void* at(std::uint32_t index) const;

    // Takes slot i, growing the pool to i + 1 slots when needed, and moves the
    // cursor there; taking a slot twice counts it once. Null only when the pool
    // could not grow.
    void* slot(std::uint32_t index);

    // A free slot, not taken: searched from the cursor with wrap-around, or the
    // first slot of a new step when the pool is full. kNoSlot when none exists.
    std::int32_t nextFree();

    // Adds one step of slots and returns the first new one.
    std::int32_t growByStep();

    // Grows the pool to n slots; nothing when n is below the capacity.
    // False when the block could not be enlarged (the pool is then unchanged).
    bool growTo(std::uint32_t n);

    // Frees every slot and rewinds the cursor; the block and capacity stay.
    void clear();

private:
    bool resize(std::uint32_t newCapacity);

    std::uint32_t elementSize_;
    std::uint32_t capacity_ = 0;
    std::uint32_t usedCount_ = 0;
    std::uint32_t growStep_ = 100;
    std::uint32_t byteSize_ = 0;
    unsigned char* storage_ = nullptr;
    BitArray occupancy_;
    std::int32_t cursor_ = 0;
};
