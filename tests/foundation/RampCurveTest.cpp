#include "foundation/RampCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

struct Key {
    float position, value;
    int interpolation;
};

RampCurve ramp(std::initializer_list<Key> keys, float bias = 0.0f, double scale = 1.0)
{
    MFloatArray positions, values;
    MIntArray interpolations;
    for (const Key& k : keys) {
        positions.append(k.position);
        values.append(k.value);
        interpolations.append(k.interpolation);
    }
    RampCurve curve;
    curve.setFromRamp(positions, values, interpolations, bias, scale);
    return curve;
}

std::vector<float> toVector(const MFloatArray& a)
{
    std::vector<float> out;
    for (unsigned i = 0; i < a.length(); ++i)
        out.push_back(a[i]);
    return out;
}

} // namespace

TEST(RampCurve, InterpolationTypes)
{
    struct Case {
        const char* what;
        RampCurve curve;
        float x;
        double expected;
    };
    const Case cases[] = {
        {"linear", ramp({{0, 0, 1}, {1, 1, 1}}), 0.25f, 0.25},
        {"linear below 0", ramp({{0, 0, 1}, {1, 1, 1}}), -0.1f, 0.0},
        {"linear above 1", ramp({{0, 0, 1}, {1, 1, 1}}), 1.5f, 1.0},
        {"hold", ramp({{0, 0.3f, 0}, {1, 1, 0}}), 0.75f, 0.3f},
        {"ease", ramp({{0, 0, 2}, {1, 1, 2}}), 0.25f, 0.15625},
        {"ease, other way", ramp({{0, 1, 2}, {1, 0, 2}}), 0.75f, 0.15625},
        {"slope spline", ramp({{0, 0, 3}, {0.5f, 0.5f, 3}, {1, 1, 3}}), 0.25f, 0.15625},
        {"unknown type as spline", ramp({{0, 0, 7}, {0.5f, 0.5f, 7}, {1, 1, 7}}), 0.25f, 0.15625},
        {"left key governs", ramp({{0, 0, 0}, {0.5f, 1, 1}, {1, 0, 1}}), 0.25f, 0.0},
        {"at an inner key", ramp({{0, 0, 1}, {0.5f, 1, 0}, {1, 0, 1}}), 0.5f, 1.0},
        {"at the last key", ramp({{0, 0, 1}, {0.5f, 1, 1}, {0.8f, 0.2f, 1}}), 0.8f, 0.2f},
        {"beyond the last key", ramp({{0, 0, 1}, {0.5f, 1, 1}, {0.8f, 0.2f, 1}}), 0.9f, 0.2f},
        {"before the first key", ramp({{0.3f, 0.4f, 1}, {1, 1, 1}}), 0.1f, 0.4f},
        {"single key", ramp({{0.5f, 0.7f, 1}}), 0.0f, 0.7f},
        {"single key, high", ramp({{0.5f, 0.7f, 1}}), 1.0f, 0.7f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.curve.evaluateRamp(c.x), c.expected, 1e-6) << c.what;
}

TEST(RampCurve, SlopesFromTheNeighbours)
{
    const RampCurve curve = ramp({{0, 0, 3}, {0.5f, 0.5f, 3}, {1, 1, 3}});
    EXPECT_EQ(toVector(curve.slopes()), (std::vector<float>{0, 1, 0}));
}

TEST(RampCurve, BiasMovesTheKeys)
{
    struct Case {
        float bias;
        float middle; // where the key at 0.25 moves
    };
    for (const Case& c : {Case{0.0f, 0.25f}, Case{0.5f, 0.5625f}, Case{-0.5f, 0.0625f},
                          Case{1.0f, 1.0f}}) {
        const RampCurve curve = ramp({{0, 0, 1}, {0.25f, 1, 1}, {1, 1, 1}}, c.bias);
        EXPECT_NEAR(curve.positions()[1], c.middle, 1e-6) << "bias " << c.bias;
    }
    // Keys moved toward 1 by bias 0.5: halfway between 0 and 0.5625.
    EXPECT_NEAR(ramp({{0, 0, 1}, {0.25f, 1, 1}, {1, 1, 1}}, 0.5f).evaluateRamp(0.5f),
                0.8888889, 1e-5);
}

// A key below 0 moves as the bias's power gives it where that power has a real value (a whole
// exponent), and keeps its place where it has none.
TEST(RampCurve, KeysBelowZeroMoveOnlyWhereThePowerIsReal)
{
    struct Case {
        float bias;
        float moved; // where the key at -0.5 ends
    };
    for (const Case& c : {Case{-0.5f, 0.25f}, Case{0.5f, -0.5f}, Case{0.25f, -0.5f}, Case{0.0f, -0.5f},
                          Case{1.0f, 1.0f}}) {
        SCOPED_TRACE(c.bias);
        const RampCurve curve = ramp({{-0.5f, 0.3f, 1}, {1, 1, 1}}, c.bias);
        EXPECT_FLOAT_EQ(curve.positions()[0], c.moved);
        EXPECT_FLOAT_EQ(curve.positions()[1], 1.0f);
    }
    // Squared, the key governs from 0.25 on: halfway to the last key is halfway in value.
    EXPECT_NEAR(ramp({{-0.5f, 0.0f, 1}, {1, 1, 1}}, -0.5f).evaluateRamp(0.625f), 0.5, 1e-6);
}

TEST(RampCurve, FullBiasSendsEveryKeyToOne)
{
    const RampCurve curve = ramp({{0, 0.2f, 1}, {0.25f, 0.5f, 3}, {1, 0.9f, 1}}, 1.0f);
    EXPECT_EQ(toVector(curve.positions()), (std::vector<float>{1, 1, 1}));
    for (float x : {0.0f, 0.3f, 0.999f})
        EXPECT_FLOAT_EQ(curve.evaluateRamp(x), 0.2f);
    EXPECT_FLOAT_EQ(curve.evaluateRamp(1.0f), 0.9f);
}

// The bias attributes have only a soft range: a bias beyond it must not turn
// the keys into NaN or infinity.
TEST(RampCurve, BiasBeyondTheRangeKeepsKeysFinite)
{
    for (float bias : {-3.0f, -1.0f, 1.5f, 40.0f, NAN}) {
        const RampCurve curve = ramp({{0, 0, 1}, {0.4f, 1, 3}, {1, 0.5f, 1}}, bias);
        for (unsigned i = 0; i < curve.positions().length(); ++i) {
            EXPECT_TRUE(std::isfinite(curve.positions()[i])) << "bias " << bias;
            EXPECT_GE(curve.positions()[i], 0.0f);
            EXPECT_LE(curve.positions()[i], 1.0f);
        }
        for (float x : {0.0f, 0.5f, 1.0f})
            EXPECT_TRUE(std::isfinite(curve.evaluateRamp(x))) << "bias " << bias;
    }
    // Beyond the range acts as the range's end.
    EXPECT_EQ(toVector(ramp({{0, 0, 1}, {0.4f, 1, 1}}, -3.0f).positions()),
              toVector(ramp({{0, 0, 1}, {0.4f, 1, 1}}, -1.0f).positions()));
    EXPECT_EQ(toVector(ramp({{0, 0, 1}, {0.4f, 1, 1}}, 2.0f).positions()),
              toVector(ramp({{0, 0, 1}, {0.4f, 1, 1}}, 1.0f).positions()));
}

TEST(RampCurve, KeysAreSortedWithTheirValuesAndTypes)
{
    const RampCurve curve = ramp({{1, 1, 1}, {0, 0, 2}, {0.5f, 0.25f, 0}});
    EXPECT_EQ(toVector(curve.positions()), (std::vector<float>{0, 0.5f, 1}));
    EXPECT_EQ(toVector(curve.values()), (std::vector<float>{0, 0.25f, 1}));
    EXPECT_EQ(curve.interpolations()[0], 2);
    EXPECT_EQ(curve.interpolations()[1], 0);
    EXPECT_EQ(curve.interpolations()[2], 1);
    EXPECT_FLOAT_EQ(curve.evaluateRamp(0.75f), 0.25f); // held from the middle key

    // Of two keys at one position, the partition order puts the later one
    // first; the earlier one then governs the interval that starts there.
    const RampCurve tie = ramp({{0, 0, 1}, {0.5f, 1, 0}, {0.5f, 2, 0}, {1, 3, 1}});
    EXPECT_EQ(toVector(tie.values()), (std::vector<float>{0, 2, 1, 3}));
    EXPECT_FLOAT_EQ(tie.evaluateRamp(0.25f), 1.0f);
    EXPECT_FLOAT_EQ(tie.evaluateRamp(0.75f), 1.0f);
}

TEST(RampCurve, ScaleDividesTheInput)
{
    const RampCurve curve = ramp({{0, 0, 1}, {1, 1, 1}}, 0.0f, 10.0);
    EXPECT_DOUBLE_EQ(curve.evaluate(2.5), 0.25);
    EXPECT_DOUBLE_EQ(curve.evaluate(25.0), 1.0);
}

TEST(RampCurve, UnsetAndEmptyRampsGiveZero)
{
    RampCurve unset;
    EXPECT_FALSE(unset.isSet());
    EXPECT_TRUE(unset.lookupStatus() == MS::kSuccess);
    for (double x : {-1.0, 0.0, 0.5, 1.0, 3.0})
        EXPECT_EQ(unset.evaluate(x), 0.0);

    const RampCurve empty = ramp({});
    EXPECT_TRUE(empty.isSet());
    EXPECT_TRUE(empty.rampMode());
    EXPECT_EQ(toVector(empty.slopes()), (std::vector<float>{0}));
    for (float x : {-1.0f, 0.0f, 0.5f, 2.0f})
        EXPECT_EQ(empty.evaluate(x), 0.0);
}

TEST(RampCurve, ArraysOfDifferentLengthsUseTheCompleteKeys)
{
    MFloatArray positions, values;
    MIntArray interpolations;
    for (float p : {0.0f, 1.0f, 0.5f})
        positions.append(p);
    values.append(0.0f);
    values.append(1.0f);
    interpolations.append(1);
    interpolations.append(1);
    RampCurve curve;
    curve.setFromRamp(positions, values, interpolations, 0.0f, 1.0);
    EXPECT_EQ(curve.positions().length(), 2u);
    EXPECT_FLOAT_EQ(curve.evaluateRamp(0.5f), 0.5f);
}
