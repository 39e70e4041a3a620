/*
 * Raises glibc's mmap and heap-trim thresholds, so large buffers stay in the heap.
 */
#include "platform/Application.h"

#include <malloc.h>

namespace kaze {

void Application::tuneAllocatorForDrawing()
{
    // Allocations under 32 MiB come from the heap instead of separate mappings, so freed buffers
    // can be reused without new system calls.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    // The top of the heap goes back to the system only once more than 128 MiB of it is free.
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
}

} // namespace kaze
