#include "shell/ShellOptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zentri {

namespace {

constexpr long kMaxFrames = 1000000;

} // namespace

const char* const kShellUsage = "usage: zentri [--headless] [--frames N] [--screenshot out.png]\n";

const char* const kShellHelp =
    "usage: zentri [--headless] [--frames N] [--screenshot out.png]\n"
    "  --headless         draw without a window, even when there is a display\n"
    "  --frames N         draw N frames (1 to 1000000) as fast as they come, then end\n"
    "  --screenshot FILE  write the last of those frames as a PNG file (needs --frames)\n"
    "  --help             show this text\n";

bool parseShellOptions(int argc, const char* const* argv, ShellOptions* options, std::string* error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            options->help = true;
        } else if (arg == "--headless") {
            options->headless = true;
        } else if (arg == "--frames") {
            if (!hasValue) {
                *error = "--frames needs a number of frames";
                return false;
            }
            const char* value = argv[++i];
            char* end = nullptr;
            errno = 0;
            const long frames = std::strtol(value, &end, 10);
            if (end == value || *end != '\0' || errno != 0 || frames < 1 || frames > kMaxFrames) {
                *error = "--frames takes a whole number from 1 to " + std::to_string(kMaxFrames)
                         + ", not '" + value + "'";
                return false;
            }
            options->frames = static_cast<int>(frames);
        } else if (arg == "--screenshot") {
            if (!hasValue || argv[i + 1][0] == '\0') {
                *error = "--screenshot needs a file name";
                return false;
            }
            options->screenshot = argv[++i];
        } else {
            *error = "unknown option '" + arg + "'";
            return false;
        }
    }
    if (!options->screenshot.empty() && options->frames < 0) {
        *error = "--screenshot needs --frames N";
        return false;
    }
    return true;
}

std::string whyNotWritable(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return std::strerror(EISDIR);
    // An existing file is opened without truncating it (nor waiting, should it be a pipe); a
    // new one is made and removed again.
    int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    bool made = false;
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        made = fd >= 0;
    }
    if (fd < 0)
        return std::strerror(errno);
    ::close(fd);
    if (made)
        ::unlink(path.c_str());
    return std::string();
}

} // namespace zentri
