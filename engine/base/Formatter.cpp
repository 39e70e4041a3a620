#include "base/Formatter.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace kaze {

namespace {

// Texts up to this size, terminator included, are formatted on the stack; the labels' texts
// all fit.
constexpr size_t kStackTextSize = 512;

} // namespace

std::string formatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    char stackText[kStackTextSize];
    const int length = vsnprintf(stackText, sizeof stackText, format, args);
    va_end(args);

    // Texts end at their first zero, as C strings do.
    std::string result;
    if (length < 0) {
        // Arguments that cannot be formatted: the empty string.
    } else if (static_cast<size_t>(length) < sizeof stackText) {
        result.assign(stackText);
    } else {
        // Longer: formatted again, straight into the result, and cut at the limit.
        result.resize(std::min(static_cast<size_t>(length), kFormatBufferSize - 1));
        vsnprintf(result.data(), result.size() + 1, format, again);
        result.resize(std::strlen(result.c_str()));
    }
    va_end(again);
    return result;
}

} // namespace kaze
