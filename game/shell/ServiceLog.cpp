/*
 * Encodes values as JSON text for LogRecord, which stores each member already encoded and joins
 * them in json(). ServiceLog appends each record to a file per service and keeps the names of the
 * services whose last write failed, so each run of failures is logged only once.
 */
#include "shell/ServiceLog.h"

#include "base/Log.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace zentri {

std::string jsonString(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

namespace {

std::string jsonNumber(double value)
{
    // JSON has no literal for NaN or infinity, so they are written as null. %.17g keeps every
    // double exact, so 0.1 becomes 0.10000000000000001.
    if (!std::isfinite(value))
        return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

} // namespace

LogRecord& LogRecord::text(const std::string& key, const std::string& value)
{
    _members.emplace_back(key, jsonString(value));
    return *this;
}

LogRecord& LogRecord::number(const std::string& key, double value)
{
    _members.emplace_back(key, jsonNumber(value));
    return *this;
}

LogRecord& LogRecord::flag(const std::string& key, bool value)
{
    _members.emplace_back(key, value ? "true" : "false");
    return *this;
}

LogRecord& LogRecord::numbers(const std::string& key, const std::vector<double>& values)
{
    std::string list = "[";
    for (size_t i = 0; i < values.size(); ++i)
        list += (i > 0 ? "," : "") + jsonNumber(values[i]);
    _members.emplace_back(key, list + "]");
    return *this;
}

std::string LogRecord::json() const
{
    std::string out = "{";
    for (size_t i = 0; i < _members.size(); ++i)
        out += (i > 0 ? "," : "") + jsonString(_members[i].first) + ":" + _members[i].second;
    return out + "}";
}

ServiceLog::ServiceLog(std::string folder)
    : _folder(std::move(folder))
{
    if (!_folder.empty() && _folder.back() != '/')
        _folder += '/';
}

void ServiceLog::write(const std::string& service, const LogRecord& record)
{
    const std::string path = pathOf(service);
    int error = 0;
    std::FILE* file = std::fopen(path.c_str(), "a");
    // errno is saved right after each failing call, before a later call can change it. A failure
    // at fclose, where buffered data is flushed, counts only when no earlier error was kept.
    if (file == nullptr) {
        error = errno;
    } else {
        const std::string line = record.json() + "\n";
        if (std::fwrite(line.data(), 1, line.size(), file) != line.size())
            error = errno;
        if (std::fclose(file) != 0 && error == 0)
            error = errno;
    }
    if (error == 0) {
        _failing.erase(service);
        return;
    }
    // insert answers true only for the first failure since the last success, so the message
    // appears once per run of failures.
    if (_failing.insert(service).second)
        kaze::log("the %s log %s cannot be written: %s; its records are left out until it can be written again",
                  service.c_str(), path.c_str(), std::strerror(error));
}

} // namespace zentri
