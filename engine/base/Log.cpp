#include "base/Log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace kaze {

namespace {

// Room for the longest message, its line end and the terminator.
constexpr size_t kLogBufferSize = 16384;

// Serialises the lines written to standard error and guards the registered sink, so a sink is
// never deleted while a log call on another thread is still inside it.
std::mutex g_logMutex;
LogSink* g_logSink = nullptr;

// -1 until the environment is read or verbosity is set (guarded by g_logMutex).
int g_verbose = -1;

bool verboseLocked()
{
    if (g_verbose < 0) {
        const char* value = std::getenv("KAZE_VERBOSE");
        g_verbose = value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0 ? 1 : 0;
    }
    return g_verbose == 1;
}

void writeLine(bool detail, const char* format, va_list args)
{
    char buffer[kLogBufferSize];
    const int written = vsnprintf(buffer, kLogBufferSize - 3, format, args);
    size_t length = written < 0 ? 0 : std::min(static_cast<size_t>(written), kLogBufferSize - 4);
    buffer[length++] = '\n';
    buffer[length] = '\0';

    std::lock_guard<std::mutex> lock(g_logMutex);
    if (!detail || verboseLocked()) {
        fputs("kaze: ", stderr);
        fwrite(buffer, 1, length, stderr);
        fflush(stderr);
    }
    if (g_logSink)
        g_logSink->logLine(buffer);
}

} // namespace

void log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    writeLine(false, format, args);
    va_end(args);
}

void logDetail(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    writeLine(true, format, args);
    va_end(args);
}

void setVerboseLog(bool verbose)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_verbose = verbose ? 1 : 0;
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
