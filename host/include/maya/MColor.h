#pragma once
#include <maya/MStatus.h>
#include <maya/MTypes.h>
#include <iosfwd>

// RGBA colour in floats; alpha defaults to 1.
class OPENMAYA_EXPORT MColor {
public:
    constexpr MColor() : r(0.0f), g(0.0f), b(0.0f), a(1.0f) {}
    constexpr MColor(float rr, float gg, float bb = 0.0f, float aa = 1.0f) : r(rr), g(gg), b(bb), a(aa) {}
    MColor(const float c[4]) : r(c[0]), g(c[1]), b(c[2]), a(c[3]) {}

    MStatus get(float dest[4]) const { dest[0] = r; dest[1] = g; dest[2] = b; dest[3] = a; return MS::kSuccess; }
    MColor& set(float rr, float gg, float bb, float aa = 1.0f) { r = rr; g = gg; b = bb; a = aa; return *this; }
    float& operator[](unsigned int i) { return (&r)[i]; }
    float operator[](unsigned int i) const { return (&r)[i]; }
    float& operator()(unsigned int i) { return (&r)[i]; }
    float operator()(unsigned int i) const { return (&r)[i]; }

    MColor operator+(const MColor& o) const { return MColor(r + o.r, g + o.g, b + o.b, a + o.a); }
    MColor operator-(const MColor& o) const { return MColor(r - o.r, g - o.g, b - o.b, a - o.a); }
    MColor operator-() const { return MColor(-r, -g, -b, -a); }
    MColor operator*(const MColor& o) const { return MColor(r * o.r, g * o.g, b * o.b, a * o.a); }
    MColor operator*(float s) const { return MColor(r * s, g * s, b * s, a * s); }
    MColor operator/(float s) const { return MColor(r / s, g / s, b / s, a / s); }
    MColor& operator+=(const MColor& o) { r += o.r; g += o.g; b += o.b; a += o.a; return *this; }
    MColor& operator-=(const MColor& o) { r -= o.r; g -= o.g; b -= o.b; a -= o.a; return *this; }
    MColor& operator*=(const MColor& o) { r *= o.r; g *= o.g; b *= o.b; a *= o.a; return *this; }
    MColor& operator*=(float s) { r *= s; g *= s; b *= s; a *= s; return *this; }
    MColor& operator/=(float s) { r /= s; g /= s; b /= s; a /= s; return *this; }

    bool operator==(const MColor& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const MColor& o) const { return !(*this == o); }

    float r, g, b, a;
};

inline MColor operator*(float s, const MColor& c) { return c * s; }
OPENMAYA_EXPORT std::ostream& operator<<(std::ostream& os, const MColor& c);
