#include "damage/DamageBlend.h"

#include <cmath>

DamageBlend DamageBlend::at(const PlaybackTime& timing, double playBackStart, int frameCount)
{
    const PlaybackTime::Blend shutter = timing.blendFrames(playBackStart, frameCount);
    DamageBlend b;
    b.first = shutter.frame;
    if (shutter.weight <= 1.0) {
        b.from = shutter.frame;
        b.to = shutter.neighbour;
        b.weight = static_cast<float>(shutter.weight);
        return b;
    }
    const int last = frameCount > 0 ? frameCount - 1 : 0;
    const double target = timing.stretchedTime - playBackStart;
    const double below = std::floor(target);
    if (!(target > 0.0)) // before the recording (the blend never runs there), or NaN
        return b;
    if (below >= last) {
        b.from = b.to = last;
        return b;
    }
    b.from = static_cast<int>(below);
    b.to = b.from + 1;
    b.weight = static_cast<float>(target - below);
    return b;
}
