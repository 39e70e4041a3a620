#pragma once

#include "base/Ref.h"

#include <cassert>
#include <cstddef>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kaze {

// A hash map from keys (strings or integers) to reference-counted objects. A stored object
// is retained once when it enters the map and released once when its entry is erased or
// replaced, when the map is cleared and when the map is destroyed. Lookups return the
// stored pointer without retaining it. Iteration order is the table's and means nothing.
template <class K, class V>
class Map
{
    static_assert(std::is_pointer<V>::value
                      && std::is_convertible<V, const Ref*>::value,
                  "Map holds pointers to Ref subclasses");

    using Table = std::unordered_map<K, V>;

public:
    using iterator = typename Table::iterator;
    using const_iterator = typename Table::const_iterator;

    Map() = default;

    explicit Map(ptrdiff_t capacity) { reserve(capacity); }

    Map(const Map& other)
        : _data(other._data)
    {
        retainAll();
    }

    Map(Map&& other) noexcept
        : _data(std::move(other._data))
    {
        other._data.clear();
    }

    ~Map() { clear(); }

    Map& operator=(const Map& other)
    {
        if (this != &other) {
            clear();
            _data = other._data;
            retainAll();
        }
        return *this;
    }

    Map& operator=(Map&& other) noexcept
    {
        if (this != &other) {
            clear();
            _data = std::move(other._data);
            other._data.clear();
        }
        return *this;
    }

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

    std::vector<K> keys() const
    {
        std::vector<K> result;
        result.reserve(_data.size());
        for (const auto& entry : _data)
            result.push_back(entry.first);
        return result;
    }

    // The keys under which this object is stored.
    std::vector<K> keys(V object) const
    {
        std::vector<K> result;
        for (const auto& entry : _data) {
            if (entry.second == object)
                result.push_back(entry.first);
        }
        return result;
    }

    // The object stored under the key, or null.
    V at(const K& key) const
    {
        auto it = _data.find(key);
        return it == _data.end() ? nullptr : it->second;
    }

    iterator find(const K& key) { return _data.find(key); }
    const_iterator find(const K& key) const { return _data.find(key); }

    // Stores the object under the key. The object is retained before the one the key held
    // is released: inserting the object a key already holds, when the map holds its only
    // reference, keeps it alive.
    void insert(const K& key, V object)
    {
        assert(object != nullptr);
        object->retain();
        auto it = _data.find(key);
        if (it == _data.end()) {
            _data.emplace(key, object);
            return;
        }
        V old = it->second;
        it->second = object;
        old->release();
    }

    // Number of entries removed (0 or 1).
    size_t erase(const K& key)
    {
        auto it = _data.find(key);
        if (it == _data.end())
            return 0;
        erase(it);
        return 1;
    }

    // The entry leaves the table before its object is released, so an object destroyed by
    // that release finds the map already without it.
    iterator erase(const_iterator position)
    {
        V object = position->second;
        auto next = _data.erase(position);
        object->release();
        return next;
    }

    void erase(const std::vector<K>& keys)
    {
        for (const K& key : keys)
            erase(key);
    }

    // Releases every stored object in table order, then empties the table.
    void clear()
    {
        for (auto& entry : _data)
            entry.second->release();
        _data.clear();
    }

private:
    void retainAll()
    {
        for (auto& entry : _data)
            entry.second->retain();
    }

    Table _data;
};

} // namespace kaze
