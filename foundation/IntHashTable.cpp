#include "foundation/IntHashTable.h"

#include <vector>

IntHashTable::IntHashTable(std::int32_t bucketCount, std::uint32_t initialCapacity)
    : SlotPool(sizeof(HashEntry), initialCapacity)
    , bucketCount_(bucketCount)
{
    takeHeads();
}

void IntHashTable::takeHeads()
{
    for (std::int32_t b = 0; b < bucketCount_; ++b) {
        HashEntry* head = entry(static_cast<std::uint32_t>(b));
        if (head == nullptr)
            return;
        *head = {-1, -1, -1};
    }
}

void IntHashTable::clear()
{
    SlotPool::clear();
    entryCount_ = 0;
    takeHeads();
}

bool IntHashTable::addEntry(std::int32_t key, std::int32_t value)
{
    HashEntry* e = entryAt(static_cast<std::uint32_t>(key % bucketCount_));
    if (e == nullptr)
        return false;
    while (e->key != key && e->nextIndex != -1)
        e = entryAt(static_cast<std::uint32_t>(e->nextIndex));
    if (e->key == -1) {
        e->key = key;
        e->value = value;
        return true;
    }
    if (e->key == key)
        return false;

    // Taking a slot may grow and move the block: address the tail by its slot
    // index again afterwards.
    const std::uint32_t tail = static_cast<std::uint32_t>(e - entryAt(0));
    const std::int32_t n = nextFree();
    if (n == kNoSlot)
        return false;
    HashEntry* added = entry(static_cast<std::uint32_t>(n));
    if (added == nullptr)
        return false;
    *added = {key, value, -1};
    entryAt(tail)->nextIndex = n;
    return true;
}

void IntHashTable::insert(std::int32_t key, std::int32_t value)
{
    if (key < 0 || bucketCount_ <= 0)
        return;
    if (!addEntry(key, value))
        return;
    ++entryCount_;
    if (entryCount_ > kMaxLoad * static_cast<std::uint32_t>(bucketCount_))
        widen();
}

std::int32_t IntHashTable::find(std::int32_t key) const
{
    if (key < 0 || bucketCount_ <= 0)
        return kAbsent;
    const HashEntry* e = entryAt(static_cast<std::uint32_t>(key % bucketCount_));
    while (e != nullptr) {
        if (e->key == key)
            return e->value;
        if (e->nextIndex == -1)
            return kAbsent;
        e = entryAt(static_cast<std::uint32_t>(e->nextIndex));
    }
    return kAbsent;
}

void IntHashTable::widen()
{
    if (bucketCount_ > 0x7FFFFFFF / kWidening)
        return;
    std::vector<HashEntry> pairs;
    pairs.reserve(entryCount_);
    for (std::uint32_t i = 0; i < capacity(); ++i) {
        const HashEntry* e = entryAt(i);
        if (isTaken(i) && e->key != -1)
            pairs.push_back(*e);
    }
    const std::int32_t wider = bucketCount_ * kWidening;
    // Size the block for the heads and every chained entry at once, rather than
    // one growth step at a time.
    if (!growTo(static_cast<std::uint32_t>(wider) + entryCount_))
        return;
    bucketCount_ = wider;
    clear();
    for (const HashEntry& p : pairs)
        addEntry(p.key, p.value);
    entryCount_ = static_cast<std::uint32_t>(pairs.size());
}
