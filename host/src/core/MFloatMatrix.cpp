/*
 * Implements the single-precision 4x4 matrix. Arithmetic and comparison go element by element, and
 * the binary operators copy the left side and apply the compound form to it. The adjoint and the
 * 4x4 determinant come from kx::adjugate, which writes its result in double, and are rounded to
 * float only at the end.
 */
#include <maya/MFloatMatrix.h>

#include "Matrix4.h"

#include <cmath>

const MFloatMatrix MFloatMatrix::identity;

// Narrowing keeps about seven significant digits, so a double matrix need not survive the round
// trip unchanged.
MFloatMatrix::MFloatMatrix(const double m[4][4])
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) matrix[i][j] = static_cast<float>(m[i][j]);
}

MFloatMatrix::MFloatMatrix(const float m[4][4])
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) matrix[i][j] = static_cast<float>(m[i][j]);
}

MStatus MFloatMatrix::get(double dest[4][4]) const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) dest[i][j] = static_cast<double>(matrix[i][j]);
    return MS::kSuccess;
}

MStatus MFloatMatrix::get(float dest[4][4]) const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) dest[i][j] = static_cast<double>(matrix[i][j]);
    return MS::kSuccess;
}

MFloatMatrix MFloatMatrix::operator*(float s) const { MFloatMatrix r(*this); return r *= s; }

MFloatMatrix& MFloatMatrix::operator*=(float s)
{
    for (auto& row : matrix)
        for (float& e : row) e *= s;
    return *this;
}

MFloatMatrix MFloatMatrix::operator+(const MFloatMatrix& o) const { MFloatMatrix r(*this); return r += o; }

MFloatMatrix& MFloatMatrix::operator+=(const MFloatMatrix& o)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) matrix[i][j] += o.matrix[i][j];
    return *this;
}

MFloatMatrix MFloatMatrix::operator-(const MFloatMatrix& o) const { MFloatMatrix r(*this); return r -= o; }

MFloatMatrix& MFloatMatrix::operator-=(const MFloatMatrix& o)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) matrix[i][j] -= o.matrix[i][j];
    return *this;
}

// Compares exactly: a matrix holding a NaN is not even equal to itself.
bool MFloatMatrix::operator==(const MFloatMatrix& o) const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (matrix[i][j] != o.matrix[i][j]) return false;
    return true;
}

// The test is written as a negated <= so that a NaN difference fails it; a plain > would let NaN
// pass as equivalent.
bool MFloatMatrix::isEquivalent(const MFloatMatrix& o, float tolerance) const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!(std::fabs(matrix[i][j] - o.matrix[i][j]) <= tolerance)) return false;
    return true;
}

// Looks for exactly zero after rounding to float. The identity scaled by 1e-12 has determinant
// 1e-48, which rounds to zero and so counts as singular.
bool MFloatMatrix::isSingular() const { return det4x4() == 0.0f; }

MFloatMatrix MFloatMatrix::inverse() const { return kx::inverse(*this); }

MFloatMatrix MFloatMatrix::transpose() const
{
    MFloatMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.matrix[i][j] = matrix[j][i];
    return r;
}

MFloatMatrix MFloatMatrix::adjoint() const
{
    double adj[4][4];
    // The call also returns the determinant, which is not needed here.
    kx::adjugate(matrix, adj);
    return MFloatMatrix(adj);
}

MFloatMatrix MFloatMatrix::homogenize() const
{
    MFloatMatrix r(*this);
    const float w = matrix[3][3];
    // Scales every element so that the last one becomes 1: with w = 2 all are halved. A zero w
    // cannot be divided by, so that matrix is returned as it is.
    if (w != 0.0f && w != 1.0f) r *= 1.0f / w;
    return r;
}

float MFloatMatrix::det4x4() const
{
    // Scratch space: only the determinant that adjugate returns is kept.
    double adj[4][4];
    return static_cast<float>(kx::adjugate(matrix, adj));
}

float MFloatMatrix::det3x3() const { return kx::det3(matrix); }

std::ostream& operator<<(std::ostream& os, const MFloatMatrix& m)
{
    kx::print(os, m);
    return os;
}
