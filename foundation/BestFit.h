#pragma once
#include "foundation/RigidMath.h"

#include <cstdint>

// Fitting planes and oriented boxes to point sets. A point set is a count, a
// pointer to the first point's x and a byte stride between points; each point
// is three consecutive floats. Nothing here allocates.

// Working record of the symmetric 3x3 eigen-solver: eigenvectors in the columns
// of v, the diagonal d and subdiagonal e of the tridiagonal form (e[2] is 0).
struct SymmetricEigen3 {
    float v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    float d[3] = {0, 0, 0};
    float e[3] = {0, 0, 0};
};

// Tridiagonal QL with implicit shifts; false when an eigenvalue does not
// converge within 32 iterations.
bool solveSymmetric3(SymmetricEigen3& eigen);
// Eigenvalues in decreasing order, their columns with them (the first of equal
// maxima stays first).
void sortEigenDecreasing(SymmetricEigen3& eigen);

// The box of the points in the frame: writes the extents to size and moves the
// frame's origin to the box centre, keeping its axes. An empty set leaves the
// frame as it is and gives -2e9 in every axis.
void fitExtents(std::uint64_t count, const float* points, std::uint32_t stride, Vec4f& size,
                Matrix4f& frame);

// The weighted least-squares plane: its normal is the direction of least
// spread about the weighted mean. Weights may be null (all 1). False only for an
// empty set or a zero total weight, which give the plane z = 0.
bool bestFitPlane(std::uint64_t count, const float* points, std::uint32_t stride,
                  const float* weights, std::uint32_t weightStride, Vec4f& plane);

// An oriented box around the points: aligned with their best-fit plane and,
// with refine, turned about the plane normal in steps of 10 degrees to the
// smallest volume (the earliest turn wins ties, the unturned box first).
void bestFitBox(std::uint64_t count, const float* points, std::uint32_t stride, Vec4f& size,
                Matrix4f& frame, bool refine);
