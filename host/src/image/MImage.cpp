/*
 * Keeps a picture as a four-channel byte buffer and leaves file work to readRgba8 and writeRgba8,
 * turning their error text into a reported message and a status. Loading and creating release the
 * old picture first and set the sizes only after success, so a failed call leaves an empty image.
 */
#include <maya/MImage.h>

#include "dg/Messages.h"
#include "image/ImageFile.h"

#include <cstdint>
#include <new>

namespace {

void reportError(const char* what, const MString& path, const std::string& reason)
{
    kx::dg::reportError(MString(what) + " \"" + path + "\": " + reason.c_str());
}

} // namespace

MStatus MImage::readFromFile(const MString& pathname, MPixelType type)
{
    release();
    if (type != kByte) {
        reportError("cannot read image", pathname, "only byte pixels are supported");
        return MS::kInvalidParameter;
    }
    kx::Rgba8Image image;
    std::string error;
    if (!kx::readRgba8(pathname.str(), image, error)) {
        reportError("cannot read image", pathname, error);
        return MS::kFailure;
    }
    width_ = image.width;
    height_ = image.height;
    pixels_ = std::move(image.pixels);
    return MS::kSuccess;
}

MStatus MImage::writeToFile(const MString& pathname, const MString& outputFormat) const
{
    std::string error;
    // An empty image has zero sizes, which writeRgba8 refuses, so it needs no check here.
    if (!kx::writeRgba8(pathname.str(), outputFormat.str(), width_, height_, pixels(), error)) {
        reportError("cannot write image", pathname, error);
        return MS::kFailure;
    }
    return MS::kSuccess;
}

MStatus MImage::create(unsigned int width, unsigned int height, unsigned int channels, MPixelType type)
{
    release();
    if (width == 0 || height == 0 || channels != 4 || type != kByte)
        return MS::kInvalidParameter;
    // 4 GiB of pixels is far past any real use and keeps the size arithmetic safe.
    const uint64_t count = uint64_t(width) * uint64_t(height);
    // The product is taken in 64 bits because 65536 x 65536 would wrap to 0 in 32.
    if (count > (uint64_t(1) << 30))
        return MS::kInsufficientMemory;
    try {
        pixels_.assign(size_t(count) * 4, 0);
    } catch (const std::bad_alloc&) {
        return MS::kInsufficientMemory;
    }
    width_ = width;
    height_ = height;
    return MS::kSuccess;
}

MStatus MImage::getSize(unsigned int& width, unsigned int& height) const
{
    // Both sizes are written even on failure, as 0 for an empty image.
    width = width_;
    height = height_;
    return pixels_.empty() ? MS::kFailure : MS::kSuccess;
}

void MImage::release()
{
    width_ = height_ = 0;
    // Assigning a new vector gives the memory back; clear() would keep the capacity.
    pixels_ = std::vector<unsigned char>();
}
