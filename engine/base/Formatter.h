#pragma once

#include <string>

namespace kaze {

// formatString's limit, a terminator included: longer results are cut to its size minus one.
constexpr size_t kFormatBufferSize = 102400;

// printf-style formatting into a string. A result longer than kFormatBufferSize - 1
// characters comes back cut to its first kFormatBufferSize - 1 characters; a result holding a
// zero character ends before it; the empty string comes back when the arguments cannot be
// formatted. Short results cost no allocation but the string's own. Nothing is shared between
// calls, so threads may call it at once.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace kaze
