#pragma once
#include "foundation/SlotPool.h"

#include <cstdint>

// One slot of an IntHashTable: a key, its value and the slot of the next entry
// of the same chain (-1 at the end). An empty bucket head holds -1 everywhere.
struct HashEntry {
    std::int32_t key;
    std::int32_t value;
    std::int32_t nextIndex;
};

// A chained hash table from non-negative integer keys to integer values, built
// on a SlotPool: the first bucketCount slots are the chain heads and every
// collision takes the next free slot. Insert never replaces: a present key keeps
// its value. A value of -1 reads as absent.
//
// The table widens its buckets as it fills, so chains stay short however many
// keys it holds. Keys are unique, so the answers of find and insert do not depend
// on the bucket count; only the slot layout does.
class IntHashTable : public SlotPool {
public:
    static constexpr std::int32_t kAbsent = -1;

    IntHashTable(std::int32_t bucketCount, std::uint32_t initialCapacity);

    std::int32_t bucketCount() const { return bucketCount_; }
    std::uint32_t entryCount() const { return entryCount_; }

    // Forgets every key; the block, its capacity and the bucket count stay.
    void clear();

    // Adds the pair unless the key is present. Negative keys are ignored.
    void insert(std::int32_t key, std::int32_t value);

    // The stored value, or kAbsent.
    std::int32_t find(std::int32_t key) const;

    HashEntry* entry(std::uint32_t index) { return static_cast<HashEntry*>(slot(index)); }
    HashEntry* entryAt(std::uint32_t index) const { return static_cast<HashEntry*>(at(index)); }

private:
    // Average chain length past which the buckets are widened.
    static constexpr std::uint32_t kMaxLoad = 2;
    static constexpr std::int32_t kWidening = 4;

    void takeHeads();
    bool addEntry(std::int32_t key, std::int32_t value);
    void widen();

    std::int32_t bucketCount_;
    std::uint32_t entryCount_ = 0;
};
