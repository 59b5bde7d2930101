#pragma once
// The keys of an animation curve and their evaluation, apart from any node.
//
// Between two keys the curve is a cubic Hermite segment whose end slopes come from the
// tangent types: the out tangent of the left key and the in tangent of the right key.
//   - Linear: the slope of the straight line to the neighbouring key on that side (a segment
//     with linear tangents at both ends is the straight line between its keys).
//   - Smooth (spline): the slope from the previous key to the next one; an end key takes the
//     slope towards its only neighbour, so two smooth keys are joined by a straight line.
//   - Clamped (also the global default): smooth, but linear at a key whose value equals a
//     neighbour's, so that the curve does not overshoot a hold.
//   - Flat: slope 0. Step: the left key's value holds until the next key; StepNext: the next
//     key's value holds from the left key on.
//   - Fixed, Slow, Fast, Plateau and Auto are evaluated as Smooth.
// Before the first key and after the last the curve is constant. A curve without keys is 0.
#include <cstddef>
#include <vector>

namespace kx::anim {

// Same numbering as MFnAnimCurve::TangentType.
enum class Tangent : int {
    Global = 0, Fixed, Linear, Flat, Smooth, Step, Slow, Fast, Clamped, Plateau, StepNext, Auto
};

struct Key {
    double x;  // input: seconds for time-input curves
    double y;  // output in internal units
    Tangent in;
    Tangent out;
};

class AnimCurve {
public:
    // Adds a key, or gives a key already at that input the new value and tangents. Returns
    // the key's index. Appending after the last key costs O(1).
    size_t add(double x, double y, Tangent in, Tangent out);
    void setValue(size_t index, double y) { keys_[index].y = y; }
    void remove(size_t index) { keys_.erase(keys_.begin() + long(index)); }
    void reserve(size_t n) { keys_.reserve(n); }

    size_t size() const { return keys_.size(); }
    const Key& key(size_t index) const { return keys_[index]; }
    // Index of the key at input x, when there is one.
    bool find(double x, size_t& index) const;

    double evaluate(double x) const;

private:
    double outSlope(size_t i) const;
    double inSlope(size_t i) const;
    double slope(size_t i, Tangent t, bool left) const;
    double linearSlope(size_t i, bool left) const;
    static bool same(double a, double b);

    std::vector<Key> keys_;
};

} // namespace kx::anim
