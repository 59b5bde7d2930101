/*
 * Implements the double-precision 4x4 matrix. Simple arithmetic is done in place by the compound
 * operators, which the binary ones call on a copy. Inverse, adjoint, determinants and printing are
 * left to the kx helpers of Matrix4.h.
 */
#include <maya/MMatrix.h>

#include "Matrix4.h"

#include <cmath>

const MMatrix MMatrix::identity;

MMatrix::MMatrix(const double m[4][4])
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) matrix[i][j] = m[i][j];
}

MMatrix::MMatrix(const float m[4][4])
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) matrix[i][j] = m[i][j];
}

MStatus MMatrix::get(double dest[4][4]) const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) dest[i][j] = matrix[i][j];
    return MS::kSuccess;
}

// Rounds each element to float, unlike the double overload, which copies exactly.
MStatus MMatrix::get(float dest[4][4]) const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) dest[i][j] = static_cast<float>(matrix[i][j]);
    return MS::kSuccess;
}

MMatrix MMatrix::operator*(double s) const { MMatrix r(*this); return r *= s; }

MMatrix& MMatrix::operator*=(double s)
{
    for (auto& row : matrix)
        for (double& e : row) e *= s;
    return *this;
}

MMatrix MMatrix::operator+(const MMatrix& o) const { MMatrix r(*this); return r += o; }

MMatrix& MMatrix::operator+=(const MMatrix& o)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) matrix[i][j] += o.matrix[i][j];
    return *this;
}

MMatrix MMatrix::operator-(const MMatrix& o) const { MMatrix r(*this); return r -= o; }

MMatrix& MMatrix::operator-=(const MMatrix& o)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) matrix[i][j] -= o.matrix[i][j];
    return *this;
}

// Exact comparison, so results that differ by rounding are unequal; isEquivalent is the one with a
// tolerance.
bool MMatrix::operator==(const MMatrix& o) const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (matrix[i][j] != o.matrix[i][j]) return false;
    return true;
}

// A NaN in either matrix makes the negated <= succeed and the answer false.
bool MMatrix::isEquivalent(const MMatrix& o, double tolerance) const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!(std::fabs(matrix[i][j] - o.matrix[i][j]) <= tolerance)) return false;
    return true;
}

// Only an exact zero counts. Rounding can leave a tiny determinant for a matrix with dependent
// rows, so compare det4x4() with a tolerance where that matters.
bool MMatrix::isSingular() const { return det4x4() == 0.0; }

MMatrix MMatrix::inverse() const { return kx::inverse(*this); }

MMatrix MMatrix::transpose() const
{
    // Filled separately, because swapping in place through this loop would read elements already
    // overwritten.
    MMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.matrix[i][j] = matrix[j][i];
    return r;
}

MMatrix MMatrix::adjoint() const
{
    double adj[4][4];
    kx::adjugate(matrix, adj);
    return MMatrix(adj);
}

MMatrix MMatrix::homogenize() const
{
    MMatrix r(*this);
    const double w = matrix[3][3];
    // A w of 4 multiplies all sixteen elements by 0.25. With w = 0 there is nothing to divide by
    // and the copy stays unscaled.
    if (w != 0.0 && w != 1.0) r *= 1.0 / w;
    return r;
}

// Costs a full adjugate, whose matrix is thrown away.
double MMatrix::det4x4() const
{
    double adj[4][4];
    return kx::adjugate(matrix, adj);
}

double MMatrix::det3x3() const { return kx::det3(matrix); }

std::ostream& operator<<(std::ostream& os, const MMatrix& m)
{
    kx::print(os, m);
    return os;
}
