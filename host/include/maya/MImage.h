#pragma once
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypes.h>

#include <vector>

// A picture in memory, read from or written to an image file (PNG, JPEG, TIFF, EXR, IFF and the
// other formats the image library knows).
//
// Pixels are 4 bytes per pixel, R, G, B, A, and rows run bottom to top: row 0 is the bottom row
// of the picture, so pixel (x, y) starts at byte 4 * (y * width + x). Grey images come in with
// R = G = B, and images without alpha with A = 255. Float images are scaled from 0..1 to 0..255.
class OPENMAYA_EXPORT MImage {
public:
    enum MPixelType { kUnknown = 0, kByte, kFloat };

    MImage() = default;
    ~MImage() = default;
    MImage(const MImage&) = delete;
    MImage& operator=(const MImage&) = delete;

    // Replaces the contents with the file's first picture. A missing, unreadable or malformed
    // file fails, prints why on standard error and leaves the image empty. Only kByte is kept.
    MStatus readFromFile(const MString& pathname, MPixelType type = kByte);

    // Writes the picture in the given format ("iff", "png", "jpg", "tif", "exr", ...), or in the
    // one the file name's extension names when the format is empty. Formats without alpha get RGB.
    MStatus writeToFile(const MString& pathname, const MString& outputFormat = MString("iff")) const;

    // A black, transparent picture. Only 4 byte channels are supported.
    MStatus create(unsigned int width, unsigned int height, unsigned int channels = 4, MPixelType type = kByte);

    // Fails, with 0 x 0, when the image holds no picture.
    MStatus getSize(unsigned int& width, unsigned int& height) const;
    MPixelType pixelType() const { return pixels_.empty() ? kUnknown : kByte; }

    // The pixels, writable; null when the image holds no picture.
    unsigned char* pixels() const { return pixels_.empty() ? nullptr : pixels_.data(); }

    // Frees the pixels; the image becomes empty.
    void release();

private:
    unsigned int width_ = 0;
    unsigned int height_ = 0;
    mutable std::vector<unsigned char> pixels_;
};
