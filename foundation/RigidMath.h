#pragma once

// A small single-precision toolkit for rigid frames: vectors, quaternions and
// 4x4 matrices. Matrices are row-major in the row-vector convention (a point p
// maps to p * M): rows 0 to 2 are the frame's axes, row 3 its translation.

struct Vec3f {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// A quaternion (x, y, z, w), a plane (normal x, y, z and offset d, holding the
// points p with n.p + d = 0) or a box size (x, y, z; w unused).
struct Vec4f {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

struct Matrix4f {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

float dot3(const Vec3f& a, const Vec3f& b);
Vec3f cross3(const Vec3f& a, const Vec3f& b);

// p * R + t; p unchanged when the frame is null.
Vec3f transformPoint(const Matrix4f* frame, const Vec3f& p);
// v * R, without translation; v unchanged when the frame is null.
Vec3f rotateVector(const Matrix4f* frame, const Vec3f& v);
// Frame-local coordinates of a world point.
Vec3f inverseTransformPoint(const Matrix4f& frame, const Vec3f& p);

// out := a * b: applying out applies a first, then b. out may alias a or b.
void multiplyMatrix(const Matrix4f& a, const Matrix4f& b, Matrix4f& out);
// Row 3 := v; the fourth element of the row is kept.
void setTranslation(Matrix4f& m, const Vec3f& v);

// Rotation about X first, then Y, then Z, about fixed axes (radians).
Vec4f quatFromEuler(float ax, float ay, float az);
void quatToMatrix(const Vec4f& q, Matrix4f& out);
// The shortest rotation taking unit vector u to unit vector v. Returns the
// quaternion's w, which is 0 (and the result undefined) for opposite vectors.
float quatFromTo(const Vec3f& u, const Vec3f& v, Vec4f& out);

// The frame whose y axis is the plane normal and whose origin is the point of
// the plane nearest the world origin. Always a finite rigid frame, also for a
// normal opposite to (0, 1, 0).
void planeFrame(const Vec4f& plane, Matrix4f& out);
