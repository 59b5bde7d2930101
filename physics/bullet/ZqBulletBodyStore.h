#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// Memory for the Bullet objects of one scene's bodies: rigid bodies, their motion states and
// their shapes. Objects are laid one after another in the order they are made, so the bodies of
// one hand-over lie together in that order. Bullet walks its bodies in the order they entered
// the world, and bodies strewn through the heap between other objects cost it cache and TLB
// misses on every step. Memory of an object destroyed is used again for the next object of the
// same size, in the order destroyed; the store gives its memory back when it goes.
class ZqBulletBodyStore
{
public:
    // Bullet's own alignment for its objects.
    static constexpr std::size_t kAlignment = 16;

    ZqBulletBodyStore() = default;
    ZqBulletBodyStore(const ZqBulletBodyStore&) = delete;
    ZqBulletBodyStore& operator=(const ZqBulletBodyStore&) = delete;
    ~ZqBulletBodyStore();

    template <class T, class... Args>
    T* make(Args&&... args)
    {
        static_assert(alignof(T) <= kAlignment, "the store aligns to 16 bytes");
        void* memory = allocate(sizeof(T));
        try {
            return ::new (memory) T(std::forward<Args>(args)...);
        } catch (...) {
            release(memory);
            throw;
        }
    }

    // Destroys an object made by make, through its virtual destructor when T is a base of what
    // was made; null does nothing.
    template <class T>
    void destroy(T* object)
    {
        if (!object)
            return;
        void* memory = start(object);
        object->~T();
        release(memory);
    }

    // Bytes taken from the system, in blocks.
    std::size_t reservedBytes() const { return reserved_; }

private:
    // What precedes each object: its slot's size and, while the slot is free, the next free
    // slot of that size.
    struct alignas(kAlignment) Header
    {
        std::size_t slotSize;
        Header* nextFree;
    };
    // Taken from the front, given back at the end: bodies dropped in order and made again
    // take their slots in the same order.
    struct FreeList
    {
        std::size_t slotSize;
        Header* head;
        Header* tail;
    };
    struct BlockDelete
    {
        void operator()(unsigned char* block) const { ::operator delete(block, std::align_val_t(kAlignment)); }
    };
    struct Block
    {
        std::unique_ptr<unsigned char[], BlockDelete> memory;
        std::size_t size;
    };

    template <class T>
    static void* start(T* object)
    {
        if constexpr (std::is_polymorphic_v<T>)
            return dynamic_cast<void*>(object);
        else
            return object;
    }

    void* allocate(std::size_t size);
    void release(void* memory);
    // The list of free slots of this size, or the end.
    std::vector<FreeList>::iterator freeList(std::size_t slotSize);

    std::vector<Block> blocks_;
    std::size_t reserved_ = 0;
    // The unused end of the last block.
    unsigned char* next_ = nullptr;
    unsigned char* end_ = nullptr;
    // Destroyed objects' memory, by slot size (a handful of sizes: one per Bullet class made).
    std::vector<FreeList> free_;
};
