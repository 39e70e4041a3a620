// base64Decode: the result agrees with the worker it wraps and holds no more than three bytes
// for every four symbols before the end mark.
#include "FuzzSupport.h"

#include "base/Base64.h"

#include <cctype>
#include <cstdint>
#include <vector>

using namespace kaze;
using namespace kaze::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto length = static_cast<unsigned int>(size);
    unsigned char* out = nullptr;
    const int decoded = base64Decode(data, length, &out);
    MallocBytes owned(out);

    std::vector<unsigned char> buffer(size * 3 / 4 + 1);
    unsigned int written = 0;
    const int errors = base64DecodeInto(data, length, buffer.data(), &written);
    size_t symbols = 0;
    for (size_t i = 0; i < size && data[i] != '='; ++i)
        symbols += std::isalnum(data[i]) || data[i] == '+' || data[i] == '/';
    FUZZ_CHECK(written <= symbols * 3 / 4);
    if (errors != 0) {
        FUZZ_CHECK(decoded == 0 && out == nullptr);
        return 0;
    }
    FUZZ_CHECK(out != nullptr);
    FUZZ_CHECK(sameBytes(out, static_cast<size_t>(decoded), buffer.data(), written));
    // Touch every byte: the sanitizer checks the buffer is as long as promised.
    volatile unsigned sum = 0;
    for (int i = 0; i < decoded; ++i)
        sum = sum + out[i];
    return 0;
}
