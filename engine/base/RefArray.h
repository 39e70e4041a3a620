#pragma once

#include <cstdint>

namespace kaze {

class Ref;

// A small growable array of retained objects, for the hot per-frame lists (timers, running
// actions) where a hand-managed array with explicit growth is wanted. Items are never null.
struct RefArray
{
    int64_t count;
    int64_t capacity;
    Ref** items;
};

// A new array with room for `capacity` items (7 when 0 is asked for), zero-filled.
RefArray* refArrayNew(int64_t capacity);
// Releases every item, frees the array and nulls the caller's pointer; a null array is ignored.
void refArrayFree(RefArray*& array);
// Releases the items from the last to the first; count becomes 0.
void refArrayRemoveAllObjects(RefArray* array);
void refArrayDoubleCapacity(RefArray* array);
// Doubles the capacity until count + extra items fit.
void refArrayEnsureExtraCapacity(RefArray* array, int64_t extra);
// Index of the first item equal to the pointer, or -1.
int64_t refArrayGetIndexOfObject(RefArray* array, Ref* object);
bool refArrayContainsObject(RefArray* array, Ref* object);
// Retains the object and stores it at the end. Callers make room first with
// refArrayEnsureExtraCapacity or refArrayDoubleCapacity; a full array is doubled here rather
// than written past its end.
void refArrayAppendObject(RefArray* array, Ref* object);
// Removes the item at the index, releasing it when asked (a null item is tolerated); the
// items after it move down one place.
void refArrayRemoveObjectAtIndex(RefArray* array, int64_t index, bool releaseObj = true);

} // namespace kaze
