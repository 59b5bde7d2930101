#include "image/ImageFile.h"

#include "image/IffCheck.h"

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>
#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <exception>
#include <fstream>
#include <iterator>

namespace kx {
namespace {

// 8192 x 8192: beyond any texture a user hands over, and small enough that a forged header
// asking for more is refused before anything is allocated.
constexpr uint64_t kMaxPixels = uint64_t(1) << 26;
// Readers size their row buffers from the width alone (a Radiance row of 22 million pixels asks
// for gigabytes though the picture has few rows), so each side has a cap of its own.
constexpr int kMaxSide = 1 << 18;
// IFF files are read whole for their check first.
constexpr std::streamoff kMaxIffBytes = std::streamoff(1) << 30;


// The library's messages can run over several lines, one per failing row; the first tells why.
std::string oneLine(const std::string& text, const char* fallback)
{
    std::string line = text.substr(0, text.find('\n'));
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line.empty() ? std::string(fallback) : line;
}

// Spreads 1 to 4 channels over RGBA: grey fills R, G and B; a missing alpha is opaque.
void expandToRgba(const unsigned char* src, int channels, size_t count, unsigned char* dst)
{
    for (size_t i = 0; i < count; ++i, src += channels, dst += 4) {
        switch (channels) {
        case 1: dst[0] = dst[1] = dst[2] = src[0]; dst[3] = 255; break;
        case 2: dst[0] = dst[1] = dst[2] = src[0]; dst[3] = src[1]; break;
        case 3: std::memcpy(dst, src, 3); dst[3] = 255; break;
        default: std::memcpy(dst, src, 4); break;
        }
    }
}

bool startsWith(const unsigned char* head, size_t n, const char* magic, size_t m)
{
    return n >= m && std::memcmp(head, magic, m) == 0;
}

bool hasExtension(const std::string& path, const char* ext)
{
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
    std::string e = path.substr(dot + 1);
    for (char& c : e)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return e == ext;
}

// The picture formats a texture may come in, told by their first bytes (Targa, which has no
// signature, by its extension). Anything else the image library could read is refused: its
// rarer readers are not meant for files from anywhere (its SGI reader follows damaged run-length
// tables into unmapped memory).
const char* pictureFormat(const std::string& path, const unsigned char* head, size_t n)
{
    if (startsWith(head, n, "\x89PNG\r\n\x1a\n", 8)) return "png";
    if (startsWith(head, n, "\xff\xd8\xff", 3)) return "jpeg";
    if (startsWith(head, n, "II*\0", 4) || startsWith(head, n, "MM\0*", 4) || startsWith(head, n, "II+\0", 4) ||
        startsWith(head, n, "MM\0+", 4))
        return "tiff";
    if (startsWith(head, n, "\x76\x2f\x31\x01", 4)) return "openexr";
    if (looksLikeIff(head, n)) return "iff";
    if (startsWith(head, n, "BM", 2)) return "bmp";
    if (startsWith(head, n, "#?RADIANCE", 10) || startsWith(head, n, "#?RGBE", 6)) return "hdr";
    if (startsWith(head, n, "8BPS", 4)) return "psd";
    if (hasExtension(path, "tga") || hasExtension(path, "targa")) return "targa";
    return nullptr;
}

// Walks a PNG file's chunks to its end chunk without reading their data. The image library
// loses memory when a PNG ends early, so a file cut short is refused before it reads one.
bool pngComplete(std::ifstream& file)
{
    file.clear();
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    std::streamoff at = 8; // after the signature
    for (;;) {
        unsigned char head[8];
        file.seekg(at);
        if (!file.read(reinterpret_cast<char*>(head), 8)) return false;
        const std::streamoff length = std::streamoff(head[0]) << 24 | head[1] << 16 | head[2] << 8 | head[3];
        at += 12 + length; // length, type, data, check sum
        if (at > size) return false;
        if (std::memcmp(head + 4, "IEND", 4) == 0) return true;
    }
}

// Opens the file with the reader of its format, after that format's own checks.
std::unique_ptr<OIIO::ImageInput> openPicture(const std::string& path, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open the file";
        return nullptr;
    }
    unsigned char head[16] = {};
    file.read(reinterpret_cast<char*>(head), sizeof(head));
    const char* format = pictureFormat(path, head, size_t(file.gcount()));
    if (!format) {
        error = "not a picture format the host reads (PNG, JPEG, TIFF, EXR, IFF, Targa, BMP, HDR, PSD)";
        return nullptr;
    }
    if (std::strcmp(format, "iff") == 0) {
        file.clear();
        file.seekg(0, std::ios::end);
        const std::streamoff size = file.tellg();
        if (size < 0 || size > kMaxIffBytes) {
            error = "IFF file too large";
            return nullptr;
        }
        file.seekg(0);
        std::vector<unsigned char> bytes(static_cast<size_t>(size));
        file.read(reinterpret_cast<char*>(bytes.data()), size);
        if (file.gcount() != size || !checkIff(bytes.data(), bytes.size(), error)) {
            if (error.empty()) error = "cannot read the file";
            return nullptr;
        }
    }
    if (std::strcmp(format, "png") == 0 && !pngComplete(file)) {
        error = "PNG file cut short";
        return nullptr;
    }
    file.close();
    // Pixels as stored: colours are not multiplied by alpha on the way in.
    OIIO::ImageSpec config;
    config.attribute("oiio:UnassociatedAlpha", 1);
    auto in = OIIO::ImageInput::create(format);
    OIIO::ImageSpec spec;
    if (!in || !in->open(path, spec, config)) {
        error = oneLine(in ? in->geterror() : OIIO::geterror(), "cannot open the file");
        return nullptr;
    }
    return in;
}

} // namespace

