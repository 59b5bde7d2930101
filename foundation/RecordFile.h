#pragma once
// What every node that records into or plays back from an effect's record file shares: the
// layout constants of the header, checked little-endian reads that trust nothing in the file,
// writes that remember a failure, and the rule by which a consumer patches its header slot.
// The file is little-endian throughout; this build writes and reads values as they lie in memory,
// which the static check below pins to little-endian machines.
#include <maya/MString.h>

#include <cstdint>
#include <cstdio>

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the record file is read and written as little-endian memory images"
#endif

namespace RecordFile {

constexpr std::int32_t kVersion = 17;
// Time stamp, version, two reserved words, 500 reserved bytes, then N.
constexpr std::int64_t kSlotCountOffset = 520;
constexpr std::int64_t kFixedHeaderBytes = 524;
constexpr std::int64_t kSlotBytes = 12;
// The int64 offset field of slot 0; slot i's field lies kSlotBytes further on per slot.
constexpr std::int64_t kFirstSlotField = 528;
// Offsets pass through 32-bit values (RecordIndex, the block offsets readers take), so no
// byte of a record file may lie at or beyond 2 GiB.
constexpr std::int64_t kPositionLimit = 0x7fffffffLL;

// Header length for n slots.
inline std::int64_t headerBytes(std::int64_t slotCount) { return kFixedHeaderBytes + kSlotBytes * slotCount; }

// True when `slot` is the offset field of one of the slots of a header of headerLength bytes:
// a consumer may patch it without touching the fixed header or frame data.
bool isSlotField(std::int64_t slot, std::int64_t headerLength);

// Size of the file behind the stream, the stream's position kept; -1 when it cannot be told.
std::int64_t fileSize(std::FILE* file);

// The stream's position, or -1 when it cannot be told.
std::int64_t position(std::FILE* file);

// Bounded reads from a stream whose length is known. Every read checks its length; every count
// is checked against the bytes that remain before anything is allocated. After the first
// failure the reader stays failed and the caller refuses what it was reading.
class Reader {
public:
    Reader(std::FILE* file, std::int64_t size) : file_(file), size_(size) {}

    bool seek(std::int64_t offset);
    bool read(void* destination, std::int64_t bytes);
    bool readInt32(std::int32_t& value) { return read(&value, 4); }
    bool readInt64(std::int64_t& value) { return read(&value, 8); }
    bool readDouble(double& value) { return read(&value, 8); }
    bool skip(std::int64_t bytes);
    // True when count entries of entryBytes each can still be read (count must not be negative).
    bool fits(std::int64_t count, std::int64_t entryBytes) const;
    std::int64_t remaining() const { return size_ - position_; }
    std::int64_t tell() const { return position_; }
    std::int64_t size() const { return size_; }
    bool ok() const { return ok_; }
    void fail() { ok_ = false; }

private:
    std::FILE* file_;
    std::int64_t size_;
    std::int64_t position_ = 0;
    bool ok_ = true;
};

// One destination of a scattered read.
struct Span {
    void* data;
    std::size_t bytes;
};

// Reads the spans, one after the other, from `offset` of the file behind a stream opened for
// reading only, in as few system calls as the platform allows. The stream's own position and
// buffer are left alone; every reader of a shared stream seeks before it reads. False when the
// file ends first or a read fails.
bool readScattered(std::FILE* file, std::int64_t offset, const Span* spans, int count);

// Writes to a stream that remember whether any write failed.
class Writer {
public:
    explicit Writer(std::FILE* file) : file_(file) {}
    bool write(const void* source, std::size_t bytes);
    bool writeInt32(std::int32_t value) { return write(&value, 4); }
    bool writeInt64(std::int64_t value) { return write(&value, 8); }
    bool writeDouble(double value) { return write(&value, 8); }
    bool ok() const { return ok_; }

private:
    std::FILE* file_;
    bool ok_ = true;
};

// The common block rule: pos := the end of the data, pos goes into the consumer's slot field,
// and the stream returns to pos for the block. Refuses (false, with a message naming the node
// on standard output) a slot that is not a slot field of the header, a position at or past the
// 2 GiB limit, and a failed seek or write; the stream is then left at the end of the data.
bool patchSlot(std::FILE* file, std::int64_t slot, std::int64_t headerLength, const MString& nodeName,
               std::int64_t& blockOffset);

// Prints "ERROR: <node> - <what>\n" on standard output and flushes.
void report(const MString& nodeName, const char* what);

} // namespace RecordFile
