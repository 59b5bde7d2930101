#pragma once
// Operations shared by the double and float 4x4 matrices, written once over the element type.
#include <cmath>
#include <ostream>

namespace kx {

template <typename T>
T det3(const T m[4][4])
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Cofactor expansion by 2x2 sub-determinants; computed in double whatever T is.
// Writes the adjugate (transposed cofactors) to adj and returns the determinant.
template <typename T>
double adjugate(const T a[4][4], double adj[4][4])
{
    const double m00 = a[0][0], m01 = a[0][1], m02 = a[0][2], m03 = a[0][3];
    const double m10 = a[1][0], m11 = a[1][1], m12 = a[1][2], m13 = a[1][3];
    const double m20 = a[2][0], m21 = a[2][1], m22 = a[2][2], m23 = a[2][3];
    const double m30 = a[3][0], m31 = a[3][1], m32 = a[3][2], m33 = a[3][3];

    const double s0 = m00 * m11 - m10 * m01, s1 = m00 * m12 - m10 * m02, s2 = m00 * m13 - m10 * m03;
    const double s3 = m01 * m12 - m11 * m02, s4 = m01 * m13 - m11 * m03, s5 = m02 * m13 - m12 * m03;
    const double c5 = m22 * m33 - m32 * m23, c4 = m21 * m33 - m31 * m23, c3 = m21 * m32 - m31 * m22;
    const double c2 = m20 * m33 - m30 * m23, c1 = m20 * m32 - m30 * m22, c0 = m20 * m31 - m30 * m21;

    adj[0][0] = m11 * c5 - m12 * c4 + m13 * c3;
    adj[0][1] = -m01 * c5 + m02 * c4 - m03 * c3;
    adj[0][2] = m31 * s5 - m32 * s4 + m33 * s3;
    adj[0][3] = -m21 * s5 + m22 * s4 - m23 * s3;
    adj[1][0] = -m10 * c5 + m12 * c2 - m13 * c1;
    adj[1][1] = m00 * c5 - m02 * c2 + m03 * c1;
    adj[1][2] = -m30 * s5 + m32 * s2 - m33 * s1;
    adj[1][3] = m20 * s5 - m22 * s2 + m23 * s1;
    adj[2][0] = m10 * c4 - m11 * c2 + m13 * c0;
    adj[2][1] = -m00 * c4 + m01 * c2 - m03 * c0;
    adj[2][2] = m30 * s4 - m31 * s2 + m33 * s0;
    adj[2][3] = -m20 * s4 + m21 * s2 - m23 * s0;
    adj[3][0] = -m10 * c3 + m11 * c1 - m12 * c0;
    adj[3][1] = m00 * c3 - m01 * c1 + m02 * c0;
    adj[3][2] = -m30 * s3 + m31 * s1 - m32 * s0;
    adj[3][3] = m20 * s3 - m21 * s1 + m22 * s0;

    return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
}

template <typename M>
M inverse(const M& in)
{
    double adj[4][4];
    const double det = adjugate(in.matrix, adj);
    M out;  // identity
    if (det == 0.0 || !std::isfinite(det)) return out;
    const double invDet = 1.0 / det;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out.matrix[i][j] = static_cast<decltype(out.matrix[0][0] + 0)>(adj[i][j] * invDet);
    return out;
}

template <typename M>
void print(std::ostream& os, const M& m)
{
    os << "[";
    for (int i = 0; i < 4; ++i) {
        os << (i ? ", [" : "[");
        for (int j = 0; j < 4; ++j) os << (j ? ", " : "") << m.matrix[i][j];
        os << "]";
    }
    os << "]";
}

} // namespace kx
