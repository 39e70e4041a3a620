#include "base/ZipUtils.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace kaze {

namespace {

constexpr ssize_t DEFAULT_BUFFER_SIZE = 256 * 1024;
// 15 window bits, plus 32: accept a zlib or a gzip header, whichever is present.
constexpr int WINDOW_BITS_ANY_HEADER = 15 + 32;
constexpr ssize_t KZZ_HEADER_SIZE = 16;

uint32_t readBigEndian(const unsigned char* bytes, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

} // namespace

int ZipUtils::inflateMemoryToBuffer(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                    ssize_t* outLength, ssize_t bufferSize)
{
    if (out == nullptr || outLength == nullptr)
        return Z_STREAM_ERROR;
    *out = nullptr;
    *outLength = 0;
    // zlib counts its input in 32 bits.
    if (inLength < 0 || (in == nullptr && inLength > 0) || static_cast<uint64_t>(inLength) > UINT_MAX)
        return Z_STREAM_ERROR;

    if (bufferSize < 1)
        bufferSize = DEFAULT_BUFFER_SIZE;
    bufferSize = std::min(bufferSize, MAX_INFLATED_LENGTH);
    *out = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bufferSize)));
    if (*out == nullptr)
        return Z_MEM_ERROR;

    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(inLength);
    stream.next_out = *out;
    stream.avail_out = static_cast<uInt>(bufferSize);
    int status = inflateInit2(&stream, WINDOW_BITS_ANY_HEADER);
    if (status != Z_OK)
        return status;

    for (;;) {
        status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END) {
            *outLength = bufferSize - static_cast<ssize_t>(stream.avail_out);
            return inflateEnd(&stream);
        }
        if (status == Z_NEED_DICT) {
            inflateEnd(&stream);
            return Z_DATA_ERROR;
        }
        if (status != Z_OK && status != Z_BUF_ERROR) {
            inflateEnd(&stream);
            return status;
        }
        // inflate stops when its input is used up or its output room is full. Room left over
        // means the input ended before the stream did: a larger buffer would not help.
        if (stream.avail_out > 0) {
            inflateEnd(&stream);
            return Z_BUF_ERROR;
        }
        if (bufferSize >= MAX_INFLATED_LENGTH) {
            inflateEnd(&stream);
            return Z_MEM_ERROR;
        }
        const ssize_t grown = std::min(bufferSize * 2, MAX_INFLATED_LENGTH);
        auto* larger = static_cast<unsigned char*>(std::realloc(*out, static_cast<size_t>(grown)));
        if (larger == nullptr) {
            inflateEnd(&stream);
            return Z_MEM_ERROR;
        }
        *out = larger;
        stream.next_out = larger + bufferSize;
        stream.avail_out = static_cast<uInt>(grown - bufferSize);
        bufferSize = grown;
    }
}

ssize_t ZipUtils::inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                        ssize_t outLengthHint)
{
    if (out == nullptr)
        return 0;
    ssize_t outLength = 0;
    const int status = inflateMemoryToBuffer(in, inLength, out, &outLength, outLengthHint);
    if (status != Z_OK || *out == nullptr) {
        std::free(*out);
        *out = nullptr;
        return 0;
    }
    return outLength;
}

ssize_t ZipUtils::inflateMemory(const unsigned char* in, ssize_t inLength, unsigned char** out)
{
    return inflateMemoryWithHint(in, inLength, out, DEFAULT_BUFFER_SIZE);
}

bool ZipUtils::isGZipBuffer(const unsigned char* buffer, ssize_t len)
{
    return buffer != nullptr && len >= 2 && buffer[0] == 0x1F && buffer[1] == 0x8B;
}

bool ZipUtils::isKZZBuffer(const unsigned char* buffer, ssize_t len)
{
    return buffer != nullptr && len >= KZZ_HEADER_SIZE && std::memcmp(buffer, "KZZ!", 4) == 0;
}

// Header, big-endian: "KZZ!", compression type (2 bytes, 0 = zlib), version (2 bytes, at
// most 2), 4 reserved bytes, uncompressed length (4 bytes); the zlib body follows.
int ZipUtils::inflateKZZBuffer(const unsigned char* buffer, ssize_t len, unsigned char** out)
{
    if (out == nullptr || !isKZZBuffer(buffer, len))
        return -1;
    const uint32_t compressionType = readBigEndian(buffer + 4, 2);
    const uint32_t version = readBigEndian(buffer + 6, 2);
    if (version > 2 || compressionType != 0)
        return -1;

    const uint32_t length = readBigEndian(buffer + 12, 4);
    *out = nullptr;
    if (static_cast<ssize_t>(length) > MAX_INFLATED_LENGTH)
        return -1;
    // One byte at least, so an empty result still has a buffer of its own.
    auto* result = static_cast<unsigned char*>(std::malloc(std::max<size_t>(length, 1)));
    if (result == nullptr)
        return -1;

    uLongf produced = length;
    const int status = uncompress(result, &produced, buffer + KZZ_HEADER_SIZE,
                                  static_cast<uLong>(len - KZZ_HEADER_SIZE));
    if (status != Z_OK) {
        std::free(result);
        return -1;
    }
    // The body may hold less than the header announced: only what it held is valid.
    *out = result;
    return static_cast<int>(produced);
}

} // namespace kaze
