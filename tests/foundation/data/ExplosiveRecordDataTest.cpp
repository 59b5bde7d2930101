/*
 * Checks the starting values and the copying of two data records. ZqExplosiveData gets its own
 * arrays and strings from copyFrom, so later changes to the source do not reach the copy.
 * RecordData copies its stream pointer instead, which leaves two records referring to one open
 * FILE.
 */
#include "foundation/RecordData.h"
#include "foundation/ZqExplosiveData.h"

#include <gtest/gtest.h>

#include <cstdio>

TEST(ZqExplosiveData, NewObjectIsEmptyAndZero)
{
    ZqExplosiveData e;
    EXPECT_EQ(e.points.length(), 0u);
    EXPECT_FALSE(e.blockFlag);
    EXPECT_FALSE(e.useVertFlag);
    EXPECT_EQ(e.start.value(), 0.0);
    EXPECT_EQ(e.center, MVector());
    EXPECT_EQ(e.magnitude, 0.0);
    EXPECT_EQ(e.roundsPerMinute, 0);
    EXPECT_TRUE(e.waveGraphName.length() == 0);
    for (unsigned int n : {e.wavePositions.length(), e.envelopePositions.length(),
                           e.noiseFaderPositions.length(), e.sineFaderPositions.length()})
        EXPECT_EQ(n, 0u);
}

// The fields set here differ from their starting values, so one that copyFrom left out would show
// up in the target as a default.
TEST(ZqExplosiveData, CopyIsMemberForMemberAndIndependent)
{
    ZqExplosiveData source;
    source.points.append(MPoint(1.0, 2.0, 3.0));
    source.shockWaveFlag = true;
    source.bendOption = 3;
    source.velocity = 12.0;
    source.start = MTime(5.0, MTime::kFilm);
    source.roundsPerMinute = 120;
    source.origin = MVector(0.0, 1.0, 0.0);
    source.cracksFlag = true;
    source.wavePositions.append(0.0f);
    source.waveValues.append(1.0f);
    source.waveInterpolations.append(3);
    source.waveInputBias = -0.5f;
    source.waveGraphName = "waveCurve1";
    source.sineFaderPositions.append(0.5f);
    source.sineFrequency = 2.0f;
    source.sineFaderTimeSpan = 4.0;
    source.pushFlag = true;

    ZqExplosiveData target;
    target.copyFrom(source);
    // A copyFrom that emptied its arrays before reading the source would lose them here, and the
    // point count below would be 0.
    target.copyFrom(target);  // onto itself: unchanged
    // If the arrays were shared, the target would now show no points and two wave positions.
    source.points.clear();
    source.waveGraphName = "";
    source.wavePositions.append(9.0f);

    EXPECT_EQ(target.points.length(), 1u);
    EXPECT_TRUE(target.shockWaveFlag);
    EXPECT_EQ(target.bendOption, 3);
    EXPECT_EQ(target.velocity, 12.0);
    EXPECT_EQ(target.start, MTime(5.0, MTime::kFilm));
    EXPECT_EQ(target.roundsPerMinute, 120);
    EXPECT_EQ(target.origin, MVector(0.0, 1.0, 0.0));
    EXPECT_TRUE(target.cracksFlag);
    EXPECT_EQ(target.wavePositions.length(), 1u);
    EXPECT_EQ(target.waveInterpolations[0], 3);
    EXPECT_EQ(target.waveInputBias, -0.5f);
    EXPECT_EQ(target.waveGraphName, "waveCurve1");
    EXPECT_EQ(target.sineFaderPositions[0], 0.5f);
    EXPECT_EQ(target.sineFrequency, 2.0f);
    EXPECT_EQ(target.sineFaderTimeSpan, 4.0);
    EXPECT_TRUE(target.pushFlag);
}

TEST(RecordData, NewObjectIsOffWithoutStream)
{
    RecordData r;
    EXPECT_EQ(r.state, RecordData::kOff);
    EXPECT_EQ(r.stream, nullptr);
    EXPECT_EQ(r.fileId, 0);
    EXPECT_FALSE(r.writeFlag);
}

TEST(RecordData, CopySharesTheStream)
{
    // tmpfile gives a real open stream whose file is removed on closing, so the test leaves
    // nothing on disk.
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    RecordData staging;
    staging.state = RecordData::kFinished;
    staging.stream = file;
    staging.fileId = -123456;
    staging.writeFlag = true;

    RecordData published;
    published.copyFrom(staging);
    EXPECT_EQ(published.state, RecordData::kFinished);
    EXPECT_EQ(published.stream, file);
    EXPECT_EQ(published.fileId, -123456);
    EXPECT_TRUE(published.writeFlag);
    // Closed once although two records hold the pointer. Both still hold it when they go out of
    // scope, so RecordData must not close the stream itself.
    std::fclose(file);
}
