#include "base/Formatter.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>

namespace kaze {

std::string formatString(const char* format, ...)
{
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kFormatBufferSize]);
    if (!buffer)
        return std::string();

    va_list args;
    va_start(args, format);
    const int written = vsnprintf(buffer.get(), kFormatBufferSize, format, args);
    va_end(args);
    // On a formatting error the buffer's contents are unspecified.
    if (written < 0)
        return std::string();
    return std::string(buffer.get());
}

} // namespace kaze
