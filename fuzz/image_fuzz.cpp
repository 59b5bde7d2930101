// Reads any bytes as an image file through MImage::readFromFile, the way a file texture or a
// plug-in reads a picture a user names.
#include "dg/Messages.h"

#include <maya/MImage.h>
#include <maya/MString.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One scratch file per fuzzing process; the reader needs a path.
    static const bool quiet = (kx::dg::setReporter([](const MString&, bool) {}), true);
    (void)quiet;
    static const std::string path = "/tmp/kx_image_fuzz_" + std::to_string(::getpid());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    const bool written = std::fwrite(data, 1, size, f) == size;
    std::fclose(f);
    if (!written) return 0;
    MImage image;
    image.readFromFile(MString(path.c_str()));
    unsigned width = 0, height = 0;
    image.getSize(width, height);
    if (image.pixels() && width && height) {
        // Touch the first and last pixel: the buffer must be as large as the size says.
        volatile unsigned char sink = image.pixels()[0];
        sink = image.pixels()[size_t(width) * height * 4 - 1];
        (void)sink;
    }
    return 0;
}
