#include "image/ImageFile.h"

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>
#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>

namespace kx {
namespace {

// Far beyond any texture a user hands over, and small enough that a forged header asking for
// billions of pixels is refused before anything is allocated.
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;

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

} // namespace

bool readRgba8(const std::string& path, Rgba8Image& image, std::string& error)
{
    try {
        // Pixels as stored: colours are not multiplied by alpha on the way in.
        OIIO::ImageSpec config;
        config.attribute("oiio:UnassociatedAlpha", 1);
        auto in = OIIO::ImageInput::open(path, &config);
        if (!in) {
            error = oneLine(OIIO::geterror(), "cannot open the file");
            return false;
        }
        const OIIO::ImageSpec spec = in->spec();
        if (spec.deep || spec.depth != 1 || spec.width <= 0 || spec.height <= 0 || spec.nchannels <= 0) {
            error = "not a flat 2D picture";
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
