#include "base/Base64.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace kaze {

namespace {

// The value of a symbol of the alphabet, or -1.
int symbolValue(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

int base64DecodeInto(const unsigned char* in, unsigned int inLength, unsigned char* output,
                     unsigned int* outputLength)
{
    unsigned int written = 0;
    uint32_t accumulator = 0;
    int pending = 0;
    for (unsigned int i = 0; i < inLength; ++i) {
        const unsigned char c = in[i];
        if (c == '=')
            break;
        const int value = symbolValue(c);
        if (value < 0)
            continue;
        accumulator += static_cast<uint32_t>(value);
        if (++pending == 4) {
            output[written++] = static_cast<unsigned char>(accumulator >> 16);
            output[written++] = static_cast<unsigned char>(accumulator >> 8);
            output[written++] = static_cast<unsigned char>(accumulator);
            accumulator = 0;
            pending = 0;
        } else {
            accumulator <<= 6;
        }
    }
    // A partial group ends the data whether "=" pads it or the text simply stops: two symbols
    // carry one byte and three carry two, but a lone symbol cannot hold a whole byte.
    if (pending == 2) {
        output[written++] = static_cast<unsigned char>(accumulator >> 10);
    } else if (pending == 3) {
        output[written++] = static_cast<unsigned char>(accumulator >> 16);
        output[written++] = static_cast<unsigned char>(accumulator >> 8);
    }
    *outputLength = written;
    return pending == 1 ? 1 : 0;
}

int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out)
{
    if (out == nullptr)
        return 0;
    *out = nullptr;
    if (in == nullptr && inLength > 0)
        return 0;
    // Four symbols give three bytes; integer arithmetic, wide enough for any unsigned length.
    const size_t capacity = static_cast<size_t>(inLength) * 3 / 4 + 1;
    auto* buffer = static_cast<unsigned char*>(std::malloc(capacity));
    if (buffer == nullptr)
        return 0;
    unsigned int length = 0;
    if (base64DecodeInto(in, inLength, buffer, &length) != 0 || length > INT_MAX) {
        std::free(buffer);
        return 0;
    }
    *out = buffer;
    return static_cast<int>(length);
}

} // namespace kaze
