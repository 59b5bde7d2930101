#pragma once
// Where each face of a held damage frame starts in its vertex indices, by face id, so that a blend
// finds the matching face of the second frame in constant time instead of walking every face.
// The first face carrying an id wins, as in a walk from the first face.
#include "damage/DamageCache.h"

#include <maya/MFloatPointArray.h>

#include <cstdint>
#include <unordered_map>

class FaceIdIndex {
public:
    // Indexes the faces of `frame` (its face ids, vertex counts and vertex indices).
    void build(const DamageCache::Frame& frame);
    // The frame's points of the face with this id, in the face's order; empty when no face has it.
    void gather(std::int32_t faceId, const DamageCache::Frame& frame, MFloatPointArray& out) const;

private:
    struct Face {
        unsigned start;
        int count;
    };
    std::unordered_map<std::int32_t, Face> faces_;
};
