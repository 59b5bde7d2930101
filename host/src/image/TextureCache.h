#pragma once
// Images of file textures, read once and shared until the file changes on disk.
#include "image/ImageFile.h"

#include <memory>
#include <string>

namespace kx::shading {

class TextureCache {
public:
    // The image at path, or null (with the reason reported once per version of the file)
    // when it cannot be read.
    static std::shared_ptr<const Rgba8Image> get(const std::string& path);
    static void clear();
};

} // namespace kx::shading
