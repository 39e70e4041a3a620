/*
 * Keeps RefArray's slots beyond count zeroed, using calloc at creation and memset after each
 * realloc. Append retains the object and removal releases it, and the capacity doubles when the
 * buffer is full. Removal shifts the later items down with memmove and clears the slot it vacates.
 */
#include "base/RefArray.h"

#include "base/Ref.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kaze {

namespace {

constexpr int64_t kRefArrayDefaultCapacity = 7;

Ref** allocateItems(int64_t capacity)
{
    auto* items = static_cast<Ref**>(std::calloc(static_cast<size_t>(capacity), sizeof(Ref*)));
    if (!items)
        throw std::bad_alloc();
    return items;
}

// The memset reads the old capacity, so it must run before array->capacity is updated. Growing
// from 7 to 14 zeroes slots 7 through 13.
void resize(RefArray* array, int64_t capacity)
{
    auto* items = static_cast<Ref**>(
        std::realloc(array->items, static_cast<size_t>(capacity) * sizeof(Ref*)));
    if (!items)
        throw std::bad_alloc();
    // New slots start zeroed, as on first allocation.
    std::memset(items + array->capacity, 0, static_cast<size_t>(capacity - array->capacity) * sizeof(Ref*));
    array->items = items;
    array->capacity = capacity;
}

} // namespace

RefArray* refArrayNew(int64_t capacity)
{
    assert(capacity >= 0);
    if (capacity == 0)
        capacity = kRefArrayDefaultCapacity;
    auto* array = new RefArray{0, capacity, nullptr};
    array->items = allocateItems(capacity);
    return array;
}

void refArrayFree(RefArray*& array)
{
    if (!array)
        return;
    // Items are released while the buffer still exists, before it is freed.
    refArrayRemoveAllObjects(array);
    std::free(array->items);
    delete array;
    // The caller's pointer is nulled through the reference, so it cannot be freed twice.
    array = nullptr;
}

void refArrayRemoveAllObjects(RefArray* array)
{
    while (array->count > 0) {
        // The count drops before the release, so a destructor that looks at the array no longer
        // finds the object.
        Ref* object = array->items[--array->count];
        if (object)
            object->release();
    }
}

void refArrayDoubleCapacity(RefArray* array)
{
    resize(array, array->capacity * 2);
}

void refArrayEnsureExtraCapacity(RefArray* array, int64_t extra)
{
    int64_t capacity = array->capacity;
    // With capacity 7, count 5 and extra 10, the capacity goes to 14 and then to 28.
    while (capacity < array->count + extra)
        capacity *= 2;
    if (capacity != array->capacity)
        resize(array, capacity);
}

int64_t refArrayGetIndexOfObject(RefArray* array, Ref* object)
{
    for (int64_t i = 0; i < array->count; ++i) {
        // Compares pointers, not object contents, and stops at the first match.
        if (array->items[i] == object)
            return i;
    }
    return -1;
}

bool refArrayContainsObject(RefArray* array, Ref* object)
{
    return refArrayGetIndexOfObject(array, object) != -1;
}

void refArrayAppendObject(RefArray* array, Ref* object)
{
    assert(object != nullptr);
    if (array->count == array->capacity)
        refArrayDoubleCapacity(array);
    // The object is retained before it is stored, so the array owns one reference to it.
    object->retain();
    array->items[array->count++] = object;
}

void refArrayRemoveObjectAtIndex(RefArray* array, int64_t index, bool releaseObj)
{
    assert(index >= 0 && index < array->count);
    Ref* object = array->items[index];
    --array->count;
    int64_t after = array->count - index;
    if (after > 0)
        std::memmove(&array->items[index], &array->items[index + 1], static_cast<size_t>(after) * sizeof(Ref*));
    // Clearing the vacated slot keeps every slot beyond count null.
    array->items[array->count] = nullptr;
    // Released once out of the array, so a destructor that looks at the array never meets
    // the object it is destroying.
    if (releaseObj && object)
        object->release();
}

} // namespace kaze
