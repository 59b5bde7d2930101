#pragma once
// Plain 3-vector used by the geometry kernel. The API classes (MPoint, MVector) convert to and
// from it at the function-set boundary so that the maths below stays free of the graph.
#include <cmath>

namespace kx {
namespace geom {

struct Vec3 {
    double x = 0.0, y = 0.0, z = 0.0;

    constexpr Vec3() = default;
    constexpr Vec3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
    Vec3 operator/(double s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vec3& operator-=(const Vec3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vec3& operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
    bool operator==(const Vec3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vec3& o) const { return !(*this == o); }

    double dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec3 cross(const Vec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    double length2() const { return dot(*this); }
    double length() const { return std::sqrt(length2()); }
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

    // Unit vector, or the zero vector when there is no direction to keep.
    Vec3 normalized() const
    {
        const double len = length();
        return len > 0.0 && std::isfinite(len) ? *this / len : Vec3();
    }
};

inline Vec3 operator*(double s, const Vec3& v) { return v * s; }

// Single-precision point, the storage type of mesh vertices.
struct FVec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;

    constexpr FVec3() = default;
    constexpr FVec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    explicit FVec3(const Vec3& v)
        : x(static_cast<float>(v.x)), y(static_cast<float>(v.y)), z(static_cast<float>(v.z)) {}
    Vec3 toVec3() const { return {x, y, z}; }
    bool operator==(const FVec3& o) const { return x == o.x && y == o.y && z == o.z; }
};

// A point in a surface's parameter space.
struct UV {
    double u = 0.0, v = 0.0;
};

} // namespace geom
} // namespace kx
