/*
 * Hands out slot indices from one block and tracks the taken ones in a bit array. nextFree only
 * proposes an index; slot takes it, so until then the same index can be proposed again. Growth
 * goes through resize, which keeps block, capacity, byte size and bit array in step.
 */
#include "foundation/SlotPool.h"

#include <cstdio>
#include <cstdlib>

SlotPool::SlotPool(std::uint32_t elementSize, std::uint32_t initialCapacity)
    : elementSize_(elementSize)
    , occupancy_(0)
{
    resize(initialCapacity);
}

SlotPool::~SlotPool()
{
    std::free(storage_);
}

bool SlotPool::resize(std::uint32_t newCapacity)
{
    // Multiplied in 64 bits so the product cannot wrap before the check: 64-byte elements allow
    // 67108863 slots, and one more is refused.
    const std::uint64_t bytes = std::uint64_t(elementSize_) * newCapacity;
    if (bytes > 0xFFFFFFFFu)
        return false;
    if (bytes > 0) {
        // realloc keeps the contents; new slots are left uninitialised, as
        // every user writes a slot when it takes it.
        void* block = std::realloc(storage_, static_cast<std::size_t>(bytes));
        // A failed realloc leaves the old block valid, and no member has changed yet.
        if (block == nullptr)
            return false;
        storage_ = static_cast<unsigned char*>(block);
    }
    capacity_ = newCapacity;
    byteSize_ = static_cast<std::uint32_t>(bytes);
    occupancy_.grow(newCapacity);
    return true;
}

void* SlotPool::at(std::uint32_t index) const
{
    if (index >= capacity_)
        return nullptr;
    return storage_ + std::size_t(index) * elementSize_;
}

void* SlotPool::slot(std::uint32_t index)
{
    // The largest index is refused because index + 1 would wrap to 0.
    if (index >= capacity_ && (index == 0xFFFFFFFFu || !growTo(index + 1)))
        return nullptr;
    cursor_ = static_cast<std::int32_t>(index);
    if (!occupancy_.test(index)) {
        ++usedCount_;
        occupancy_.set(index, true);
    }
    return at(index);
}

std::int32_t SlotPool::nextFree()
{
    std::int32_t result;
    if (usedCount_ < capacity_) {
        const std::uint32_t found =
            occupancy_.findNext(static_cast<std::uint32_t>(cursor_), false);
        result = found == BitArray::kNotFound ? kNoSlot : static_cast<std::int32_t>(found);
        if (result == kNoSlot)
            std::printf("-----------------------------------------> ERROR: Next NOT Available \n");
    } else {
        result = growByStep();
    }
    cursor_ = result;
    return result;
}

std::int32_t SlotPool::growByStep()
{
    // The old capacity is the index of the first new slot: growing from 100 to 200 returns 100.
    const std::uint32_t first = capacity_;
    if (!resize(capacity_ + growStep_))
        return kNoSlot;
    cursor_ = static_cast<std::int32_t>(first);
    return cursor_;
}

bool SlotPool::growTo(std::uint32_t n)
{
    if (n < capacity_)
        return true;
    return resize(n);
}

void SlotPool::clear()
{
    occupancy_.fill(false);
    usedCount_ = 0;
    cursor_ = 0;
}
