/*
 * Builds ShellSettings from the defaults, then the lines of shell.conf, then the ZENTRI_
 * environment variables, so a later source wins. Both sources pass every key and value through
 * setShellSetting. It either stores the value or returns a message and leaves the setting
 * unchanged. The callers collect those messages, tagged with a line number or a variable name, and
 * loadShellSettings logs them at the end. readSmallFile reads only a regular file within a byte
 * cap.
 */
#include "shell/ShellSettings.h"

#include "base/Log.h"
#include "base/StringUtils.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zentri {

namespace {

constexpr size_t kMaxSettingsBytes = 64 * 1024;

std::string trimmed(const std::string& text)
{
    // Spaces, tabs and carriage returns are cut from both ends, so a line from a file with CRLF
    // endings reads like any other: "  tweet = post\r" becomes "tweet = post".
    const size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return std::string();
    const size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// A text of the file or the environment as a message shows it: quoted, its control bytes escaped.
std::string quoted(const std::string& text)
{
    return "'" + kaze::StringUtils::escapeForMessage(text) + "'";
}

std::string environmentName(const std::string& key)
{
    std::string name = "ZENTRI_";
    for (const char c : key)
        name += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return name;
}

} // namespace

const std::vector<std::string>& shellSettingKeys()
{
    static const std::vector<std::string> keys = {
        "movie_ready", "movie_result", "tweet",         "ad_config",    "site",         "store_host",
        "store_id",    "tracking_id",  "audience_dmid", "audience_cid", "movie_app_id", "ad_service",
    };
    return keys;
}

std::string setShellSetting(ShellSettings* settings, const std::string& key, const std::string& value)
{
    if (key == "movie_ready") {
        // Choices are compared exactly, so "Yes" is refused.
        if (value != "yes" && value != "no")
            return "movie_ready is yes or no, not " + quoted(value);
        settings->movieReady = value == "yes";
    } else if (key == "movie_result") {
        if (value != "success" && value != "failure")
            return "movie_result is success or failure, not " + quoted(value);
        settings->movieResult = value == "success" ? MovieResult::Success : MovieResult::Failure;
    } else if (key == "tweet") {
        if (value == "post")
            settings->tweet = TweetOutcome::Post;
        else if (value == "cancel")
            settings->tweet = TweetOutcome::Cancel;
        else if (value == "offline")
            settings->tweet = TweetOutcome::Offline;
        else
            return "tweet is post, cancel or offline, not " + quoted(value);
    } else if (key == "ad_service") {
        // Only the web's own protocols: the address must not reach files or other services.
        if (!value.empty() && value.rfind("http://", 0) != 0 && value.rfind("https://", 0) != 0)
            return "ad_service is an http:// or https:// address, not " + quoted(value);
        // An empty value passes the check above and clears the address. rfind with position 0
        // matches only at the start, so it is a prefix test.
        settings->adService = value;
    } else {
        std::string ShellSettings::*const texts[] = {
            &ShellSettings::adConfig,    &ShellSettings::site,         &ShellSettings::storeHost,
            &ShellSettings::storeId,     &ShellSettings::trackingId,   &ShellSettings::audienceDmid,
            &ShellSettings::audienceCid, &ShellSettings::movieAppId,
        };
        const auto& keys = shellSettingKeys();
        // The table follows shellSettingKeys from its fourth key on, so keys[i] pairs with texts[i
        // - 3]. For example "site" is keys[4] and sets texts[1], the site member. Adding or moving
        // a key means changing both lists together.
        for (size_t i = 3; i < 3 + sizeof(texts) / sizeof(texts[0]); ++i) {
            if (keys[i] == key) {
                settings->*texts[i - 3] = value;
                return std::string();
            }
        }
        return "unknown setting " + quoted(key);
    }
    return std::string();
}

void applyShellSettingsText(ShellSettings* settings, const std::string& text, std::vector<std::string>* problems)
{
    size_t start = 0;
    int number = 0;
    while (start < text.size()) {
        // The last line need not end in '\n'. A final '\n' adds no empty line, because start then
        // equals the text's size.
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // Lines are counted from 1, blank and comment lines included, so the numbers match the
        // file's own lines.
        ++number;
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // A '#' anywhere ends the line, so no value can contain one.
        const size_t comment = line.find('#');
        if (comment != std::string::npos)
            line.resize(comment);
        line = trimmed(line);
        if (line.empty())
            continue;
        // Only the first '=' splits, so a value may contain '='. A line "=x" gives the empty key,
        // which is reported as unknown.
        const size_t equals = line.find('=');
        std::string problem;
        if (equals == std::string::npos)
            problem = "a setting is 'key = value', not " + quoted(line);
        else
            problem = setShellSetting(settings, trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1)));
        if (!problem.empty())
            problems->push_back("line " + std::to_string(number) + ": " + problem);
    }
}

