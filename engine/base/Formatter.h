#pragma once

#include <string>

namespace kaze {

// Size of formatString's scratch buffer: longer results are cut to its size minus one.
constexpr size_t kFormatBufferSize = 102400;

// printf-style formatting into a string. A result longer than kFormatBufferSize - 1
// characters comes back cut to its first kFormatBufferSize - 1 characters; the empty string
// comes back when the scratch buffer cannot be allocated or the arguments cannot be
// formatted. Each call uses a buffer of its own, so threads may call it at once.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace kaze
