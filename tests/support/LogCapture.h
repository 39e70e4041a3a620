#pragma once

#include "base/Log.h"

#include <mutex>
#include <string>

// Collects the engine's log lines while it lives.
class LogCapture : public kaze::LogSink
{
public:
    LogCapture() { kaze::setLogSink(this); }
    ~LogCapture() override { kaze::removeLogSink(this); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void logLine(const char* text) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _text += text;
    }
    bool contains(const std::string& part) const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _text.find(part) != std::string::npos;
    }

private:
    mutable std::mutex _mutex;
    std::string _text;
};
