#pragma once

#include "foundation/zq/ZqAdapter.h"
#include "foundation/zq/ZqVector.h"

#include <LinearMath/btVector3.h>

static_assert(sizeof(btScalar) == sizeof(float), "the Bullet back end expects single-precision Bullet");

namespace Zq {
namespace Bullet {

// Bullet's 3-vector with a w of its own. at(i): 0, 1, 2 → x, y, z; 3 → w; any other → x.
class ZqBulletVector final : public ZqBaseVector<float>
{
public:
    ZqBulletVector() : m_v(0, 0, 0) {}
    ZqBulletVector(float x, float y, float z, float w = 0.0f) : m_v(x, y, z), m_w(w) {}
    // Built from any vector through its accessors; w is dropped.
    explicit ZqBulletVector(const ZqBaseVector<float>& v) : m_v(v.x(), v.y(), v.z()) {}
    explicit ZqBulletVector(const btVector3& v) : m_v(v.x(), v.y(), v.z()) {}

    const float& x() const override { return m_v.m_floats[0]; }
    float& x() override { return m_v.m_floats[0]; }
    const float& y() const override { return m_v.m_floats[1]; }
    float& y() override { return m_v.m_floats[1]; }
    const float& z() const override { return m_v.m_floats[2]; }
    float& z() override { return m_v.m_floats[2]; }
    const float& w() const override { return m_w; }
    float& w() override { return m_w; }
    const float& at(int i) const override { return i == 3 ? m_w : m_v.m_floats[i >= 0 && i < 3 ? i : 0]; }
    float& at(int i) override { return i == 3 ? m_w : m_v.m_floats[i >= 0 && i < 3 ? i : 0]; }

    const btVector3& native() const { return m_v; }

private:
    btVector3 m_v;
    float m_w = 0.0f;
};

// A view of a borrowed Bullet vector, with a w of its own (0 when made).
class ZqBulletVectorAdapter final : public ZqBaseVector<float>, public Adapter<btVector3>
{
public:
    explicit ZqBulletVectorAdapter(btVector3* v) : Adapter<btVector3>(v) {}

    const float& x() const override { return m_target->m_floats[0]; }
    float& x() override { return m_target->m_floats[0]; }
    const float& y() const override { return m_target->m_floats[1]; }
    float& y() override { return m_target->m_floats[1]; }
    const float& z() const override { return m_target->m_floats[2]; }
    float& z() override { return m_target->m_floats[2]; }
    const float& w() const override { return m_w; }
    float& w() override { return m_w; }
    const float& at(int i) const override { return i == 3 ? m_w : m_target->m_floats[i >= 0 && i < 3 ? i : 0]; }
    float& at(int i) override { return i == 3 ? m_w : m_target->m_floats[i >= 0 && i < 3 ? i : 0]; }

private:
    float m_w = 0.0f;
};

// A vector crossing into Bullet: x, y, z read through the accessors, fourth float 0.
inline btVector3 toBullet(const ZqBaseVector<float>& v)
{
    return btVector3(v.x(), v.y(), v.z());
}

// A vector crossing out of Bullet, with w 0.
inline ZqVector<float> fromBullet(const btVector3& v)
{
    return ZqVector<float>(v.x(), v.y(), v.z(), 0.0f);
}

}  // namespace Bullet
}  // namespace Zq
