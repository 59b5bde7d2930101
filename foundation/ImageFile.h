#pragma once
#include <maya/MStatus.h>

// A handle on an image of the image library with two pixel buffers. It starts
// empty; closing or destroying an empty handle is harmless.
class ImageFile {
public:
    ImageFile() = default;
    ~ImageFile();
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    // Closes the image and, when that succeeds, frees both buffers. Fails and
    // changes nothing when no image is open; when the library refuses to close,
    // the handle is dropped but the buffers are kept.
    MStatus close();

    void* image = nullptr;          // image library handle
    unsigned char* pixels = nullptr;  // allocated with new[]
    unsigned char* pixels2 = nullptr; // allocated with new[]
};
