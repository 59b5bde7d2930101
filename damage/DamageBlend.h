#pragma once
// The two recorded frames and the weight of a damage motion-blur blend: the frames on either
// side of the stretched time (relative to PlayBackStart) and how far the time lies past the
// first, so the blended points never go beyond the second frame.
struct DamageBlend {
    int first = 0;
    int second = 0;
    float weight = 0.0f;

    // For a recording of frameCount frames (at least one); both frames are clamped to it, and a
    // time outside the recording shows its first or last frame unblended.
    static DamageBlend at(double stretchedTime, double playBackStart, int frameCount);
};
