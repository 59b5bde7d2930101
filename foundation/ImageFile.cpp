#include "foundation/ImageFile.h"

namespace {

// Nothing in this build opens an image through the image library, so there is
// no library handle to hand back: releasing one always succeeds (0).
int closeLibraryImage(void* /*image*/)
{
    return 0;
}

} // namespace

ImageFile::~ImageFile()
{
    close();
}

MStatus ImageFile::close()
{
    if (image == nullptr)
        return MS::kFailure;
    const int result = closeLibraryImage(image);
    image = nullptr;
    if (result != 0)
        return MS::kFailure;
    delete[] pixels;
    delete[] pixels2;
    pixels = nullptr;
    pixels2 = nullptr;
    return MS::kSuccess;
}
