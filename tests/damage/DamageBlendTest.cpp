// Which recorded frames a damage node shows for a scene time: the time mapping shared with the
// other playback nodes, the nearest frame, and the blend between the frames around the time.
#include "damage/DamageBlend.h"
#include "foundation/PlaybackTime.h"

#include <gtest/gtest.h>

TEST(DamageBlend, ShowsTheShutterFrameAndBlendsItsPointsWithoutOvershoot)
{
    // first: b = trunc(TimeStretch x shutter frame - start + 0.5), clamped to the recording; its
    // faces and translation are shown. e = stretched time - start - b (b unclamped). With |e| up
    // to 1 the points go from b towards b + ceil(e) (e > 0) or b + floor(e) by |e|; beyond 1
    // that weight would carry them past the second frame, so they blend between the two frames
    // around the stretched time by its fraction instead.
    struct Case {
        const char* what;
        double time, stretch, start;
        int shutter, frames;
        int first, from, to;
        float weight;
    };
    const Case cases[] = {
        {"open on frame", 10.4, 1.0, 1.0, 1, 30, 9, 9, 10, 0.4f},
        {"close on frame", 10.4, 1.0, 1.0, 2, 30, 10, 10, 9, 0.6f},
        {"centre on frame", 10.6, 1.0, 1.0, 0, 30, 10, 10, 9, 0.4f},
        {"centre on frame, before the half", 10.4, 1.0, 1.0, 0, 30, 9, 9, 10, 0.4f},
        {"stretch 0.5", 11.0, 0.5, 1.0, 0, 30, 5, 5, 4, 0.5f},
        // e = 14.825 - 16 = -1.175: frames 14 and 15 around the stretched time.
        {"stretch 1.5, |e| past 1", 10.55, 1.5, 1.0, 0, 30, 16, 14, 15, 0.825f},
        // e = 8.6 - 10 = -1.4 from a start between frames.
        {"start 1.5, close on frame", 10.1, 1.0, 1.5, 2, 30, 10, 8, 9, 0.6f},
        {"at the last frame", 10.4, 1.0, 1.0, 1, 10, 9, 9, 9, 0.4f},
        {"|e| past 1 beyond the recording", 10.55, 1.5, 1.0, 0, 10, 9, 9, 9, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlaybackTime timing = PlaybackTime::map(c.time, 1.0, c.stretch, c.start, c.shutter, true);
        ASSERT_TRUE(timing.blend);
        const DamageBlend b = DamageBlend::at(timing, c.start, c.frames);
        EXPECT_EQ(b.first, c.first);
        EXPECT_EQ(b.from, c.from);
        EXPECT_EQ(b.to, c.to);
        if (b.to != b.from) {
            EXPECT_NEAR(b.weight, c.weight, 1e-5);
        }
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
