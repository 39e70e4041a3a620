#pragma once

#include <cstdint>

namespace kaze {

// A small growable array of plain pointer-sized values; no reference counting.
struct PlainArray
{
    int64_t count;
    int64_t capacity;
    uintptr_t* items;
};

// A new array with room for `capacity` values (7 when 0 is asked for).
PlainArray* plainArrayNew(int64_t capacity);
// Frees the values and the array; a null array is ignored.
void plainArrayFree(PlainArray* array);
// Stores the value at the index (0 ... count), moving the values from there up one place.
// The array grows before it would become full, so one free slot always remains.
void plainArrayInsertValueAtIndex(PlainArray* array, uintptr_t value, int64_t index);
// Removes the value at the index; the values after it move down one place.
void plainArrayRemoveValueAtIndex(PlainArray* array, int64_t index);

} // namespace kaze
