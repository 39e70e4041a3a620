#pragma once

#include "base/Ref.h"
#include "base/RetainingContainer.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

namespace kaze {

// A sequence of reference-counted objects in insertion order. An object is retained once
// when it enters the vector and released once when it leaves it, when the vector is cleared
// and when the vector is destroyed; reading never touches the counts. Elements are never
// null.
template <class T>
class Vector : public detail::RetainingContainer<std::vector<T>>
{
    static_assert(std::is_pointer<T>::value
                      && std::is_convertible<T, const Ref*>::value,
                  "Vector holds pointers to Ref subclasses");

    using Base = detail::RetainingContainer<std::vector<T>>;
    using Base::_data;

public:
    using iterator = typename Base::iterator;
    using const_iterator = typename Base::const_iterator;
    using reverse_iterator = typename std::vector<T>::reverse_iterator;
    using const_reverse_iterator = typename std::vector<T>::const_reverse_iterator;

    Vector() = default;
    explicit Vector(ptrdiff_t capacity) { this->reserve(capacity); }

    using Base::begin;
    using Base::clear;
    using Base::end;
    using Base::size;
    reverse_iterator rbegin() { return _data.rbegin(); }
    const_reverse_iterator rbegin() const { return _data.rbegin(); }
    reverse_iterator rend() { return _data.rend(); }
    const_reverse_iterator rend() const { return _data.rend(); }

    ptrdiff_t capacity() const { return static_cast<ptrdiff_t>(_data.capacity()); }

    // Index of the first occurrence, or -1.
    ptrdiff_t getIndex(T object) const
    {
        auto it = std::find(_data.begin(), _data.end(), object);
        return it == _data.end() ? -1 : it - _data.begin();
    }
    iterator find(T object) { return std::find(_data.begin(), _data.end(), object); }
    const_iterator find(T object) const { return std::find(_data.begin(), _data.end(), object); }
    bool contains(T object) const { return find(object) != _data.end(); }

    T at(ptrdiff_t index) const
    {
        assert(index >= 0 && index < size());
        return _data[static_cast<size_t>(index)];
    }
    T front() const { return _data.front(); }
    T back() const { return _data.back(); }

    // Same objects in the same order.
    bool equals(const Vector& other) const { return _data == other._data; }

    void pushBack(T object)
    {
        assert(object != nullptr);
        _data.push_back(object);
        object->retain();
    }

    void pushBack(const Vector& other)
    {
        // Copy first: `other` may be this vector.
        std::vector<T> added(other._data);
        _data.insert(_data.end(), added.begin(), added.end());
        for (T object : added)
            object->retain();
    }

    void insert(ptrdiff_t index, T object)
    {
        assert(object != nullptr);
        assert(index >= 0 && index <= size());
        _data.insert(_data.begin() + index, object);
        object->retain();
    }

    void popBack()
    {
        assert(!_data.empty());
        T last = _data.back();
        _data.pop_back();
        last->release();
    }

    // Removes the first occurrence of the object, or every occurrence with removeAll.
    void eraseObject(T object, bool removeAll = false)
    {
        if (removeAll) {
            auto first = std::remove(_data.begin(), _data.end(), object);
            auto removed = _data.end() - first;
            _data.erase(first, _data.end());
            for (ptrdiff_t i = 0; i < removed; ++i)
                object->release();
        } else {
            auto it = std::find(_data.begin(), _data.end(), object);
            if (it != _data.end())
                erase(it);
        }
    }

    // Each erase takes the entries out first and releases them afterwards, so an object
    // destroyed by its release sees the vector already without it.
    iterator erase(iterator position)
    {
        assert(position >= _data.begin() && position < _data.end());
        T object = *position;
        auto next = _data.erase(position);
        object->release();
        return next;
    }

    iterator erase(iterator first, iterator last)
    {
        std::vector<T> removed(first, last);
        auto next = _data.erase(first, last);
        for (T object : removed)
            object->release();
        return next;
    }

    iterator erase(ptrdiff_t index)
    {
        assert(index >= 0 && index < size());
        return erase(_data.begin() + index);
    }

    // Stores the object at the index in place of the one there; the new object is retained
    // before the old one is released, so replacing an object with itself is safe.
    void replace(ptrdiff_t index, T object)
    {
        assert(object != nullptr);
        assert(index >= 0 && index < size());
        T& slot = _data[static_cast<size_t>(index)];
        object->retain();
        T old = slot;
        slot = object;
        old->release();
    }

    void swap(T object1, T object2)
    {
        ptrdiff_t index1 = getIndex(object1);
        ptrdiff_t index2 = getIndex(object2);
        assert(index1 >= 0 && index2 >= 0);
        std::swap(_data[static_cast<size_t>(index1)], _data[static_cast<size_t>(index2)]);
    }

    void swap(ptrdiff_t index1, ptrdiff_t index2)
    {
        assert(index1 >= 0 && index1 < size() && index2 >= 0 && index2 < size());
        std::swap(_data[static_cast<size_t>(index1)], _data[static_cast<size_t>(index2)]);
    }

    void reverse() { std::reverse(_data.begin(), _data.end()); }

    void shrinkToFit() { _data.shrink_to_fit(); }

};

} // namespace kaze
