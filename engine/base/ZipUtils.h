#pragma once

#include <sys/types.h>

namespace kaze {

// Turns compressed buffers into plain ones: zlib and gzip streams, and the engine's container
// ("KZZ!" header, then a zlib stream). Output comes from the C allocator; the caller frees it
// with free.
class ZipUtils
{
public:
    // No result grows beyond this many bytes: damaged or hostile data (a small stream that
    // expands without end) fails instead of exhausting memory.
    static constexpr ssize_t MAX_INFLATED_LENGTH = 128 * 1024 * 1024;

    // Inflates a zlib or gzip stream (detected from its header) into a first buffer of
    // 256 KiB that doubles as needed. Returns the output length, or 0 with *out null.
    static ssize_t inflateMemory(const unsigned char* in, ssize_t inLength, unsigned char** out);
    // As inflateMemory with a first buffer of outLengthHint bytes (callers that know the size
    // pass it and save the regrowth); a hint below 1 means no hint.
    static ssize_t inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                         ssize_t outLengthHint);
    // The worker of the two above: returns zlib's status (Z_OK on success). A stream whose
    // input ends before its end is Z_BUF_ERROR; output beyond MAX_INFLATED_LENGTH is
    // Z_MEM_ERROR. *out receives the buffer whenever one was allocated, on failure too.
    static int inflateMemoryToBuffer(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                     ssize_t* outLength, ssize_t bufferSize);

    static bool isGZipBuffer(const unsigned char* buffer, ssize_t len);
    static bool isKZZBuffer(const unsigned char* buffer, ssize_t len);
    // Unpacks the container. Returns the number of bytes the body inflated to, or -1: *out is
    // left untouched when the header is refused and set to null when the body fails.
    static int inflateKZZBuffer(const unsigned char* buffer, ssize_t len, unsigned char** out);
};

} // namespace kaze
