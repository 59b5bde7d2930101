#pragma once
// While one of these lives, a scene file is being read (MFileIO::isReadingFile).

namespace kx::mel {

class FileReading {
public:
    FileReading();
    ~FileReading();
    FileReading(const FileReading&) = delete;
    FileReading& operator=(const FileReading&) = delete;
    static bool active();
};

} // namespace kx::mel
