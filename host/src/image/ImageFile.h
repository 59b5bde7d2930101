#pragma once
// Reading and writing image files for the host (MImage, viewport snapshots), in the host's pixel
// layout: 8-bit RGBA, bottom row first.
#include <string>
#include <vector>

namespace kx {

struct Rgba8Image {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<unsigned char> pixels; // 4 * width * height bytes, bottom row first
};

// Reads the first picture of a file, turned upright as its orientation tag asks. On failure
// returns false with a one-line reason in error and leaves image untouched.
bool readRgba8(const std::string& path, Rgba8Image& image, std::string& error);

// Writes 4-channel bottom-up pixels. format is an image library format name or extension ("png",
// "tif", "iff", ...); empty means "from the path's extension". Alpha is dropped for formats
// without it. On failure returns false with a reason and leaves no partial file.
bool writeRgba8(const std::string& path, const std::string& format, unsigned width, unsigned height,
                const unsigned char* pixels, std::string& error);

} // namespace kx
