// A ramp curve whose profile comes from an animation curve node of the scene.
#include "ModelProbe.h"

#include "foundation/RampCurve.h"

#include <maya/MFnAnimCurve.h>

namespace {

class AnimRamp : public ModelScene {
protected:
    // The name must be unused in the scene, since the new node is found again by it.
    MFnAnimCurve curve(const std::string& type, const std::string& name)
    {
        ok("createNode " + type + " -n " + name);
        return MFnAnimCurve(kx::dg::Graph::instance().findNode(name.c_str()));
    }
};

TEST_F(AnimRamp, UnitlessAndTimeCurvesAreEvaluatedAtTheirInput)
{
    MFnAnimCurve uu = curve("animCurveUU", "profile");
    uu.addKey(0.0, 1.0, MFnAnimCurve::kTangentLinear, MFnAnimCurve::kTangentLinear);
    uu.addKey(2.0, 5.0, MFnAnimCurve::kTangentLinear, MFnAnimCurve::kTangentLinear);
    MFnAnimCurve tu = curve("animCurveTU", "wave");
    tu.addKey(MTime(0.0, MTime::kFilm), 0.0, MFnAnimCurve::kTangentLinear, MFnAnimCurve::kTangentLinear);
    tu.addKey(MTime(24.0, MTime::kFilm), 10.0, MFnAnimCurve::kTangentLinear, MFnAnimCurve::kTangentLinear);

    RampCurve r;
    r.setFromAnimCurve("profile");
    EXPECT_TRUE(r.isSet());
    EXPECT_FALSE(r.rampMode());
    // Halfway between the keys (0, 1) and (2, 5) on a straight line: 1 + 4 * 1/2 = 3.
    EXPECT_DOUBLE_EQ(r.evaluate(1.0), 3.0);
    // Binding a curve that already has keys adds none.
    EXPECT_EQ(uu.numKeys(), 2u);

    r.setFromAnimCurve("wave"); // input read as frames at 24 per second
    // Frame 12 is half of the 24 frames over which the value climbs from 0 to 10.
    EXPECT_DOUBLE_EQ(r.evaluate(12.0), 5.0);

    // Setting a ramp replaces the curve, and binding a curve replaces the ramp.
    MFloatArray pos, val;
    MIntArray interp;
    pos.append(0.0f);
    val.append(0.75f);
    interp.append(1);
    r.setFromRamp(pos, val, interp, 0.0f, 1.0);
    // The one ramp entry, 0.75 at position 0, also answers for an input far beyond it, where the
    // bound curve gave 5.
    EXPECT_DOUBLE_EQ(r.evaluate(12.0), 0.75);
    r.setFromAnimCurve("wave");
    EXPECT_DOUBLE_EQ(r.evaluate(12.0), 5.0);
}

TEST_F(AnimRamp, AnEmptyCurveGetsOneKeyAtZeroOnce)
{
    MFnAnimCurve tu = curve("animCurveTU", "emptyWave");
    MFnAnimCurve uu = curve("animCurveUU", "emptyProfile");
    RampCurve r;
    r.setFromAnimCurve("emptyWave");
    // Binding writes to the scene's own node: the key is visible through the function set made
    // before the bind.
    ASSERT_EQ(tu.numKeys(), 1u);
    EXPECT_EQ(tu.time(0).as(MTime::kFilm), 0.0);
    EXPECT_EQ(tu.value(0), 0.0);
    r.setFromAnimCurve("emptyWave");
    // The second bind finds the key left by the first, so the count stays at one.
    EXPECT_EQ(tu.numKeys(), 1u);
    EXPECT_EQ(r.evaluate(30.0), 0.0);

    r.setFromAnimCurve("emptyProfile");
    ASSERT_EQ(uu.numKeys(), 1u);
    // A unitless curve gets its key at input 0, read back here as a plain number instead of a
    // time.
    EXPECT_EQ(uu.unitlessInput(0), 0.0);
}

TEST_F(AnimRamp, WhatIsNotAUsableCurveEvaluatesToZero)
{
    MFnAnimCurve tl = curve("animCurveTL", "distance");
    ok("createNode transform -n notACurve");
    struct Case {
        const char* name;
        bool binds;
    };
    // The first two names fail to bind, one matching no node and the other a transform. The third
    // is an animation curve of another type: it binds with a good status, yet still evaluates to
    // zero.
    for (const Case& c : {Case{"noSuchCurve", false}, Case{"notACurve", false}, Case{"distance", true}}) {
        SCOPED_TRACE(c.name);
        // A new object for each case, so no binding or status carries over from the one before.
        RampCurve r;
        r.setFromAnimCurve(c.name);
        EXPECT_EQ(r.isSet(), c.binds);
        EXPECT_EQ(static_cast<bool>(r.status), c.binds);
        EXPECT_EQ(r.evaluate(1.0), 0.0);
    }
    EXPECT_EQ(tl.numKeys(), 0u); // only unitless and time curves get the key
    RampCurve missing;
    missing.setFromAnimCurve("noSuchCurve");
    EXPECT_FALSE(missing.lookupStatus());
}

} // namespace
