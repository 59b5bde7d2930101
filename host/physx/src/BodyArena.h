#pragma once

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace kxphysx {

// Rigid bodies side by side in blocks, as Bullet's per-body loops like to find them; a freed
// place is used again.
class BodyArena
{
public:
    BodyArena() = default;
    BodyArena(const BodyArena&) = delete;
    BodyArena& operator=(const BodyArena&) = delete;

    btRigidBody* make(const btRigidBody::btRigidBodyConstructionInfo& info)
    {
        if (m_free.empty()) {
            m_blocks.emplace_back(new Slot[kBlock]);
            for (int i = kBlock; i-- > 0;)
                m_free.push_back(&m_blocks.back()[i]);
        }
        Slot* slot = m_free.back();
        m_free.pop_back();
        return new (slot->bytes) btRigidBody(info);
    }

    void destroy(btRigidBody* body)
    {
        body->~btRigidBody();
        m_free.push_back(reinterpret_cast<Slot*>(body));
    }

private:
    static constexpr int kBlock = 256;
    struct alignas(16) Slot
    {
        unsigned char bytes[sizeof(btRigidBody)];
    };

    std::vector<std::unique_ptr<Slot[]>> m_blocks;
    std::vector<Slot*> m_free;
};

}  // namespace kxphysx
