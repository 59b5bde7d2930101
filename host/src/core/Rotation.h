#pragma once
// Rotation maths shared by MEulerRotation, MQuaternion and MTransformationMatrix.
// Matrices are 3x3, for row vectors (v' = v * M). Orders use MEulerRotation's numbering
// (kXYZ = 0 ... kZYX = 5); the first axis of the order is applied first.

namespace kx {

struct Mat3 {
    double m[3][3];
};

// The axis applied first, second and third for an Euler order.
void eulerAxes(int order, int& first, int& second, int& third);
// Rotation of angles[axis] radians about each axis, applied in the given order.
Mat3 eulerToMatrix(const double angles[3], int order);
// Angles (indexed by axis) that rebuild the rotation matrix r in the given order. r must be orthonormal
// with determinant +1. At gimbal lock the third angle is 0.
void matrixToEuler(const Mat3& r, int order, double angles[3]);
// Splits an affine 3x3 block into scale * shear * rotation (row vectors, shear = (xy, xz, yz) below the
// diagonal), by Gram-Schmidt on the rows. The rotation is always proper: a mirroring block gets a
// negative z scale. Rows of zero length get axes that complete a right-handed frame.
void decomposeAffine(const double m[3][3], double scale[3], double shear[3], Mat3& rotation);
// The rotation of decomposeAffine alone.
Mat3 rotationPart(const double m[3][3]);

Mat3 multiply(const Mat3& a, const Mat3& b);

// Rotation matrix of the quaternion (x, y, z, w), scaled to unit length first; all zeros for the
// zero quaternion.
Mat3 quaternionMatrix(double x, double y, double z, double w);

} // namespace kx
