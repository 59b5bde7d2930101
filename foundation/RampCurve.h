#pragma once
#include "foundation/QuarbObject.h"

#include <maya/MFloatArray.h>
#include <maya/MFnAnimCurve.h>
#include <maya/MIntArray.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

// A user-drawn profile as a function of one number, given either by a named
// animation curve (unitless or time input), or as a ramp: parallel arrays of
// key positions, values and interpolation types, read by the owning node from
// its ramp attribute, with a bias that moves the keys and a scale that divides
// the input. The inherited status holds the result of binding the curve.
//
// Interpolation types, by number (the left key of an interval governs it):
// 0 hold, 1 linear, 2 ease (cubic with flat handles), 3 and any other number a
// cubic with handles from the neighbouring slopes. The nodes' enum fields label
// them "None", "Linear", "Spline" and "Smooth".
class RampCurve : public QuarbObject {
public:
    RampCurve();

    // Binds the animation curve node of that name. A unitless-input or
    // time-input curve without keys gets one key, value 0 at input 0 (time 0),
    // so that it evaluates. A name that matches no animation curve leaves the
    // profile unset: it evaluates to 0.
    void setFromAnimCurve(const MString& name);

    // Copies the keys, sorts them by position and moves them by the bias
    // exponent -log2(0.5 bias + 0.5). The bias is applied within [-1, 1]: beyond
    // that the exponent has no finite meaning. Always succeeds.
    void setFromRamp(const MFloatArray& positions, const MFloatArray& values,
                     const MIntArray& interpolations, float bias, double scale);

    // 0 until a profile is set; otherwise the ramp at x / scale, or the
    // animation curve at x.
    double evaluate(double x) const;

    // The bound curve at the unitless input x, or at frame x (24 per second)
    // for a time-input curve; 0 for a curve of any other type.
    double evaluateCurve(double x) const;

    // The ramp at x, clamped to the first value below 0 and the last above 1,
    // without the scale and without testing that a ramp was set. A ramp without
    // keys gives 0.
    double evaluateRamp(float x) const;

    bool isSet() const { return isSet_; }
    bool rampMode() const { return rampMode_; }
    const MStatus& lookupStatus() const { return lookupStatus_; }
    const MFloatArray& positions() const { return positions_; }
    const MFloatArray& values() const { return values_; }
    const MIntArray& interpolations() const { return interpolations_; }
    const MFloatArray& slopes() const { return slopes_; }
    float bias() const { return bias_; }
    double scale() const { return scale_; }

private:
    void sortKeys(int lo, int hi);
    void applyBias();
    void buildSlopes();
    void ensureKey();

    MStatus lookupStatus_;
    MFnAnimCurve curveFn_;
    bool isSet_ = false;
    bool rampMode_ = false;
    MFloatArray positions_;
    MFloatArray values_;
    MIntArray interpolations_;
    float bias_ = 0.0f;
    double scale_ = 1.0;
    MFloatArray slopes_;
};
