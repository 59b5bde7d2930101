/*
 * Builds and applies rigid frames: a rotation comes from angles or from a pair of directions as a
 * quaternion, becomes a matrix through quatToMatrix, and then moves points as p * M. planeFrame
 * chains these steps to turn a plane equation into a frame. The functions share no state, and none
 * normalises its input, so unit vectors and unit quaternions are up to the caller.
 */
#include "foundation/RigidMath.h"

#include <cmath>

float dot3(const Vec3f& a, const Vec3f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3f cross3(const Vec3f& a, const Vec3f& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vec3f rotateVector(const Matrix4f* frame, const Vec3f& v)
{
    if (frame == nullptr)
        return v;
    const auto& m = frame->m;
    return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0],
            v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
            v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]};
}

Vec3f transformPoint(const Matrix4f* frame, const Vec3f& p)
{
    if (frame == nullptr)
        return p;
    const Vec3f r = rotateVector(frame, p);
    const auto& m = frame->m;
    return {r.x + m[3][0], r.y + m[3][1], r.z + m[3][2]};
}

// Undoes the translation first, then takes the dot product with each axis row. That multiplies by
// the transpose, which equals the inverse only while rows 0 to 2 are orthonormal; a scaled frame
// would give wrong coordinates.
Vec3f inverseTransformPoint(const Matrix4f& frame, const Vec3f& p)
{
    const auto& m = frame.m;
    const Vec3f d{p.x - m[3][0], p.y - m[3][1], p.z - m[3][2]};
    return {d.x * m[0][0] + d.y * m[0][1] + d.z * m[0][2],
            d.x * m[1][0] + d.y * m[1][1] + d.z * m[1][2],
            d.x * m[2][0] + d.y * m[2][1] + d.z * m[2][2]};
}

void multiplyMatrix(const Matrix4f& a, const Matrix4f& b, Matrix4f& out)
{
    // Built in a local because out may be a or b, whose elements are still being read.
    Matrix4f r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] +
                        a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    out = r;
}

void setTranslation(Matrix4f& m, const Vec3f& v)
{
    m.m[3][0] = v.x;
    m.m[3][1] = v.y;
    m.m[3][2] = v.z;
}

Vec4f quatFromEuler(float ax, float ay, float az)
{
    const float cx = std::cos(ax * 0.5f), sx = std::sin(ax * 0.5f);
    const float cy = std::cos(ay * 0.5f), sy = std::sin(ay * 0.5f);
    const float cz = std::cos(az * 0.5f), sz = std::sin(az * 0.5f);
    return {cz * cy * sx - sz * sy * cx,
            sz * cy * sx + sy * cz * cx,
            sz * cy * cx - sy * cz * sx,
            sz * sy * sx + cz * cy * cx};
}

// Expects a unit quaternion. For q = (0, 0, 0.7071, 0.7071) m[0][1] becomes 1, so the x axis maps
// to +y.
void quatToMatrix(const Vec4f& q, Matrix4f& out)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    out.m[0][0] = 1.0f - 2.0f * (y * y + z * z);
    out.m[0][1] = 2.0f * (x * y + w * z);
    out.m[0][2] = 2.0f * (x * z - w * y);
    out.m[0][3] = 0.0f;
    out.m[1][0] = 2.0f * (x * y - w * z);
    out.m[1][1] = 1.0f - 2.0f * (x * x + z * z);
    out.m[1][2] = 2.0f * (y * z + w * x);
    out.m[1][3] = 0.0f;
    out.m[2][0] = 2.0f * (x * z + w * y);
    out.m[2][1] = 2.0f * (y * z - w * x);
    out.m[2][2] = 1.0f - 2.0f * (x * x + y * y);
    out.m[2][3] = 0.0f;
    out.m[3][0] = 0.0f;
    out.m[3][1] = 0.0f;
    out.m[3][2] = 0.0f;
    out.m[3][3] = 1.0f;
}

float quatFromTo(const Vec3f& u, const Vec3f& v, Vec4f& out)
{
    // For unit vectors at angle t, s is 2 cos(t/2), and the cross product over s has length
    // sin(t/2). From x to y: s = 1.414, out = (0, 0, 0.7071, 0.7071), a quarter turn about z.
    const float s = std::sqrt((dot3(u, v) + 1.0f) * 2.0f);
    const Vec3f c = cross3(u, v);
    const float inv = 1.0f / s;
    out = {c.x * inv, c.y * inv, c.z * inv, s * 0.5f};
    return s * 0.5f;
}

void planeFrame(const Vec4f& plane, Matrix4f& out)
{
    const Vec3f up{0.0f, 1.0f, 0.0f};
    const Vec3f n{plane.x, plane.y, plane.z};
    Vec4f q;
    // The shortest arc from +y degenerates as the normal approaches -y (a flat
    // piece lying horizontally can fit either way up). There, turn half-way
    // about x first, which takes +y to -y, and take the well-conditioned
    // shortest arc from -y to the normal.
    if (dot3(up, n) > -0.99f) {
        quatFromTo(up, n, q);
        quatToMatrix(q, out);
    } else {
        Matrix4f halfTurn;
        quatToMatrix(Vec4f{1.0f, 0.0f, 0.0f, 0.0f}, halfTurn);
        quatFromTo(Vec3f{0.0f, -1.0f, 0.0f}, n, q);
        Matrix4f arc;
        quatToMatrix(q, arc);
        multiplyMatrix(halfTurn, arc, out);
    }
    // Row 3 is still zero here, so this yields -d times the normal: plane (0, 1, 0, -5) puts the
    // origin at (0, 5, 0).
    setTranslation(out, transformPoint(&out, Vec3f{0.0f, -plane.w, 0.0f}));
}
