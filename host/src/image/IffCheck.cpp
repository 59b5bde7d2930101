#include "image/IffCheck.h"

#include <cstdint>
#include <cstring>

namespace kx {
namespace {

uint32_t be32(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t be16(const unsigned char* p) { return uint16_t(p[0] << 8 | p[1]); }
bool tagIs(const unsigned char* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }
size_t padded(size_t n) { return (n + 3) & ~size_t(3); }

struct Header {
    uint32_t width = 0, height = 0;
    unsigned channels = 0;      // colour and alpha channels of the RGBA tiles
    unsigned bytesPerValue = 1; // 1 or 2
    bool rle = false;
    bool seen = false;
};

// Run-length data: a count byte whose high bit says "repeat the next byte", else "copy the next
// bytes"; (count & 0x7f) + 1 values either way. Each byte plane of a tile is coded on its own,
// so no run may cross from one plane into the next.
bool checkRunLength(const unsigned char* p, size_t size, size_t planes, size_t planeSize)
{
    size_t at = 0;
    for (size_t plane = 0; plane < planes; ++plane) {
        size_t left = planeSize;
        while (left > 0) {
            if (at >= size) return false;
            const unsigned char code = p[at++];
            const size_t count = size_t(code & 0x7f) + 1;
            if (count > left) return false;
            const size_t data = code & 0x80 ? 1 : count;
            if (data > size - at) return false;
            at += data;
            left -= count;
        }
    }
    return true;
}

bool checkTile(const unsigned char* p, size_t size, const Header& h, unsigned channels, unsigned bytes,
               std::string& error)
{
    if (size < 8) {
        error = "IFF tile too short";
        return false;
    }
    const uint32_t x1 = be16(p), y1 = be16(p + 2), x2 = be16(p + 4), y2 = be16(p + 6);
    if (x1 > x2 || y1 > y2 || x2 >= h.width || y2 >= h.height) {
        error = "IFF tile outside the picture";
        return false;
    }
    const size_t pixels = size_t(x2 - x1 + 1) * size_t(y2 - y1 + 1);
    const size_t raw = pixels * channels * bytes;
    const size_t data = size - 8;
    if (data == raw) return true; // stored without compression
    if (!h.rle || data > raw || !checkRunLength(p + 8, data, size_t(channels) * bytes, pixels)) {
        error = "IFF tile data does not match its size";
        return false;
    }
    return true;
}

bool checkHeader(const unsigned char* p, size_t size, Header& h, std::string& error)
{
    if (size < 32) {
        error = "IFF header too short";
        return false;
    }
    h.width = be32(p);
    h.height = be32(p + 4);
    const uint32_t flags = be32(p + 12);
    const uint16_t bytes = be16(p + 16);
    const uint16_t tiles = be16(p + 18);
    const uint32_t compression = be32(p + 20);
    // The picture's origin: the image library computes tile offsets from it without bounds, so
    // anything but 0 (which every writer puts there) is refused.
    const uint32_t originX = be32(p + 24), originY = be32(p + 28);
    // Colour, alpha and depth are the only flags writers set; the image library aborts on some of
    // the others (a black picture) instead of reporting them.
    constexpr uint32_t knownFlags = 1 | 2 | 4;
    h.channels = (flags & 1 ? 3 : 0) + (flags & 2 ? 1 : 0);
    h.bytesPerValue = bytes ? 2 : 1;
    h.rle = compression == 1;
    if (h.width == 0 || h.height == 0 || h.width > 65535 || h.height > 65535 || tiles == 0 || compression > 1 ||
        bytes > 1 || h.channels == 0 || (flags & ~knownFlags) != 0 || originX != 0 || originY != 0) {
        error = "unsupported or damaged IFF header";
        return false;
    }
    h.seen = true;
    return true;
}

// Calls visit(tag, body, length) for each chunk from `at` to `end`, each padded to four bytes;
// false when a chunk runs past the end or visit says so.
template <class Visit>
bool walkChunks(const unsigned char* p, size_t at, size_t end, std::string& error, Visit visit)
{
    while (at + 8 <= end) {
        const size_t length = be32(p + at + 4);
        if (length > end - at - 8) {
            error = "IFF chunk runs past its container";
            return false;
        }
        if (!visit(p + at, p + at + 8, length)) return false;
        at += 8 + padded(length);
    }
    return true;
}

bool checkBitmap(const unsigned char* p, size_t size, const Header& h, std::string& error)
{
    // After "TBMP".
    return walkChunks(p, 4, size, error, [&](const unsigned char* tag, const unsigned char* body, size_t length) {
        if (tagIs(tag, "RGBA")) return checkTile(body, length, h, h.channels, h.bytesPerValue, error);
        if (tagIs(tag, "ZBUF")) return checkTile(body, length, h, 1, 4, error);
        return true;
    });
}

} // namespace

bool looksLikeIff(const unsigned char* data, size_t size)
{
    return size >= 12 && tagIs(data, "FOR4") && tagIs(data + 8, "CIMG");
}

bool checkIff(const unsigned char* data, size_t size, std::string& error)
{
    if (!looksLikeIff(data, size)) {
        error = "not an IFF picture";
        return false;
    }
    const size_t declared = be32(data + 4);
    if (declared < 4 || declared > size - 8) {
        error = "IFF file shorter than it declares";
        return false;
    }
    const size_t end = 8 + declared;
    Header header;
    bool bitmap = false;
    const bool walked = walkChunks(data, 12, end, error, [&](const unsigned char* tag, const unsigned char* body,
                                                             size_t length) {
        if (tagIs(tag, "TBHD")) {
            if (header.seen) {
                error = "IFF file with two headers";
                return false;
            }
            return checkHeader(body, length, header, error);
        }
        if (tagIs(tag, "FOR4") && length >= 4 && tagIs(body, "TBMP")) {
            if (!header.seen) {
                error = "IFF pixels before the header";
                return false;
            }
            bitmap = true;
            return checkBitmap(body, length, header, error);
        }
        return true;
    });
    if (!walked) return false;
    if (!header.seen || !bitmap) {
        error = "IFF file without header or pixels";
        return false;
    }
    return true;
}

} // namespace kx
