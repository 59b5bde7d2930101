/*
 * Reads and writes the record file through C streams, refusing whatever falls outside known
 * bounds. The reader and writer each keep a failure flag that stays down once a step fails, so a
 * caller can run several steps and test the result at the end. Large blocks can bypass the stream
 * buffer with positioned reads where the platform has them. A recording node first has its header
 * slot patched with the end-of-data position, then writes its block there.
 */
#include "foundation/RecordFile.h"

#if defined(__unix__) || defined(__APPLE__)
#include <sys/uio.h>
#include <unistd.h>
#define KX_SCATTERED_READS 1
#endif

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

namespace RecordFile {

bool isSlotField(std::int64_t slot, std::int64_t headerLength)
{
    // With two slots the header is 524 + 2 * 12 = 548 bytes, so the fields at 528 and 540 pass:
    // 540 + 8 = 548 just fits. 552 is on the grid but ends past the header, and 532 is off the
    // grid.
    return slot >= kFirstSlotField && (slot - kFirstSlotField) % kSlotBytes == 0 && slot + 8 <= headerLength;
}

std::int64_t position(std::FILE* file)
{
    if (!file)
        return -1;
    const long at = std::ftell(file);
    return at < 0 ? -1 : static_cast<std::int64_t>(at);
}

std::int64_t fileSize(std::FILE* file)
{
    const std::int64_t at = position(file);
    // The size is the position at the end, so the old position must be known before the stream
    // moves.
    if (at < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const std::int64_t size = position(file);
    if (std::fseek(file, static_cast<long>(at), SEEK_SET) != 0)
        return -1;
    return size;
}

bool Reader::seek(std::int64_t offset)
{
    // An offset equal to the size is allowed: it leaves nothing remaining, so only empty reads
    // succeed there.
    if (!ok_ || !file_ || offset < 0 || offset > size_ || std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0)
        return ok_ = false;
    position_ = offset;
    return true;
}

bool Reader::read(void* destination, std::int64_t bytes)
{
    // The bound is tested against the reader's own position, which starts at 0 wherever the stream
    // stands. A caller therefore seeks first unless the stream is at its start.
    if (!ok_ || bytes < 0 || bytes > remaining())
        return ok_ = false;
    if (bytes == 0)
        return true;
    const std::size_t got = std::fread(destination, 1, static_cast<std::size_t>(bytes), file_);
    position_ += static_cast<std::int64_t>(got);
    if (got != static_cast<std::size_t>(bytes))
        return ok_ = false;
    return true;
}

bool Reader::skip(std::int64_t bytes)
{
    if (!ok_ || bytes < 0 || bytes > remaining())
        return ok_ = false;
    return seek(position_ + bytes);
}

bool Reader::fits(std::int64_t count, std::int64_t entryBytes) const
{
    // Counts come from 32-bit fields, so the product cannot overflow 64 bits.
    return ok_ && count >= 0 && entryBytes >= 0 && count <= 0x7fffffffLL && count * entryBytes <= remaining();
}

bool Writer::write(const void* source, std::size_t bytes)
{
    if (!ok_ || !file_)
        return ok_ = false;
    // An empty write succeeds without touching the source, which may then be null.
    if (bytes > 0 && std::fwrite(source, 1, bytes, file_) != bytes)
        ok_ = false;
    return ok_;
}

bool readScattered(std::FILE* file, std::int64_t offset, const Span* spans, int count)
{
    if (!file || offset < 0)
        return false;
#ifdef KX_SCATTERED_READS
    const int fd = fileno(file);
    if (fd >= 0) {
        std::vector<iovec> parts;
        // Empty spans are dropped, so each part left needs at least one byte and the loop below
        // always advances.
        for (int i = 0; i < count; ++i)
            if (spans[i].bytes > 0)
                parts.push_back({spans[i].data, spans[i].bytes});
        std::size_t first = 0;
        while (first < parts.size()) {
            // One call accepts at most IOV_MAX parts; longer lists take several rounds.
            const int n = static_cast<int>(std::min<std::size_t>(parts.size() - first, IOV_MAX));
            const ssize_t got = preadv(fd, &parts[first], n, static_cast<off_t>(offset));
            // An interrupted call has read nothing, so it is repeated unchanged. A result of 0
            // means the file ended before the spans were full.
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            offset += got;
            // Skip what was filled; a part read only in part continues where it stopped.
            std::size_t left = static_cast<std::size_t>(got);
            // With parts of 8 and 100 bytes and 50 read, the first part is passed, 42 bytes are
            // left over, and the second resumes 42 bytes in with 58 to go.
            while (first < parts.size() && left >= parts[first].iov_len)
                left -= parts[first++].iov_len;
            if (left > 0) {
                parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + left;
                parts[first].iov_len -= left;
            }
        }
        return true;
    }
#endif
    // A stream without a file descriptor (in memory): through the stream itself.
    if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0)
        return false;
    for (int i = 0; i < count; ++i)
        if (spans[i].bytes > 0 && std::fread(spans[i].data, 1, spans[i].bytes, file) != spans[i].bytes)
            return false;
    return true;
}

void report(const MString& nodeName, const char* what)
{
    std::printf("ERROR: %s - %s\n", nodeName.asChar(), what);
    std::fflush(stdout);
}

bool patchSlot(std::FILE* file, std::int64_t slot, std::int64_t headerLength, const MString& nodeName,
               std::int64_t& blockOffset)
{
    if (!isSlotField(slot, headerLength)) {
        report(nodeName, "no header slot of this record file; block not written");
        return false;
    }
    const std::int64_t pos = position(file);
    // A block can't begin inside the header; this test also catches the -1 of an unknown position.
    if (pos < headerLength || pos >= kPositionLimit) {
        report(nodeName, pos < 0 ? "cannot tell the record file position; block not written"
                                 : "record file reached 2 GiB; block not written");
        return false;
    }
    Writer out(file);
    const bool patched = std::fseek(file, static_cast<long>(slot), SEEK_SET) == 0 && out.writeInt64(pos);
    // Tried even when the patch failed, so that later writes don't land in the header.
    const bool back = std::fseek(file, static_cast<long>(pos), SEEK_SET) == 0;
    if (!patched || !back) {
        report(nodeName, "cannot write its header slot; block not written");
        return false;
    }
    blockOffset = pos;
    return true;
}

} // namespace RecordFile
