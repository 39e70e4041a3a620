/*
 * Turns the command line into ShellOptions and checks, before anything runs, that the screenshot
 * file and the data folder can be written. parseShellOptions walks the arguments once, a later
 * option overwriting an earlier one, and stops at the first mistake with its message. It then
 * refuses the options that need --frames when --frames was not given. The two checks report a
 * problem as strerror text, and each removes any trial file it created.
 */
#include "shell/ShellOptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zentri {

namespace {

// These bounds keep --frames at most a million, so the long from strtol always fits the int it is
// stored in.
constexpr long kMaxFrames = 1000000;
constexpr double kMinStep = 0.001;
constexpr double kMaxStep = 10.0;

// The value after an option that takes a text, or false with the error.
bool textValue(int argc, const char* const* argv, int* i, const char* need, std::string* value, std::string* error)
{
    // A missing or empty value is refused. On success *i is moved onto the value, so the caller's
    // loop resumes after it.
    if (*i + 1 >= argc || argv[*i + 1][0] == '\0') {
        *error = need;
        return false;
    }
    *value = argv[++*i];
    return true;
}

} // namespace

const char* const kShellUsage =
    "usage: zentri [--headless] [--frames N] [--step S] [--input FILE] [--screenshot FILE] [--data DIR]\n"
    "run with --help for what each option does\n";

const char* const kShellHelp =
    "usage: zentri [--headless] [--frames N] [--step S] [--input FILE] [--screenshot FILE] [--data DIR]\n"
    "  --headless         draw without a window, even when there is a display\n"
    "  --frames N         run N frame steps (1 to 1000000) as fast as they come, then end\n"
    "  --step S           each frame step is S seconds (0.001 to 10), and the wall clock is the\n"
    "                     game's own, starting at the store's last save (needs --frames)\n"
    "  --input FILE       play the taps, drags and lifecycle events of a script (needs --frames)\n"
    "  --screenshot FILE  write the frame of the last step as a PNG file (needs --frames)\n"
    "  --data DIR         keep the saved game, the settings and the service logs in DIR instead\n"
    "                     of the default folder, $XDG_DATA_HOME/zentri/ (~/.local/share/zentri/\n"
    "                     without XDG_DATA_HOME)\n"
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
            // errno is cleared first because strtol sets it only on failure. end == value catches
            // no digits, *end catches a tail such as "10x", and ERANGE catches overflow. So "0",
            // "5x" and "99999999999999999999" are all refused.
            errno = 0;
            const long frames = std::strtol(value, &end, 10);
            if (end == value || *end != '\0' || errno != 0 || frames < 1 || frames > kMaxFrames) {
                *error = "--frames takes a whole number from 1 to " + std::to_string(kMaxFrames)
                         + ", not '" + value + "'";
                return false;
            }
            options->frames = static_cast<int>(frames);
        } else if (arg == "--step") {
            if (!hasValue) {
                *error = "--step needs a number of seconds";
                return false;
            }
            const char* value = argv[++i];
            char* end = nullptr;
            errno = 0;
            const double step = std::strtod(value, &end);
            // The range test is negated as a whole so that "nan" is refused too. strtod accepts
            // "nan", and NaN fails every comparison.
            if (end == value || *end != '\0' || errno != 0 || !(step >= kMinStep && step <= kMaxStep)) {
                *error = std::string("--step takes seconds from 0.001 to 10, not '") + value + "'";
                return false;
            }
            options->step = step;
        } else if (arg == "--screenshot") {
            if (!textValue(argc, argv, &i, "--screenshot needs a file name", &options->screenshot, error))
                return false;
        } else if (arg == "--input") {
            if (!textValue(argc, argv, &i, "--input needs a file name", &options->input, error))
                return false;
        } else if (arg == "--data") {
            if (!textValue(argc, argv, &i, "--data needs a folder", &options->data, error))
                return false;
        } else {
            *error = "unknown option '" + arg + "'";
            return false;
        }
    }
    // frames stays -1 unless --frames was given, since the parser accepts only 1 and up. step
    // stays 0 unless --step was given, since it accepts only 0.001 and up.
    const struct
    {
        bool given;
        const char* error;
    } needFrames[] = {
        {!options->screenshot.empty(), "--screenshot needs --frames N"},
        {options->step > 0.0, "--step needs --frames N"},
        {!options->input.empty(), "--input needs --frames N"},
    };
    for (const auto& need : needFrames) {
        if (need.given && options->frames < 0) {
            *error = need.error;
            return false;
        }
    }
    return true;
}

std::string whyNotWritable(const std::string& path)
{
    struct stat info {};
    // A folder is reported as EISDIR before any open is tried.
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return std::strerror(EISDIR);
    // An existing file is opened without truncating it (nor waiting, should it be a pipe); a
    // new one is made and removed again.
    int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    bool made = false;
    // O_EXCL creates only a file that did not exist yet. made is set only then, so the unlink
    // below never removes a file this check did not create.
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

std::string whyNotUsableDataFolder(const std::string& folder)
{
    // The folder and its parents, made one by one; what is there already is taken as it is.
    for (size_t end = 1; end <= folder.size(); ++end) {
        // Each prefix ending before a '/' is made in turn, then the whole path: "/a/b" makes "/a",
        // then "/a/b". A prefix already there gives EEXIST and is passed over. An empty folder
        // makes nothing and fails at the stat below.
        if (end < folder.size() && folder[end] != '/')
            continue;
        const std::string part = folder.substr(0, end);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return std::strerror(errno);
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return std::strerror(errno);
    // mkdir's EEXIST also covers a file of that name, so the kind is checked here.
    if (!S_ISDIR(info.st_mode))
        return std::strerror(ENOTDIR);
    // A folder whose permissions or file system refuse new files cannot hold a save.
    std::string trial = folder + "/.zentri-trial-XXXXXX";
    // mkostemp replaces the XXXXXX with a fresh name and creates that file exclusively, so no file
    // already in the folder is opened or removed.
    const int fd = ::mkostemp(trial.data(), O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    ::close(fd);
    ::unlink(trial.c_str());
    return std::string();
}

} // namespace zentri
