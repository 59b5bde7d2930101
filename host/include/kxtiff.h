#pragma once
// A minimal TIFF writer: 8-bit RGB images written as baseline, uncompressed TIFF files.
//
//   KxTiffImage* image = kxTiffCreate(width, height, 3, KXTIFF_UINT8, 8);
//   ... fill image->pixels: rows top to bottom, 3 bytes (R, G, B) per pixel, no row padding ...
//   if (kxTiffWrite(image, "/path/name.tiff") != 0) { ... report the failure ... }
//   kxTiffRelease(image);
//
// The file is big-endian, holds the whole picture in one strip with its top row first, and
// records 72 pixels per inch in both directions.
#include <maya/MTypes.h>

#ifdef __cplusplus
extern "C" {
#endif

// Sample types. Only 8-bit unsigned samples are written.
enum { KXTIFF_UINT8 = 1 };

typedef struct KxTiffImage {
    int width;
    int height;
    int samplesPerPixel;
    int bitDepth;
    unsigned char* pixels; // width * height * samplesPerPixel bytes, top row first
} KxTiffImage;

// A zero-filled image, or NULL when the format is not 8-bit RGB (3 samples of KXTIFF_UINT8 at
// depth 8), a size is not positive, or the picture would not fit in one TIFF file.
OPENMAYA_EXPORT KxTiffImage* kxTiffCreate(int width, int height, int samplesPerPixel, int sampleType,
                                          int bitDepth);

// Writes the image to path, replacing any file of that name. Returns 0 on success; non-zero when
// the image is invalid or the file cannot be written, in which case no partial file is left.
OPENMAYA_EXPORT int kxTiffWrite(const KxTiffImage* image, const char* path);

// Frees the image and its pixels. NULL is accepted.
OPENMAYA_EXPORT void kxTiffRelease(KxTiffImage* image);

#ifdef __cplusplus
}
#endif
