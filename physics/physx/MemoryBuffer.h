#pragma once

#include <NxFoundation.h>

// The two in-memory streams cooked meshes pass through: a write buffer the cooker fills and a
// read buffer over its bytes that the SDK reads back. Values move as raw little-endian bytes.

// Grows by what is stored plus 4096 bytes whenever it runs out. A store that would take it
// past 4 GiB, or that memory cannot hold, stores nothing.
class MemoryWriteBuffer final : public NxStream
{
public:
    MemoryWriteBuffer() = default;
    MemoryWriteBuffer(const MemoryWriteBuffer&) = delete;
    MemoryWriteBuffer& operator=(const MemoryWriteBuffer&) = delete;
    ~MemoryWriteBuffer() override;

    NxU8 readByte() const override { return 0; }
    NxU16 readWord() const override { return 0; }
    NxU32 readDword() const override { return 0; }
    NxF32 readFloat() const override { return 0.0f; }
    NxF64 readDouble() const override { return 0.0; }
    void readBuffer(void*, NxU32) const override {}

    NxStream& storeByte(NxU8 b) override;
    NxStream& storeWord(NxU16 w) override;
    NxStream& storeDword(NxU32 d) override;
    NxStream& storeFloat(NxReal f) override;
    NxStream& storeDouble(NxF64 f) override;
    NxStream& storeBuffer(const void* buffer, NxU32 size) override;

    NxU32 currentSize = 0;
    NxU32 maxSize = 0;
    NxU8* data = nullptr;
};

// Reads a block it does not own. It knows the block's length: a read past the end reads
// zeros (a buffer read leaves its destination zeroed) and the position stays at the end.
class MemoryReadBuffer final : public NxStream
{
public:
    MemoryReadBuffer(const NxU8* data, NxU32 length) : m_position(data), m_end(data + (data ? length : 0)) {}

    NxU8 readByte() const override;
    NxU16 readWord() const override;
    NxU32 readDword() const override;
    NxF32 readFloat() const override;
    NxF64 readDouble() const override;
    void readBuffer(void* buffer, NxU32 size) const override;

    NxStream& storeByte(NxU8) override { return *this; }
    NxStream& storeWord(NxU16) override { return *this; }
    NxStream& storeDword(NxU32) override { return *this; }
    NxStream& storeFloat(NxReal) override { return *this; }
    NxStream& storeDouble(NxF64) override { return *this; }
    NxStream& storeBuffer(const void*, NxU32) override { return *this; }

    // Bytes not read yet.
    NxU32 remaining() const { return static_cast<NxU32>(m_end - m_position); }

private:
    template <class T>
    T readValue() const
    {
        T value = 0;
        readBuffer(&value, sizeof value);
        return value;
    }

    mutable const NxU8* m_position;
    const NxU8* m_end;
};
