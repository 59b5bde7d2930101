/*
 * Implements the byte streams for cooked meshes. Typed stores and reads all pass through
 * storeBuffer and readBuffer, so growth and bounds checks live in those two places. Neither
 * reports failure: a failed store leaves currentSize as it was, and a short read yields zeros.
 */
#include "physics/physx/MemoryBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

MemoryWriteBuffer::~MemoryWriteBuffer()
{
    std::free(data);
}

NxStream& MemoryWriteBuffer::storeByte(NxU8 b)
{
    return storeBuffer(&b, sizeof b);
}

NxStream& MemoryWriteBuffer::storeWord(NxU16 w)
{
    return storeBuffer(&w, sizeof w);
}

NxStream& MemoryWriteBuffer::storeDword(NxU32 d)
{
    return storeBuffer(&d, sizeof d);
}

NxStream& MemoryWriteBuffer::storeFloat(NxReal f)
{
    return storeBuffer(&f, sizeof f);
}

NxStream& MemoryWriteBuffer::storeDouble(NxF64 f)
{
    return storeBuffer(&f, sizeof f);
}

NxStream& MemoryWriteBuffer::storeBuffer(const void* buffer, NxU32 size)
{
    if (size == 0 || !buffer)
        return *this;
    // Sizes in 64 bits: a 32-bit sum could wrap and then copy past the block.
    const std::uint64_t needed = std::uint64_t(currentSize) + size;
    if (needed > maxSize) {
        // The first 4-byte store into an empty buffer allocates 4100 bytes, so small stores that
        // follow need no new block.
        const std::uint64_t capacity = needed + 4096;
        if (capacity > UINT32_MAX)
            return *this;
        auto* grown = static_cast<NxU8*>(std::malloc(static_cast<std::size_t>(capacity)));
        // The old block is still in place here, so earlier contents survive a failed allocation.
        if (!grown)
            return *this;
        if (data)
            std::memcpy(grown, data, currentSize);
        std::free(data);
        data = grown;
        maxSize = static_cast<NxU32>(capacity);
    }
    std::memcpy(data + currentSize, buffer, size);
    currentSize = static_cast<NxU32>(needed);
    return *this;
}

void MemoryReadBuffer::readBuffer(void* buffer, NxU32 size) const
{
    if (size == 0 || !buffer)
        return;
    if (size > remaining()) {
        std::memset(buffer, 0, size);
        // Jumping to the end makes later non-empty reads fail too, instead of picking up leftover
        // bytes from the middle of a value.
        m_position = m_end;
        return;
    }
    std::memcpy(buffer, m_position, size);
    m_position += size;
}

NxU8 MemoryReadBuffer::readByte() const
{
    return readValue<NxU8>();
}

NxU16 MemoryReadBuffer::readWord() const
{
    return readValue<NxU16>();
}

NxU32 MemoryReadBuffer::readDword() const
{
    return readValue<NxU32>();
}

NxF32 MemoryReadBuffer::readFloat() const
{
    return readValue<NxF32>();
}

NxF64 MemoryReadBuffer::readDouble() const
{
    return readValue<NxF64>();
}
