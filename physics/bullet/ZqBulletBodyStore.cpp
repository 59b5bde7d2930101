/*
 * Hands out slots for Bullet objects, each preceded by a header that records the slot's size.
 * allocate first looks for a freed slot of exactly that size and otherwise cuts one from the
 * current block, opening a new block when the rest is too short. release queues the slot for
 * reuse. Objects still alive when the store goes do not have their destructors run.
 */
#include "physics/bullet/ZqBulletBodyStore.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>

namespace {

// About a thousand piece bodies a block.
constexpr std::size_t kBlockSize = std::size_t(1) << 20;

// For example, 100 bytes at an alignment of 16 become 112, and 112 stays 112.
constexpr std::size_t roundUp(std::size_t size, std::size_t alignment)
{
    return (size + alignment - 1) / alignment * alignment;
}

} // namespace

// Memory not handed out is poisoned for the address sanitizer (the calls do nothing in other
// builds): reading a destroyed object, or past the end of one, is caught as it is on the heap.

ZqBulletBodyStore::~ZqBulletBodyStore()
{
    // The blocks are freed after this body, and the heap may hand the same addresses out again, so
    // no poison may remain on them.
    for (Block& block : blocks_)
        ASAN_UNPOISON_MEMORY_REGION(block.memory.get(), block.size);
}

std::vector<ZqBulletBodyStore::FreeList>::iterator ZqBulletBodyStore::freeList(std::size_t slotSize)
{
    return std::find_if(free_.begin(), free_.end(), [&](const FreeList& l) { return l.slotSize == slotSize; });
}

void* ZqBulletBodyStore::allocate(std::size_t size)
{
    // With a 16-byte header, a request for 40 bytes takes a slot of 16 + 48 = 64.
    const std::size_t slotSize = sizeof(Header) + roundUp(std::max<std::size_t>(size, 1), kAlignment);
    auto list = freeList(slotSize);
    Header* header = nullptr;
    if (list != free_.end() && list->head) {
        header = list->head;
        ASAN_UNPOISON_MEMORY_REGION(header, sizeof(Header));
        list->head = header->nextFree;
        if (!list->head)
            list->tail = nullptr;
    } else {
        // Both pointers start null, so the first request opens a block too. Whatever was left in
        // the previous block is not used again.
        if (static_cast<std::size_t>(end_ - next_) < slotSize) {
            const std::size_t blockSize = std::max(kBlockSize, slotSize);
            auto* block = static_cast<unsigned char*>(::operator new(blockSize, std::align_val_t(kAlignment)));
            blocks_.push_back(Block{std::unique_ptr<unsigned char[], BlockDelete>(block), blockSize});
            reserved_ += blockSize;
            next_ = block;
            end_ = block + blockSize;
            ASAN_POISON_MEMORY_REGION(block, blockSize);
        }
        header = reinterpret_cast<Header*>(next_);
        next_ += slotSize;
        ASAN_UNPOISON_MEMORY_REGION(header, sizeof(Header));
        header->slotSize = slotSize;
    }
    header->nextFree = nullptr;
    ASAN_POISON_MEMORY_REGION(header, sizeof(Header));
    void* object = header + 1;
    ASAN_UNPOISON_MEMORY_REGION(object, slotSize - sizeof(Header));
    return object;
}

void ZqBulletBodyStore::release(void* memory)
{
    Header* header = static_cast<Header*>(memory) - 1;
    ASAN_UNPOISON_MEMORY_REGION(header, sizeof(Header));
    const std::size_t slotSize = header->slotSize;
    auto list = freeList(slotSize);
    if (list == free_.end())
        list = free_.insert(free_.end(), FreeList{slotSize, nullptr, nullptr});
    header->nextFree = nullptr;
    // The tail's header lies in poisoned memory and must be opened briefly to link the new slot
    // behind it.
    if (list->tail) {
        ASAN_UNPOISON_MEMORY_REGION(list->tail, sizeof(Header));
        list->tail->nextFree = header;
        ASAN_POISON_MEMORY_REGION(list->tail, sizeof(Header));
    } else {
        list->head = header;
    }
    list->tail = header;
    ASAN_POISON_MEMORY_REGION(header, slotSize);
}
