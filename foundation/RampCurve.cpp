#include "foundation/RampCurve.h"

#include "foundation/RangeSort.h"

#include <maya/MSelectionList.h>
#include <maya/MTime.h>

#include <algorithm>
#include <cmath>
#include <utility>

RampCurve::RampCurve()
    : lookupStatus_(MS::kSuccess)
{
}

void RampCurve::setFromRamp(const MFloatArray& positions, const MFloatArray& values,
                            const MIntArray& interpolations, float bias, double scale)
{
    positions_ = positions;
    values_ = values;
    interpolations_ = interpolations;
    // The three arrays come from the elements of one compound attribute; should
    // they ever disagree, only the keys complete in all three are used.
    const unsigned n =
        std::min({positions_.length(), values_.length(), interpolations_.length()});
    positions_.setLength(n);
    values_.setLength(n);
    interpolations_.setLength(n);
    bias_ = bias;
    scale_ = scale;

    if (n >= 2)
        sortKeys(0, static_cast<int>(n) - 1);
    applyBias();
    buildSlopes();
    isSet_ = true;
    rampMode_ = true;
}

// Which of two keys at the same position governs follows from this exact
// partition order.
void RampCurve::sortKeys(int lo, int hi)
{
    rangesort::quickSort(
        positions_, lo, hi, [](float a, float b) { return a < b; },
        [this](int i, int j) {
            std::swap(positions_[i], positions_[j]);
            std::swap(values_[i], values_[j]);
            std::swap(interpolations_[i], interpolations_[j]);
        });
}

void RampCurve::applyBias()
{
    if (positions_.length() == 0)
        return;
    // Beyond [-1, 1] the logarithm below is of a negative number (bias < -1) or
    // the exponent turns negative and sends a key at 0 to infinity (bias > 1).
    const float bias = std::isnan(bias_) ? 0.0f : std::clamp(bias_, -1.0f, 1.0f);
    const float h = bias * 0.5f;
    const double c = std::log(static_cast<double>(h) + 0.5);
    const float exponent = static_cast<float>(-(c / std::log(2.0)));
    for (unsigned i = 0; i < positions_.length(); ++i) {
        // A negative position has a real power only under a whole exponent (bias -0.5 squares
        // it); under any other the key keeps its place.
        const float moved = std::pow(positions_[i], exponent);
        if (!std::isnan(moved) || std::isnan(positions_[i]))
            positions_[i] = moved;
    }
}

void RampCurve::buildSlopes()
{
    slopes_.clear();
    const unsigned n = positions_.length();
    if (n == 0) {
        slopes_.append(0.0f);
        return;
    }
    for (unsigned i = 0; i < n; ++i) {
        if (i == 0 || i == n - 1)
            slopes_.append(0.0f);
        else
            slopes_.append((values_[i + 1] - values_[i - 1]) /
                           (positions_[i + 1] - positions_[i - 1]));
    }
}

void RampCurve::setFromAnimCurve(const MString& name)
{
    isSet_ = false;
    MSelectionList list;
    lookupStatus_ = list.add(name, false);
    MObject node;
    list.getDependNode(0, node);
    status = curveFn_.setObject(node);
    if (status)
        isSet_ = true;
    if (isSet_ && curveFn_.numKeys() == 0)
        ensureKey();
    rampMode_ = false;
}

// The key goes onto the user's curve node itself, so that the curve has a
// value to give.
void RampCurve::ensureKey()
{
    const MFnAnimCurve::TangentType smooth = MFnAnimCurve::kTangentSmooth;
    switch (curveFn_.animCurveType()) {
    case MFnAnimCurve::kAnimCurveUU:
        curveFn_.addKey(0.0, 0.0, smooth, smooth, nullptr);
        break;
    case MFnAnimCurve::kAnimCurveTU:
        curveFn_.addKey(MTime(0.0, MTime::kFilm), 0.0, smooth, smooth, nullptr);
        break;
    default:
        break;
    }
}

double RampCurve::evaluate(double x) const
{
    if (!isSet_)
        return 0.0;
    if (!rampMode_)
        return evaluateCurve(x);
    return evaluateRamp(static_cast<float>(x / scale_));
}

double RampCurve::evaluateCurve(double x) const
{
    double value = 0.0;
    switch (curveFn_.animCurveType()) {
    case MFnAnimCurve::kAnimCurveUU:
        curveFn_.evaluate(x, value);
        return value;
    case MFnAnimCurve::kAnimCurveTU:
        curveFn_.evaluate(MTime(x, MTime::kFilm), value);
        return value;
    default:
        return 0.0;
    }
}

double RampCurve::evaluateRamp(float x) const
{
    const unsigned n = positions_.length();
    if (n == 0)
        return 0.0;
    if (x < 0.0f)
        return values_[0];
    if (x > 1.0f)
        return values_[n - 1];

    unsigned i = 0;
    while (i < n && !(x < positions_[i]))
        ++i;
    if (i == n)
        return values_[n - 1];
    if (i == 0)
        return values_[0];

    const unsigned a = i - 1;
    const float t = (x - positions_[a]) / (positions_[i] - positions_[a]);
    const float u = 1.0f - t;
    const float h = (positions_[i] - positions_[a]) * 0.5f;
    const float va = values_[a];
    const float vi = values_[i];
    const float t3 = 3.0f * t;
    switch (interpolations_[a]) {
    case 0:
        return va;
    case 1:
        return t * (vi - va) + va;
    case 2:
        return t3 * u * u * va + u * u * u * va + t3 * t * u * vi + t * t * t * vi;
    default: {
        // A cubic in the value alone, its handles half the interval away along
        // the slopes at the keys.
        const float c1 = va + h * slopes_[a];
        const float c2 = vi - h * slopes_[i];
        return t3 * u * u * c1 + u * u * u * va + t3 * t * u * c2 + t * t * t * vi;
    }
    }
}
