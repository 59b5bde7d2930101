#include <kxtiff.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace {

constexpr char kSoftware[] = "Affine Toolkit Version 3C-11";

// TIFF field types.
enum : uint16_t { kShort = 3, kLong = 4, kAscii = 2, kRational = 5 };

// Everything but the pixels, laid out big-endian: header, one directory, then the values that do
// not fit in a directory entry. The pixels follow as the single strip.
class HeaderWriter {
public:
    void u16(uint16_t v) { bytes_.push_back(uint8_t(v >> 8)); bytes_.push_back(uint8_t(v)); }
    void u32(uint32_t v) { u16(uint16_t(v >> 16)); u16(uint16_t(v)); }

    // A directory entry whose value sits in the entry itself (left-justified, as TIFF wants).
    void entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
    {
        u16(tag);
        u16(type);
        u32(count);
        if (type == kShort && count == 1) {
            u16(uint16_t(value));
            u16(0);
        } else {
            u32(value);
        }
    }

    std::vector<uint8_t>& bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

struct Entry {
    uint16_t tag, type;
    uint32_t count, value;
};

std::vector<uint8_t> buildHeader(uint32_t width, uint32_t height, uint32_t stripBytes)
{
    constexpr uint32_t kEntryCount = 15;
    constexpr uint32_t kIfdOffset = 8;
    constexpr uint32_t kIfdSize = 2 + kEntryCount * 12 + 4;
    // Out-of-line values, each on an even offset.
    constexpr uint32_t kBitsOffset = kIfdOffset + kIfdSize;        // 3 shorts
    constexpr uint32_t kXResOffset = kBitsOffset + 6;               // rational
    constexpr uint32_t kYResOffset = kXResOffset + 8;               // rational
    constexpr uint32_t kSoftwareOffset = kYResOffset + 8;           // text with its NUL
    constexpr uint32_t kSoftwareCount = sizeof(kSoftware);
    constexpr uint32_t kPixelsOffset = (kSoftwareOffset + kSoftwareCount + 1) & ~1u;

    // Sorted by tag, as readers may rely on.
    const Entry entries[kEntryCount] = {
        {256, kLong, 1, width},              // ImageWidth
        {257, kLong, 1, height},             // ImageLength
        {258, kShort, 3, kBitsOffset},       // BitsPerSample 8, 8, 8
        {259, kShort, 1, 1},                 // Compression: none
        {262, kShort, 1, 2},                 // PhotometricInterpretation: RGB
        {273, kLong, 1, kPixelsOffset},      // StripOffsets
        {274, kShort, 1, 1},                 // Orientation: top row first, left column first
        {277, kShort, 1, 3},                 // SamplesPerPixel
        {278, kLong, 1, height},             // RowsPerStrip: the whole picture
        {279, kLong, 1, stripBytes},         // StripByteCounts
        {282, kRational, 1, kXResOffset},    // XResolution
        {283, kRational, 1, kYResOffset},    // YResolution
        {284, kShort, 1, 1},                 // PlanarConfiguration: interleaved
        {296, kShort, 1, 2},                 // ResolutionUnit: inch
        {305, kAscii, kSoftwareCount, kSoftwareOffset}, // Software
    };

    HeaderWriter w;
    w.bytes().reserve(kPixelsOffset);
    w.u16(0x4D4D); // "MM": big-endian
    w.u16(42);
    w.u32(kIfdOffset);
    w.u16(kEntryCount);
    for (const Entry& e : entries)
        w.entry(e.tag, e.type, e.count, e.value);
    w.u32(0); // no further directory
    for (int i = 0; i < 3; ++i)
        w.u16(8);
    w.u32(72); w.u32(1);
    w.u32(72); w.u32(1);
    for (char c : kSoftware)
        w.bytes().push_back(uint8_t(c));
    while (w.bytes().size() < kPixelsOffset)
        w.bytes().push_back(0);
    return std::move(w.bytes());
}

// Classic TIFF addresses its file with 32-bit offsets; keep well inside that.
constexpr uint64_t kMaxPixelBytes = uint64_t(std::numeric_limits<uint32_t>::max()) - 4096;

} // namespace

extern "C" KxTiffImage* kxTiffCreate(int width, int height, int samplesPerPixel, int sampleType, int bitDepth)
{
    if (width <= 0 || height <= 0 || samplesPerPixel != 3 || sampleType != KXTIFF_UINT8 || bitDepth != 8)
        return nullptr;
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * 3u;
    if (bytes > kMaxPixelBytes)
        return nullptr;
    KxTiffImage* image = new (std::nothrow) KxTiffImage{width, height, samplesPerPixel, bitDepth, nullptr};
    if (!image)
        return nullptr;
    image->pixels = static_cast<unsigned char*>(std::calloc(size_t(bytes), 1));
    if (!image->pixels) {
        delete image;
        return nullptr;
    }
    return image;
}

extern "C" int kxTiffWrite(const KxTiffImage* image, const char* path)
{
    if (!image || !image->pixels || !path || !*path || image->width <= 0 || image->height <= 0 ||
        image->samplesPerPixel != 3 || image->bitDepth != 8)
        return 1;
    const uint64_t stripBytes = uint64_t(image->width) * uint64_t(image->height) * 3u;
    if (stripBytes > kMaxPixelBytes)
        return 1;

    const std::vector<uint8_t> header =
        buildHeader(uint32_t(image->width), uint32_t(image->height), uint32_t(stripBytes));

    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        return 2;
    bool ok = std::fwrite(header.data(), 1, header.size(), file) == header.size();
    ok = ok && std::fwrite(image->pixels, 1, size_t(stripBytes), file) == size_t(stripBytes);
    ok = (std::fclose(file) == 0) && ok;
    if (!ok) {
        std::remove(path);
        return 3;
    }
    return 0;
}

extern "C" void kxTiffRelease(KxTiffImage* image)
{
    if (!image)
        return;
    std::free(image->pixels);
    delete image;
}
