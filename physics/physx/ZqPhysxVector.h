#pragma once

#include "foundation/zq/ZqAdapter.h"
#include "foundation/zq/ZqVector.h"

#include <NxFoundation.h>

namespace Zq {
namespace Physx {

// The engine's 3-vector with a w of its own. at(i): 0, 1, 2 → x, y, z; 3 → w; any other → x.
class ZqPhysxVector final : public ZqBaseVector<float>
{
public:
    ZqPhysxVector() = default;
    ZqPhysxVector(float x, float y, float z, float w = 0.0f) : m_v(x, y, z), m_w(w) {}
    // Built from any vector through its accessors; w is dropped.
    explicit ZqPhysxVector(const ZqBaseVector<float>& v) : m_v(v.x(), v.y(), v.z()) {}
    explicit ZqPhysxVector(const NxVec3& v) : m_v(v) {}

    const float& x() const override { return m_v.x; }
    float& x() override { return m_v.x; }
    const float& y() const override { return m_v.y; }
    float& y() override { return m_v.y; }
    const float& z() const override { return m_v.z; }
    float& z() override { return m_v.z; }
    const float& w() const override { return m_w; }
    float& w() override { return m_w; }
    const float& at(int i) const override { return i == 3 ? m_w : component(i); }
    float& at(int i) override { return i == 3 ? m_w : const_cast<float&>(component(i)); }

    const NxVec3& native() const { return m_v; }

private:
    const float& component(int i) const { return i == 1 ? m_v.y : i == 2 ? m_v.z : m_v.x; }

    NxVec3 m_v;
    float m_w = 0.0f;
};

// A view of a borrowed engine vector, with a w of its own (0 when made).
class ZqPhysxVectorAdapter final : public ZqBaseVector<float>, public Adapter<NxVec3>
{
public:
    explicit ZqPhysxVectorAdapter(NxVec3* v) : Adapter<NxVec3>(v) {}

    const float& x() const override { return m_target->x; }
    float& x() override { return m_target->x; }
    const float& y() const override { return m_target->y; }
    float& y() override { return m_target->y; }
    const float& z() const override { return m_target->z; }
    float& z() override { return m_target->z; }
    const float& w() const override { return m_w; }
    float& w() override { return m_w; }
    const float& at(int i) const override { return i == 3 ? m_w : i == 1 ? m_target->y : i == 2 ? m_target->z : m_target->x; }
    float& at(int i) override { return i == 3 ? m_w : i == 1 ? m_target->y : i == 2 ? m_target->z : m_target->x; }

private:
    float m_w = 0.0f;
};

// A vector crossing into the engine: x, y, z read through the accessors, w dropped.
inline NxVec3 toPhysx(const ZqBaseVector<float>& v)
{
    return NxVec3(v.x(), v.y(), v.z());
}

// A vector crossing out of the engine, with w 0.
inline ZqVector<float> fromPhysx(NxVec3 v)
{
    const ZqPhysxVectorAdapter view(&v);
    return ZqVector<float>(view.x(), view.y(), view.z(), view.w());
}

}  // namespace Physx
}  // namespace Zq
