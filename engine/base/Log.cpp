#include "base/Log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace kaze {

namespace {

// Room for the longest message, its line end and the terminator.
constexpr size_t kLogBufferSize = 16384;

// Serialises the lines written to standard output and guards the registered sink, so a sink is
// never deleted while a log call on another thread is still inside it.
std::mutex g_logMutex;
LogSink* g_logSink = nullptr;

} // namespace

void log(const char* format, ...)
{
    char buffer[kLogBufferSize];
    va_list args;
    va_start(args, format);
    const int written = vsnprintf(buffer, kLogBufferSize - 3, format, args);
    va_end(args);
    size_t length = written < 0 ? 0 : std::min(static_cast<size_t>(written), kLogBufferSize - 4);
    buffer[length++] = '\n';
    buffer[length] = '\0';

    std::lock_guard<std::mutex> lock(g_logMutex);
    fputs("kaze: ", stdout);
    fwrite(buffer, 1, length, stdout);
    fflush(stdout);
    if (g_logSink)
        g_logSink->logLine(buffer);
}

void setLogSink(LogSink* sink)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_logSink = sink;
}

void removeLogSink(LogSink* sink)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_logSink == sink)
        g_logSink = nullptr;
}

LogSink* getLogSink()
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    return g_logSink;
}

} // namespace kaze
