#include "image/TextureCache.h"

#include <maya/MImage.h>

#include <sys/stat.h>

#include <map>

namespace kx::shading {
namespace {

struct Entry {
    bool tried = false;
    long long mtime = -1, size = -1; // of the file when it was read; -1 when it was missing
    std::shared_ptr<const Rgba8Image> image; // null: the file could not be read
};

std::map<std::string, Entry>& entries()
{
    static std::map<std::string, Entry> cache;
    return cache;
}

} // namespace

std::shared_ptr<const Rgba8Image> TextureCache::get(const std::string& path)
{
    struct stat st;
    long long mtime = -1, size = -1;
    if (::stat(path.c_str(), &st) == 0) {
        mtime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
        size = static_cast<long long>(st.st_size);
    }
    Entry& e = entries()[path];
    if (e.tried && e.mtime == mtime && e.size == size)
        return e.image; // also a failed read: reported once, not at every sample call
    e = Entry();
    e.tried = true;
    e.mtime = mtime;
    e.size = size;
    MImage image; // reports why it cannot read the file
    unsigned w = 0, h = 0;
    if (image.readFromFile(path.c_str()) && image.getSize(w, h)) {
        auto rgba = std::make_shared<Rgba8Image>();
        rgba->width = w;
        rgba->height = h;
        rgba->pixels.assign(image.pixels(), image.pixels() + size_t(w) * h * 4);
        e.image = std::move(rgba);
    }
    return e.image;
}

void TextureCache::clear() { entries().clear(); }

} // namespace kx::shading
