#pragma once

#include "foundation/zq/ZqAdapter.h"

#include <cassert>
#include <cstdint>
#include <utility>
#include <vector>

namespace Zq {

// The array interface of the engine-side code: the same routine fills a list the plug-in owns
// or a view over a list Maya owns. Indices and counts are unsigned; `at` is unchecked, callers
// pass indices below `length`.
template <typename T>
class Array
{
public:
    using Index = std::uint64_t;

    virtual ~Array() = default;

    virtual bool isEmpty() const = 0;
    virtual Index length() const = 0;
    virtual void setLength(Index n) = 0;
    virtual void prepend(const T& value) = 0;
    virtual void append(const T& value) = 0;
    virtual void append(T&& value) = 0;
    virtual void insert(Index i, const T& value) = 0;
    virtual void removeFirst() = 0;
    virtual void removeLast() = 0;
    virtual void remove(Index i) = 0;
    virtual void clear() = 0;
    virtual const T& at(Index i) const = 0;
    virtual T& at(Index i) = 0;
    // Replaces the content with a copy of every element of `other`, in order.
    virtual Array& assign(const Array& other) = 0;
};

// The owning array over a growable vector. `T` is the stored type, `I` the type the interface
// passes; where they differ (points stored by value, passed as the abstract point) the incoming
// value is turned into a `T` by `T`'s converting constructor.
template <typename T, typename I = T>
class ZqArray : public Array<I>
{
public:
    using Index = typename Array<I>::Index;

    ZqArray() = default;
    ZqArray(const ZqArray&) = default;
    ZqArray(ZqArray&&) noexcept = default;
    ZqArray& operator=(const ZqArray&) = default;
    ZqArray& operator=(ZqArray&&) noexcept = default;
    ~ZqArray() override = default;

    bool isEmpty() const override { return m_items.empty(); }
    Index length() const override { return m_items.size(); }

    // New elements are default-constructed: 0 for numbers, null for pointers, (0, 0, 0, 1) for points.
    void setLength(Index n) override { m_items.resize(n); }

    void prepend(const I& value) override { m_items.insert(m_items.begin(), T(value)); }
    void append(const I& value) override { m_items.push_back(T(value)); }
    void append(I&& value) override { m_items.push_back(T(std::move(value))); }

    // An index past the end is refused; the length itself appends.
    void insert(Index i, const I& value) override
    {
        if (i <= m_items.size())
            m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(i), T(value));
    }

    void removeFirst() override { remove(0); }
    void removeLast() override
    {
        if (!m_items.empty())
            m_items.pop_back();
    }
    void remove(Index i) override
    {
        if (i < m_items.size())
            m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
    }
    void clear() override { m_items.clear(); }

    const I& at(Index i) const override
    {
        assert(i < m_items.size());
        return m_items[i];
    }
    I& at(Index i) override
    {
        assert(i < m_items.size());
        return m_items[i];
    }

    ZqArray& assign(const Array<I>& other) override
    {
        if (&other == this)
            return *this;
        if (!isEmpty())
            clear();
        for (Index k = 0; k < other.length(); ++k)
            append(other.at(k));
        return *this;
    }

    // Direct access for code that knows the concrete type.
    T* data() { return m_items.data(); }
    const T* data() const { return m_items.data(); }
    void reserve(Index n) { m_items.reserve(n); }

private:
    std::vector<T> m_items;
};

extern template class ZqArray<int, int>;
extern template class ZqArray<unsigned int, unsigned int>;

}  // namespace Zq
