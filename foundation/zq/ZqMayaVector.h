#pragma once

#include "foundation/zq/ZqAdapter.h"
#include "foundation/zq/ZqMatrix.h"
#include "foundation/zq/ZqVector.h"

#include <maya/MFloatMatrix.h>
#include <maya/MFloatPoint.h>
#include <maya/MFloatVector.h>

namespace Zq {
namespace Maya {

// A Maya float vector by value with a w of its own (0 when made, unread by its users).
// at(i): 0, 1, 2 → x, y, z; any other index → w.
template <typename F, typename V>
class ZqMVector final : public ZqBaseVector<F>
{
public:
    ZqMVector() = default;
    explicit ZqMVector(const V& v, F w = F(0)) : m_v(v), m_w(w) {}

    const F& x() const override { return m_v.x; }
    F& x() override { return m_v.x; }
    const F& y() const override { return m_v.y; }
    F& y() override { return m_v.y; }
    const F& z() const override { return m_v.z; }
    F& z() override { return m_v.z; }
    const F& w() const override { return m_w; }
    F& w() override { return m_w; }
    const F& at(int i) const override { return i == 0 ? m_v.x : i == 1 ? m_v.y : i == 2 ? m_v.z : m_w; }
    F& at(int i) override { return i == 0 ? m_v.x : i == 1 ? m_v.y : i == 2 ? m_v.z : m_w; }

    const V& value() const { return m_v; }

private:
    V m_v;
    F m_w = F(0);
};

// A view of a borrowed Maya float vector with a w of its own (0 when made).
// at(i): 0, 1, 2 → x, y, z; 3 → w; any other index → x.
template <typename F, typename V>
class ZqMVectorAdapter final : public ZqBaseVector<F>, public Adapter<V>
{
public:
    explicit ZqMVectorAdapter(V* v) : Adapter<V>(v) {}

    const F& x() const override { return this->m_target->x; }
    F& x() override { return this->m_target->x; }
    const F& y() const override { return this->m_target->y; }
    F& y() override { return this->m_target->y; }
    const F& z() const override { return this->m_target->z; }
    F& z() override { return this->m_target->z; }
    const F& w() const override { return m_w; }
    F& w() override { return m_w; }
    const F& at(int i) const override { return i == 1 ? y() : i == 2 ? z() : i == 3 ? m_w : x(); }
    F& at(int i) override { return i == 1 ? y() : i == 2 ? z() : i == 3 ? m_w : x(); }

private:
    F m_w = F(0);
};

// A view of a borrowed Maya float point, all four components.
// at(i): 1, 2, 3 → y, z, w; any other index → x.
template <typename F, typename P>
class ZqMPointAdapter final : public ZqBasePoint<F>, public Adapter<P>
{
public:
    explicit ZqMPointAdapter(P* p = nullptr) : Adapter<P>(p) {}

    // Shows another point.
    void aim(P* p) { this->m_target = p; }

    const F& x() const override { return this->m_target->x; }
    F& x() override { return this->m_target->x; }
    const F& y() const override { return this->m_target->y; }
    F& y() override { return this->m_target->y; }
    const F& z() const override { return this->m_target->z; }
    F& z() override { return this->m_target->z; }
    const F& w() const override { return this->m_target->w; }
    F& w() override { return this->m_target->w; }
    const F& at(int i) const override { return i == 1 ? y() : i == 2 ? z() : i == 3 ? w() : x(); }
    F& at(int i) override { return i == 1 ? y() : i == 2 ? z() : i == 3 ? w() : x(); }
};

// A Maya float matrix by value; element (r, c) is the matrix's own.
template <typename F, typename M>
class ZqMMatrix final : public ZqBaseMatrix<F>
{
public:
    ZqMMatrix() = default;
    explicit ZqMMatrix(const M& m) : m_m(m) {}

    const F& at(int r, int c) const override { return m_m.matrix[r][c]; }
    F& at(int r, int c) override { return m_m.matrix[r][c]; }

    const M& value() const { return m_m; }

private:
    M m_m;
};

// A view of a borrowed Maya float matrix.
template <typename F, typename M>
class ZqMMatrixAdapter final : public ZqBaseMatrix<F>, public Adapter<M>
{
public:
    explicit ZqMMatrixAdapter(M* m) : Adapter<M>(m) {}

    const F& at(int r, int c) const override { return this->m_target->matrix[r][c]; }
    F& at(int r, int c) override { return this->m_target->matrix[r][c]; }
};

extern template class ZqMVector<float, MFloatVector>;
extern template class ZqMVectorAdapter<float, MFloatVector>;
extern template class ZqMPointAdapter<float, MFloatPoint>;
extern template class ZqMMatrix<float, MFloatMatrix>;
extern template class ZqMMatrixAdapter<float, MFloatMatrix>;

}  // namespace Maya
}  // namespace Zq
