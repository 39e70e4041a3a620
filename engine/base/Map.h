#pragma once

#include "base/Ref.h"
#include "base/RetainingContainer.h"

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
class Map : public detail::RetainingContainer<std::unordered_map<K, V>>
{
    static_assert(std::is_pointer<V>::value
                      && std::is_convertible<V, const Ref*>::value,
                  "Map holds pointers to Ref subclasses");

    using Base = detail::RetainingContainer<std::unordered_map<K, V>>;
    using Base::_data;

public:
    using iterator = typename Base::iterator;
    using const_iterator = typename Base::const_iterator;

    Map() = default;
    explicit Map(ptrdiff_t capacity) { this->reserve(capacity); }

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
};

} // namespace kaze
