#pragma once

namespace Zq {

// Base of every view class: borrows one object it never owns. Destroying the view forgets the
// object and frees nothing.
template <typename T>
class Adapter
{
public:
    explicit Adapter(T* target = nullptr) : m_target(target) {}
    virtual ~Adapter() { m_target = nullptr; }

    T* target() const { return m_target; }

protected:
    T* m_target;
};

}  // namespace Zq