bool readRgba8(const std::string& path, Rgba8Image& image, std::string& error)
{
    try {
        auto in = openPicture(path, error);
        if (!in) {
            OIIO::geterror();
            return false;
        }
        const OIIO::ImageSpec spec = in->spec();
        if (spec.deep || spec.depth != 1 || spec.width <= 0 || spec.height <= 0 || spec.nchannels <= 0) {
            error = "not a flat 2D picture";
            return false;
        }
        if (spec.width > kMaxSide || spec.height > kMaxSide) {
            error = "picture too large (" + std::to_string(spec.width) + " x " + std::to_string(spec.height) +
                    "): a side may have at most " + std::to_string(kMaxSide) + " pixels";
            return false;
        }
        const uint64_t count = uint64_t(spec.width) * uint64_t(spec.height);
        if (count > kMaxPixels) {
            error = "picture too large (" + std::to_string(spec.width) + " x " + std::to_string(spec.height) + ")";
            return false;
        }
        const int channels = std::min(spec.nchannels, 4);
        std::vector<unsigned char> raw(size_t(count) * size_t(channels));
        // A reader may fill in what it could not read and still answer true; its error says so.
        const bool read = in->read_image(0, 0, 0, channels, OIIO::TypeDesc::UINT8, raw.data());
        if (!read || in->has_error()) {
            error = oneLine(in->geterror(), "cannot read the pixels");
            return false;
        }
        in->close();

        unsigned width = unsigned(spec.width), height = unsigned(spec.height);
        std::vector<unsigned char> topDown(size_t(count) * 4);
        expandToRgba(raw.data(), channels, size_t(count), topDown.data());
        raw = std::vector<unsigned char>();

        const int orientation = spec.get_int_attribute("Orientation", 1);
        if (orientation > 1 && orientation <= 8) {
            OIIO::ImageSpec rgba(spec.width, spec.height, 4, OIIO::TypeDesc::UINT8);
            rgba.attribute("Orientation", orientation);
            OIIO::ImageBuf stored(rgba, topDown.data());
            OIIO::ImageBuf upright = OIIO::ImageBufAlgo::reorient(stored);
            if (upright.has_error()) {
                error = oneLine(upright.geterror(), "cannot turn the picture upright");
                return false;
            }
            width = unsigned(upright.spec().width);
            height = unsigned(upright.spec().height);
            upright.get_pixels(upright.roi(), OIIO::TypeDesc::UINT8, topDown.data());
        }

        // The host keeps the bottom row first.
        const size_t rowBytes = size_t(width) * 4;
        std::vector<unsigned char> bottomUp(topDown.size());
        for (unsigned y = 0; y < height; ++y)
            std::memcpy(bottomUp.data() + size_t(y) * rowBytes, topDown.data() + size_t(height - 1 - y) * rowBytes,
                        rowBytes);

        image.width = width;
        image.height = height;
        image.pixels = std::move(bottomUp);
        return true;
    } catch (const std::bad_alloc&) {
        error = "out of memory";
    } catch (const std::exception& e) {
        error = oneLine(e.what(), "cannot read the file");
    }
    OIIO::geterror(); // nothing may stay pending once we have answered
    return false;
}

bool writeRgba8(const std::string& path, const std::string& format, unsigned width, unsigned height,
                const unsigned char* pixels, std::string& error)
{
    if (!pixels || width == 0 || height == 0) {
        error = "no picture to write";
        return false;
    }
    if (path.empty()) {
        error = "no file name";
        return false;
    }
    try {
        auto out = OIIO::ImageOutput::create(format.empty() ? path : format);
        if (!out) {
            error = oneLine(OIIO::geterror(), "unknown image format");
            return false;
        }
        const int channels = out->supports("alpha") ? 4 : 3;
        OIIO::ImageSpec spec(int(width), int(height), channels, OIIO::TypeDesc::UINT8);
        spec.attribute("oiio:UnassociatedAlpha", 1); // our colours are not multiplied by alpha
        if (!out->open(path, spec)) {
            error = oneLine(out->geterror(), "cannot open the file for writing");
            return false;
        }
        // Files want the top row first: start at our last row and walk backwards.
        const OIIO::stride_t rowBytes = OIIO::stride_t(width) * 4;
        const unsigned char* top = pixels + size_t(height - 1) * size_t(rowBytes);
        bool ok = out->write_image(OIIO::TypeDesc::UINT8, top, 4, -rowBytes);
        ok = out->close() && ok;
        if (!ok) {
            error = oneLine(out->geterror(), "cannot write the file");
            std::remove(path.c_str());
            return false;
        }
        return true;
    } catch (const std::bad_alloc&) {
        error = "out of memory";
    } catch (const std::exception& e) {
        error = oneLine(e.what(), "cannot write the file");
    }
    OIIO::geterror();
    std::remove(path.c_str());
    return false;
}

} // namespace kx
