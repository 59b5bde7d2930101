#pragma once
// The recorded frames of a damage motion-blur blend. The frame the shutter picks is shown: its
// faces and its translation, the same frame the debris playback shows at that time. Its points
// are blended towards the neighbouring frame by how far the stretched time lies from it; when
// that is more than one frame, the weight would carry them past the neighbour, and the points
// blend between the two frames around the stretched time by its fraction instead.
#include "foundation/PlaybackTime.h"

struct DamageBlend {
    int first = 0;       // the frame shown: faces and translation
    int from = 0;        // the points start from this frame's positions
    int to = 0;          // and move towards this frame's
    float weight = 0.0f; // by this much (0 to 1)

    // For a recording of frameCount frames (at least one); every frame is clamped to it.
    static DamageBlend at(const PlaybackTime& timing, double playBackStart, int frameCount);
};
