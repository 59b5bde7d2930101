#include "damage/FaceIdIndex.h"

void FaceIdIndex::build(const DamageCache::Frame& frame)
{
    faces_.clear();
    faces_.reserve(frame.vertexCounts.length());
    unsigned start = 0;
    for (unsigned face = 0; face < frame.vertexCounts.length(); ++face) {
        const int count = frame.vertexCounts[face];
        if (face < frame.faceIds.length())
            faces_.emplace(frame.faceIds[face], Face{start, count}); // keeps the first face with the id
        start += static_cast<unsigned>(count);
    }
}

void FaceIdIndex::gather(std::int32_t faceId, const DamageCache::Frame& frame, MFloatPointArray& out) const
{
    out.clear();
    const auto found = faces_.find(faceId);
    if (found == faces_.end())
        return;
    frame.appendFacePoints(found->second.start, found->second.count, out);
}
