#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zentri {

// One record of a service log: a JSON object whose members keep the order they were added in.
class LogRecord
{
public:
    LogRecord& text(const std::string& key, const std::string& value);
    LogRecord& number(const std::string& key, double value);
    LogRecord& flag(const std::string& key, bool value);
    // An array of numbers (a frame: x, y, width, height).
    LogRecord& numbers(const std::string& key, const std::vector<double>& values);

    // The object on one line, without the newline.
    std::string json() const;

private:
    std::vector<std::pair<std::string, std::string>> _members; // key, JSON value
};

// Where the offline stand-ins write what they were asked to do: one file of JSON lines per
// service in the data folder ("ads.jsonl", "analytics.jsonl", ...). Each record is appended and
// the file closed again, so the log is whole whenever the program stops. A log that cannot be
// written (a full disk, a data folder gone read-only or away) is said once, when it stops
// working, and again only after a write to it has worked: its records are left out meanwhile.
class ServiceLog
{
public:
    explicit ServiceLog(std::string folder);

    void write(const std::string& service, const LogRecord& record);
    // The log file of a service.
    std::string pathOf(const std::string& service) const { return _folder + service + ".jsonl"; }

private:
    std::string _folder;
    // The services whose last write failed.
    std::set<std::string> _failing;
};

// A text as a JSON string, quotes included.
std::string jsonString(const std::string& text);

} // namespace zentri
