/*
 * Counts the FileReading objects now alive, so nested reads keep isReadingFile() true until the
 * last one is destroyed.
 */
#include <maya/MFileIO.h>

#include "mel/MelFileRead.h"

namespace kx::mel {

namespace {
int g_reading = 0;
} // namespace

FileReading::FileReading()
{
    ++g_reading;
}

FileReading::~FileReading()
{
    --g_reading;
}

bool FileReading::active()
{
    return g_reading > 0;
}

} // namespace kx::mel

bool MFileIO::isReadingFile()
{
    return kx::mel::FileReading::active();
}
