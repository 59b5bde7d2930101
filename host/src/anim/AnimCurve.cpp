#include "anim/AnimCurve.h"

#include <algorithm>
#include <cmath>

namespace kx::anim {

namespace {

double chord(const Key& a, const Key& b) { return (b.y - a.y) / (b.x - a.x); }

} // namespace

// Inputs this close are one key: keys set at the same frame through different unit
// conversions must not become two keys a rounding error apart.
bool AnimCurve::same(double a, double b)
{
    return std::fabs(a - b) <= 1e-9 * std::fmax(1.0, std::fmax(std::fabs(a), std::fabs(b)));
}

size_t AnimCurve::add(double x, double y, Tangent in, Tangent out)
{
    if (keys_.empty() || (x > keys_.back().x && !same(x, keys_.back().x))) {
        keys_.push_back({x, y, in, out});
        return keys_.size() - 1;
    }
    auto it = std::lower_bound(keys_.begin(), keys_.end(), x, [](const Key& k, double v) { return k.x < v; });
    // The key just below may be within the tolerance too.
    if (it != keys_.begin() && same(std::prev(it)->x, x))
        --it;
    if (it != keys_.end() && same(it->x, x)) {
        *it = {it->x, y, in, out};
        return size_t(it - keys_.begin());
    }
    it = keys_.insert(it, {x, y, in, out});
    return size_t(it - keys_.begin());
}

bool AnimCurve::find(double x, size_t& index) const
{
    auto it = std::lower_bound(keys_.begin(), keys_.end(), x, [](const Key& k, double v) { return k.x < v; });
    if (it != keys_.begin() && same(std::prev(it)->x, x))
        --it;
    if (it == keys_.end() || !same(it->x, x))
        return false;
    index = size_t(it - keys_.begin());
    return true;
}

// The slope of the line to the neighbour on the side the tangent faces; an end key with
// nothing on that side uses the other side.
double AnimCurve::linearSlope(size_t i, bool left) const
{
    const bool hasPrev = i > 0, hasNext = i + 1 < keys_.size();
    if (left)
        return hasPrev ? chord(keys_[i - 1], keys_[i]) : chord(keys_[i], keys_[i + 1]);
    return hasNext ? chord(keys_[i], keys_[i + 1]) : chord(keys_[i - 1], keys_[i]);
}

double AnimCurve::slope(size_t i, Tangent t, bool left) const
{
    const size_t n = keys_.size();
    const bool hasPrev = i > 0, hasNext = i + 1 < n;
    if (!hasPrev && !hasNext)
        return 0.0;
    switch (t) {
    case Tangent::Flat:
    case Tangent::Step:
    case Tangent::StepNext:
        return 0.0;
    case Tangent::Linear:
        return linearSlope(i, left);
    case Tangent::Global:
    case Tangent::Clamped:
        if ((hasPrev && same(keys_[i - 1].y, keys_[i].y)) || (hasNext && same(keys_[i + 1].y, keys_[i].y)))
            return linearSlope(i, left);
        break;
    default:
        break;
    }
    if (!hasPrev)
        return chord(keys_[i], keys_[i + 1]);
    if (!hasNext)
        return chord(keys_[i - 1], keys_[i]);
    return chord(keys_[i - 1], keys_[i + 1]);
}

double AnimCurve::outSlope(size_t i) const { return slope(i, keys_[i].out, false); }
double AnimCurve::inSlope(size_t i) const { return slope(i, keys_[i].in, true); }

double AnimCurve::evaluate(double x) const
{
    if (keys_.empty())
        return 0.0;
    if (x <= keys_.front().x)
        return keys_.front().y;
    if (x >= keys_.back().x)
        return keys_.back().y;
    // First key after x; x lies in [k0.x, k1.x).
    auto it = std::upper_bound(keys_.begin(), keys_.end(), x, [](double v, const Key& k) { return v < k.x; });
    const size_t i = size_t(it - keys_.begin()) - 1;
    const Key& k0 = keys_[i];
    const Key& k1 = keys_[i + 1];
    if (k0.out == Tangent::Step)
        return k0.y;
    if (k0.out == Tangent::StepNext)
        return k1.y;
    if (x == k0.x)
        return k0.y;

    const double h = k1.x - k0.x;
    const double s = (x - k0.x) / h;
    const double s2 = s * s, s3 = s2 * s;
    const double h00 = 2 * s3 - 3 * s2 + 1;
    const double h10 = s3 - 2 * s2 + s;
    const double h01 = -2 * s3 + 3 * s2;
    const double h11 = s3 - s2;
    return h00 * k0.y + h10 * h * outSlope(i) + h01 * k1.y + h11 * h * inSlope(i + 1);
}

} // namespace kx::anim
