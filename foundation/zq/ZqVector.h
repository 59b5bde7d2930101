#pragma once

#include <cassert>
#include <cmath>

namespace Zq {

template <typename F>
class ZqVector;

// Four-component vector seen through accessors, so that one routine reads an owned value, a
// Maya value or an engine value alike. Components are read and written only through these.
template <typename F>
class ZqBaseVector
{
public:
    virtual ~ZqBaseVector() = default;

    virtual const F& x() const = 0;
    virtual F& x() = 0;
    virtual const F& y() const = 0;
    virtual F& y() = 0;
    virtual const F& z() const = 0;
    virtual F& z() = 0;
    virtual const F& w() const = 0;
    virtual F& w() = 0;
    virtual const F& at(int i) const = 0;
    virtual F& at(int i) = 0;

    // x, y and z scaled or divided by s; w kept.
    ZqVector<F> scaled(F s) const;
    ZqVector<F> divided(F s) const;
    // x, y and z summed or subtracted; w of the left operand.
    ZqVector<F> plus(const ZqBaseVector& b) const;
    ZqVector<F> minus(const ZqBaseVector& b) const;
    // Euclidean length of x, y, z.
    F length() const;
    // this × other in x, y, z; w 0.
    ZqVector<F> cross(const ZqBaseVector& other) const;

protected:
    ZqBaseVector() = default;
    ZqBaseVector(const ZqBaseVector&) = default;
    ZqBaseVector& operator=(const ZqBaseVector&) = default;
};

// Same interface as the vector, a distinct type: a point of the homogeneous kind.
template <typename F>
class ZqBasePoint
{
public:
    virtual ~ZqBasePoint() = default;

    virtual const F& x() const = 0;
    virtual F& x() = 0;
    virtual const F& y() const = 0;
    virtual F& y() = 0;
    virtual const F& z() const = 0;
    virtual F& z() = 0;
    virtual const F& w() const = 0;
    virtual F& w() = 0;
    virtual const F& at(int i) const = 0;
    virtual F& at(int i) = 0;

protected:
    ZqBasePoint() = default;
    ZqBasePoint(const ZqBasePoint&) = default;
    ZqBasePoint& operator=(const ZqBasePoint&) = default;
};

// Owned vector, (0, 0, 0, 0) when made. at(i) is component i, unchecked.
template <typename F>
class ZqVector final : public ZqBaseVector<F>
{
public:
    ZqVector() = default;
    ZqVector(F x, F y, F z, F w = F(0)) : m_c{x, y, z, w} {}
    explicit ZqVector(const ZqBaseVector<F>& v) : m_c{v.x(), v.y(), v.z(), v.w()} {}
    ZqVector(const ZqVector&) = default;
    ZqVector& operator=(const ZqVector&) = default;

    const F& x() const override { return m_c[0]; }
    F& x() override { return m_c[0]; }
    const F& y() const override { return m_c[1]; }
    F& y() override { return m_c[1]; }
    const F& z() const override { return m_c[2]; }
    F& z() override { return m_c[2]; }
    const F& w() const override { return m_c[3]; }
    F& w() override { return m_c[3]; }
    const F& at(int i) const override
    {
        assert(i >= 0 && i < 4);
        return m_c[i];
    }
    F& at(int i) override
    {
        assert(i >= 0 && i < 4);
        return m_c[i];
    }

private:
    F m_c[4] = {F(0), F(0), F(0), F(0)};
};

// Owned point, (0, 0, 0, 1) when made. at(i) is component i, unchecked.
template <typename F>
class ZqPoint final : public ZqBasePoint<F>
{
public:
    ZqPoint() = default;
    ZqPoint(F x, F y, F z, F w = F(1)) : m_c{x, y, z, w} {}
    // Stores any point by value, through its accessors.
    ZqPoint(const ZqBasePoint<F>& p) : m_c{p.x(), p.y(), p.z(), p.w()} {}
    ZqPoint(const ZqPoint&) = default;
    ZqPoint& operator=(const ZqPoint&) = default;

    const F& x() const override { return m_c[0]; }
    F& x() override { return m_c[0]; }
    const F& y() const override { return m_c[1]; }
    F& y() override { return m_c[1]; }
    const F& z() const override { return m_c[2]; }
    F& z() override { return m_c[2]; }
    const F& w() const override { return m_c[3]; }
    F& w() override { return m_c[3]; }
    const F& at(int i) const override
    {
        assert(i >= 0 && i < 4);
        return m_c[i];
    }
    F& at(int i) override
    {
        assert(i >= 0 && i < 4);
        return m_c[i];
    }

private:
    F m_c[4] = {F(0), F(0), F(0), F(1)};
};

template <typename F>
ZqVector<F> ZqBaseVector<F>::scaled(F s) const
{
    return ZqVector<F>(x() * s, y() * s, z() * s, w());
}

template <typename F>
ZqVector<F> ZqBaseVector<F>::divided(F s) const
{
    return ZqVector<F>(x() / s, y() / s, z() / s, w());
}

template <typename F>
ZqVector<F> ZqBaseVector<F>::plus(const ZqBaseVector& b) const
{
    return ZqVector<F>(x() + b.x(), y() + b.y(), z() + b.z(), w());
}

template <typename F>
ZqVector<F> ZqBaseVector<F>::minus(const ZqBaseVector& b) const
{
    return ZqVector<F>(x() - b.x(), y() - b.y(), z() - b.z(), w());
}

template <typename F>
F ZqBaseVector<F>::length() const
{
    return std::sqrt(x() * x() + y() * y() + z() * z());
}

template <typename F>
ZqVector<F> ZqBaseVector<F>::cross(const ZqBaseVector& o) const
{
    return ZqVector<F>(y() * o.z() - z() * o.y(), z() * o.x() - x() * o.z(), x() * o.y() - y() * o.x(),
                       F(0));
}

// A point as a direction: the homogeneous divide when w is neither exactly 1 nor exactly 0
// (a NaN w counts as neither); the result has w 0.
template <typename F>
ZqVector<F> toVector(const ZqBasePoint<F>& p)
{
    ZqPoint<F> q(p.x(), p.y(), p.z(), p.w());
    if (!(q.w() == F(1)) && !(q.w() == F(0))) {
        q.x() /= q.w();
        q.y() /= q.w();
        q.z() /= q.w();
        q.w() = F(1);
    }
    return ZqVector<F>(q.x(), q.y(), q.z(), F(0));
}

}  // namespace Zq
