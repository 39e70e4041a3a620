#pragma once

// glibc's heap figures, for tests that check that work repeated frame after frame leaves the
// heap as it was.

#include <malloc.h>

// Defined where a sanitizer's allocator stands in for glibc's, so that glibc's figures say
// nothing (GCC says so with __SANITIZE_*__, clang through __has_feature).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KAZE_TEST_SANITIZER_ALLOCATOR
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KAZE_TEST_SANITIZER_ALLOCATOR
#endif
#endif

namespace heapfigures {

// Bytes of the heap in use: allocated blocks, those mapped apart included.
inline double inUse()
{
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<double>(heap.uordblks + heap.hblkhd);
}

// Bytes the heap holds from the system, in use or free: what fragmentation makes grow.
inline double held()
{
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<double>(heap.arena + heap.hblkhd);
}

} // namespace heapfigures
