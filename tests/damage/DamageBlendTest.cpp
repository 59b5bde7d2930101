// Which recorded frames a damage node shows for a scene time: the time mapping shared with the
// other playback nodes, the nearest frame, and the blend between the frames around the time.
#include "damage/DamageBlend.h"
#include "foundation/PlaybackTime.h"

#include <gtest/gtest.h>

TEST(DamageBlend, BlendsTheFramesAroundTheStretchedTime)
{
    struct Case {
        double stretchedTime, start;
        int frames;
        int first, second;
        float weight;
    };
    const Case cases[] = {
        {15.825, 1.0, 30, 14, 15, 0.825f}, // TimeStretch 1.5 at t = 10.55: never extrapolated
        {5.5, 1.0, 10, 4, 5, 0.5f},
        {3.25, 1.0, 3, 2, 2, 0.0f},        // at or past the last frame: the last frame alone
        {100.5, 1.0, 3, 2, 2, 0.0f},
        {0.5, 1.0, 10, 0, 0, 0.0f},        // before the start
        {1.75, 1.0, 1, 0, 0, 0.0f},        // a single frame
        {1.75, 1.0, 0, 0, 0, 0.0f},        // no frame at all
    };
    for (const Case& c : cases) {
        const DamageBlend b = DamageBlend::at(c.stretchedTime, c.start, c.frames);
        EXPECT_EQ(b.first, c.first) << c.stretchedTime;
        EXPECT_EQ(b.second, c.second) << c.stretchedTime;
        EXPECT_NEAR(b.weight, c.weight, 1e-5) << c.stretchedTime;
    }
}

TEST(DamageBlend, TimeMappingPicksNearestFramesAndBlends)
{
    // A playback step of 0.5 makes time 10 into t = 20.
    EXPECT_EQ(PlaybackTime::map(10.0, 0.5, 1.0, 1.0, 0, true).mapped, 20.0);
    // Shutter snaps: "Open on Frame", "Close on Frame", "Center on Frame".
    EXPECT_EQ(PlaybackTime::map(4.99995, 1.0, 1.0, 1.0, 1, true).shutterFrame, 5.0);
    EXPECT_EQ(PlaybackTime::map(4.99, 1.0, 1.0, 1.0, 1, true).shutterFrame, 4.0);
    EXPECT_EQ(PlaybackTime::map(4.01, 1.0, 1.0, 1.0, 2, true).shutterFrame, 5.0);
    EXPECT_EQ(PlaybackTime::map(3.5, 1.0, 1.0, 1.0, 0, true).shutterFrame, 4.0);
    // TimeStretch 0.5: t = 11 blends after start 1, t = 12 does not, nor t = 11 after start 6.
    EXPECT_TRUE(PlaybackTime::map(11.0, 1.0, 0.5, 1.0, 0, true).blend);
    EXPECT_FALSE(PlaybackTime::map(12.0, 1.0, 0.5, 1.0, 0, true).blend);
    EXPECT_FALSE(PlaybackTime::map(11.0, 1.0, 0.5, 6.0, 0, true).blend);
    EXPECT_FALSE(PlaybackTime::map(11.0, 1.0, 0.5, 1.0, 0, false).blend);
    // Nearest frame: 7.49 shows 6 and 7.5 shows 7 with PlayBackStart 1, whatever the shutter.
    EXPECT_EQ(PlaybackTime::map(7.49, 1.0, 1.0, 1.0, 2, false).nearestFrame(1.0, 20), 6);
    EXPECT_EQ(PlaybackTime::map(7.5, 1.0, 1.0, 1.0, 1, false).nearestFrame(1.0, 20), 7);
    EXPECT_EQ(PlaybackTime::map(70.0, 1.0, 1.0, 1.0, 0, false).nearestFrame(1.0, 20), 19);
}
