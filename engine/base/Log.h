#pragma once

namespace kaze {

// The engine's one diagnostic output: printf-style text written to standard output behind
// "kaze: " and handed to the registered sink (the debug console) when there is one. Safe from
// any thread.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Receives every logged line, line end included, after it is written out.
class LogSink
{
public:
    virtual ~LogSink() = default;
    virtual void logLine(const char* text) = 0;
};

// Makes `sink` the receiver of log's lines (null: none). Once this returns, no log call is still
// inside the previous sink, so its owner may delete it.
void setLogSink(LogSink* sink);
// Unregisters `sink` when it is the registered one, with the same promise.
void removeLogSink(LogSink* sink);
LogSink* getLogSink();

} // namespace kaze