void applyShellSettingsEnvironment(ShellSettings* settings, const std::function<const char*(const char*)>& lookup,
                                   std::vector<std::string>* problems)
{
    for (const std::string& key : shellSettingKeys()) {
        const std::string name = environmentName(key);
        // A variable set to the empty text is applied as an empty value: it clears a text setting
        // and is refused for a choice.
        const char* value = lookup(name.c_str());
        if (value == nullptr)
            continue;
        const std::string problem = setShellSetting(settings, key, value);
        if (!problem.empty())
            problems->push_back(name + ": " + problem);
    }
}

ShellSettings loadShellSettings(const std::string& dataFolder)
{
    ShellSettings settings;
    std::vector<std::string> problems;
    const std::string path = dataFolder + "shell.conf";
    std::string text;
    std::string why;
    struct stat info {};
    // Without a shell.conf the defaults stand silently. A path that exists but cannot be read, or
    // is not a regular file, is reported as a problem.
    if (::stat(path.c_str(), &info) == 0) {
        if (readSmallFile(path, kMaxSettingsBytes, &text, &why))
            applyShellSettingsText(&settings, text, &problems);
        else
            problems.push_back(why);
    }
    applyShellSettingsEnvironment(&settings, [](const char* name) { return std::getenv(name); }, &problems);
    // A relative ad configuration is the data folder's, wherever the program runs from.
    if (!settings.adConfig.empty() && settings.adConfig.front() != '/')
        settings.adConfig = dataFolder + settings.adConfig;
    for (const std::string& problem : problems)
        kaze::log("shell settings: %s (skipped)", problem.c_str());
    return settings;
}

bool readSmallFile(const std::string& path, size_t maxBytes, std::string* text, std::string* why)
{
    why->clear();
    // O_NONBLOCK keeps the open of a pipe from waiting for a writer. The checks then use fstat on
    // this descriptor, so the file measured is the file that is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *why = path + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    if (!ok)
        *why = path + ": " + std::strerror(errno);
    else if (!S_ISREG(info.st_mode))
        *why = path + " is not a regular file";
    else if (static_cast<unsigned long long>(info.st_size) > maxBytes)
        *why = path + " is larger than " + std::to_string(maxBytes) + " bytes";
    // why was cleared on entry, so it is empty here only when every check passed.
    ok = why->empty();
    text->clear();
    char buffer[8192];
    while (ok) {
        // Reading stops at end of file, and a read cut short by a signal (EINTR) is retried. Any
        // other error, or the text growing past maxBytes, ends with false, and text keeps what was
        // read so far.
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *why = path + ": " + std::strerror(errno);
            ok = false;
        } else if (got == 0) {
            break;
        } else if (text->size() + static_cast<size_t>(got) > maxBytes) {
            // The file grew after it was measured.
            *why = path + " is larger than " + std::to_string(maxBytes) + " bytes";
            ok = false;
        } else {
            text->append(buffer, static_cast<size_t>(got));
        }
    }
    ::close(fd);
    return ok;
}

} // namespace zentri
