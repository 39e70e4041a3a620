#pragma once

namespace kaze {

// The engine's one diagnostic output: printf-style text written to standard error behind
// "kaze: " and handed to the registered sink (the debug console) when there is one. Safe from
// any thread.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A detail for whoever looks into a run rather than for its user (the search paths chosen, the
// time since the last save): handed to the sink like log's lines, but written to standard error
// only while verbose logging is on.
void logDetail(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Turns verbose logging on or off. Until this is called, it is on when the environment
// variable KAZE_VERBOSE is set to anything but "" or "0" as the first detail is logged.
void setVerboseLog(bool verbose);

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
