#pragma once

#include "base/Ref.h"

#include <cstddef>
#include <utility>

namespace kaze {
namespace detail {

// What Vector and Map share: an object is retained once for every entry that holds it in the
// storage (a copy retains every object again) and released when the container is cleared or
// destroyed.
template <class Storage>
class RetainingContainer
{
public:
    using iterator = typename Storage::iterator;
    using const_iterator = typename Storage::const_iterator;

    iterator begin() { return _data.begin(); }
    const_iterator begin() const { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator end() const { return _data.end(); }
    const_iterator cbegin() const { return _data.cbegin(); }
    const_iterator cend() const { return _data.cend(); }

    void reserve(ptrdiff_t capacity)
    {
        if (capacity > 0)
            _data.reserve(static_cast<size_t>(capacity));
    }
    ptrdiff_t size() const { return static_cast<ptrdiff_t>(_data.size()); }
    bool empty() const { return _data.empty(); }

    // Releases every object in storage order, then empties the container.
    void clear()
    {
        for (auto& entry : _data)
            objectOf(entry)->release();
        _data.clear();
    }

protected:
    RetainingContainer() = default;

    RetainingContainer(const RetainingContainer& other)
        : _data(other._data)
    {
        retainAll();
    }

    RetainingContainer(RetainingContainer&& other) noexcept
        : _data(std::move(other._data))
    {
        other._data.clear();
    }

    ~RetainingContainer() { clear(); }

    // Assigning a container to itself changes nothing; otherwise the old objects are released
    // before the other's are retained.
    RetainingContainer& operator=(const RetainingContainer& other)
    {
        if (this != &other) {
            clear();
            _data = other._data;
            retainAll();
        }
        return *this;
    }

    RetainingContainer& operator=(RetainingContainer&& other) noexcept
    {
        if (this != &other) {
            clear();
            _data = std::move(other._data);
            other._data.clear();
        }
        return *this;
    }

    template <class T>
    static Ref* objectOf(T* object)
    {
        return object;
    }
    template <class K, class V>
    static Ref* objectOf(const std::pair<const K, V>& entry)
    {
        return entry.second;
    }

    Storage _data;

private:
    void retainAll()
    {
        for (auto& entry : _data)
            objectOf(entry)->retain();
    }
};

} // namespace detail
} // namespace kaze
