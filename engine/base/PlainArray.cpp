/*
 * Manages PlainArray's buffer with calloc and realloc, keeps the values packed in slots 0 to
 * count-1, and shifts them with memmove. Nothing is retained or released.
 */
#include "base/PlainArray.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kaze {

namespace {
constexpr int64_t kPlainArrayDefaultCapacity = 7;
} // namespace

PlainArray* plainArrayNew(int64_t capacity)
{
    assert(capacity >= 0);
    if (capacity == 0)
        capacity = kPlainArrayDefaultCapacity;
    auto* items = static_cast<uintptr_t*>(std::calloc(static_cast<size_t>(capacity), sizeof(uintptr_t)));
    // Failing allocations throw rather than return null, so no caller gets a half-made array.
    if (!items)
        throw std::bad_alloc();
    return new PlainArray{0, capacity, items};
}

void plainArrayFree(PlainArray* array)
{
    if (!array)
        return;
    std::free(array->items);
    delete array;
}

void plainArrayInsertValueAtIndex(PlainArray* array, uintptr_t value, int64_t index)
{
    assert(index >= 0 && index <= array->count);
    // Growth happens when an insert would fill the last slot. With capacity 7 and count 6, the
    // buffer grows to 14 before the seventh value is stored.
    if (array->count + 1 >= array->capacity) {
        int64_t capacity = 2 * (array->count + 1);
        auto* items = static_cast<uintptr_t*>(
            std::realloc(array->items, static_cast<size_t>(capacity) * sizeof(uintptr_t)));
        if (!items)
            throw std::bad_alloc();
        array->items = items;
        array->capacity = capacity;
    }
    // Counts the values from the index to the end; memmove is used because source and target
    // overlap.
    int64_t after = array->count - index;
    if (after > 0)
        std::memmove(&array->items[index + 1], &array->items[index], static_cast<size_t>(after) * sizeof(uintptr_t));
    array->items[index] = value;
    ++array->count;
}

void plainArrayRemoveValueAtIndex(PlainArray* array, int64_t index)
{
    assert(index >= 0 && index < array->count);
    // The buffer never shrinks, and the vacated last slot keeps its old value.
    --array->count;
    int64_t after = array->count - index;
    if (after > 0)
        std::memmove(&array->items[index], &array->items[index + 1], static_cast<size_t>(after) * sizeof(uintptr_t));
}

} // namespace kaze
