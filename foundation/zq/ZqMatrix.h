#pragma once

#include "foundation/zq/ZqVector.h"

#include <cassert>
#include <cmath>

namespace Zq {

// 4×4 matrix seen through element accessors, in Maya's row-vector convention: rows 0 to 2 are
// the images of the axes, row 3 the translation.
template <typename F>
class ZqBaseMatrix
{
public:
    virtual ~ZqBaseMatrix() = default;

    virtual const F& at(int row, int column) const = 0;
    virtual F& at(int row, int column) = 0;

    // (m(3,0), m(3,1), m(3,2), 0): the translation row.
    ZqVector<F> translation() const { return ZqVector<F>(at(3, 0), at(3, 1), at(3, 2), F(0)); }

protected:
    ZqBaseMatrix() = default;
    ZqBaseMatrix(const ZqBaseMatrix&) = default;
    ZqBaseMatrix& operator=(const ZqBaseMatrix&) = default;
};

// Owned row-major matrix, the identity when made.
template <typename F>
class ZqMatrix final : public ZqBaseMatrix<F>
{
public:
    ZqMatrix() = default;
    ZqMatrix(const ZqMatrix&) = default;
    ZqMatrix& operator=(const ZqMatrix&) = default;

    const F& at(int r, int c) const override
    {
        assert(r >= 0 && r < 4 && c >= 0 && c < 4);
        return m_m[r][c];
    }
    F& at(int r, int c) override
    {
        assert(r >= 0 && r < 4 && c >= 0 && c < 4);
        return m_m[r][c];
    }

    // Copies every element of any matrix through its accessors.
    ZqMatrix& assign(const ZqBaseMatrix<F>& other);

    // Inverts in place through the cofactors. A matrix whose determinant is below 1e-7 in
    // magnitude is left as it is: callers treat such a frame as its own inverse.
    ZqMatrix& invert();

    const F* data() const { return &m_m[0][0]; }

private:
    F cofactor(int a, int b) const;

    F m_m[4][4] = {{F(1), F(0), F(0), F(0)},
                   {F(0), F(1), F(0), F(0)},
                   {F(0), F(0), F(1), F(0)},
                   {F(0), F(0), F(0), F(1)}};
};

template <typename F>
ZqMatrix<F>& ZqMatrix<F>::assign(const ZqBaseMatrix<F>& other)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m_m[r][c] = other.at(r, c);
    return *this;
}

template <typename F>
F ZqMatrix<F>::cofactor(int a, int b) const
{
    // Rows and columns taken cyclically after (a, b), which keeps the minor's sign except for
    // the parity correction below.
    const int r0 = (a + 1) & 3, r1 = (a + 2) & 3, r2 = (a + 3) & 3;
    const int c0 = (b + 1) & 3, c1 = (b + 2) & 3, c2 = (b + 3) & 3;
    F det = F(0);
    if (m_m[r0][c0] != F(0))
        det += m_m[r0][c0] * (m_m[r1][c1] * m_m[r2][c2] - m_m[r1][c2] * m_m[r2][c1]);
    if (m_m[r0][c1] != F(0))
        det -= m_m[r0][c1] * (m_m[r1][c0] * m_m[r2][c2] - m_m[r1][c2] * m_m[r2][c0]);
    if (m_m[r0][c2] != F(0))
        det += m_m[r0][c2] * (m_m[r1][c0] * m_m[r2][c1] - m_m[r1][c1] * m_m[r2][c0]);
    if (((a + b) & 1) && det != F(0))
        det = -det;
    return det;
}

template <typename F>
ZqMatrix<F>& ZqMatrix<F>::invert()
{
    const ZqMatrix source(*this);
    F det = F(0);
    for (int c = 0; c < 4; ++c)
        if (source.m_m[0][c] != F(0))
            det += source.m_m[0][c] * source.cofactor(0, c);
    if (!(std::fabs(det) >= F(1e-7)))
        return *this;
    const F inv = F(1) / det;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m_m[r][c] = source.cofactor(c, r) * inv;
    return *this;
}

// C(j, k) = Σ A(j, i)·B(i, k): in the row-vector convention, A applied first, then B.
template <typename F>
ZqMatrix<F> multiply(const ZqBaseMatrix<F>& a, const ZqBaseMatrix<F>& b)
{
    ZqMatrix<F> left;
    left.assign(a);
    ZqMatrix<F> c;
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k)
            c.at(j, k) = left.at(j, 0) * b.at(0, k) + left.at(j, 1) * b.at(1, k) + left.at(j, 2) * b.at(2, k) +
                         left.at(j, 3) * b.at(3, k);
    return c;
}

// The same product for two owned matrices, without the virtual accessors.
template <typename F>
ZqMatrix<F> multiply(const ZqMatrix<F>& a, const ZqMatrix<F>& b)
{
    const F* l = a.data();
    const F* r = b.data();
    ZqMatrix<F> c;
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k)
            c.at(j, k) = l[j * 4 + 0] * r[0 * 4 + k] + l[j * 4 + 1] * r[1 * 4 + k] + l[j * 4 + 2] * r[2 * 4 + k] +
                         l[j * 4 + 3] * r[3 * 4 + k];
    return c;
}

extern template class ZqMatrix<float>;

}  // namespace Zq
