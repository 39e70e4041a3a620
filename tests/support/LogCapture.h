/*
 * Installs itself as the engine's log sink for as long as it lives and appends each received text
 * to one string. Tests query that string by substring, by the number of matching lines, or whole.
 * A mutex guards every access.
 */
#pragma once

#include "base/Log.h"

#include <mutex>
#include <string>
#include <string_view>

// Collects the engine's log lines while it lives.
class LogCapture : public kaze::LogSink
{
public:
    LogCapture() { kaze::setLogSink(this); }
    ~LogCapture() override { kaze::removeLogSink(this); }
    // Copying is deleted because registration and removal go by this object's address.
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
    // The lines holding `part`.
    size_t count(const std::string& part) const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        size_t lines = 0;
        // Splits on '\n' and counts each line holding `part` at most once, so "a\nb" gives the
        // lines "a" and "b", and a trailing '\n' adds no empty line.
        for (size_t start = 0, end; start < _text.size(); start = end + 1) {
            end = _text.find('\n', start);
            if (end == std::string::npos)
                end = _text.size();
            lines += std::string_view(_text).substr(start, end - start).find(part) != std::string_view::npos ? 1 : 0;
        }
        return lines;
    }
    // Everything captured, for a failure message.
    std::string text() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _text;
    }

private:
    mutable std::mutex _mutex;
    std::string _text;
};
