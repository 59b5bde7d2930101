// Reads any bytes as a record file holding damage frames: the damage block at the position the
// first header slot names, then frames loaded forward, back and forward again, the way playback
// steps through them.
#include "damage/DamageCache.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    std::FILE* file = ::fmemopen(bytes.data(), bytes.size(), "rb");
    if (!file)
        return 0;
    std::int64_t blockPosition = 0;
    std::int32_t fileId = 0;
    if (size >= 536)
        std::memcpy(&blockPosition, data + 528, 8);
    const std::uint64_t idAt = static_cast<std::uint32_t>(blockPosition);
    if (idAt + 4 <= size)
        std::memcpy(&fileId, data + idAt, 4); // a matching id, so the reader goes past the first check
    DamageCache cache;
    cache.reset();
    if (cache.readBlock(file, fileId, blockPosition)) {
        cache.rebuildFrameList();
        const std::int32_t last = cache.frameCount() - 1;
        for (std::int32_t k : {last, 0, last / 2, last}) {
            if (cache.loadFrame(file, k)) {
                MFloatPointArray face;
                if (cache.held().faceIds.length())
                    cache.gatherFacePoints(cache.held().faceIds[0], face);
            }
        }
    }
    std::fclose(file);
    return 0;
}
