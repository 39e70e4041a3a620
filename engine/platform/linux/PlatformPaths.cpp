/*
 * Works out the folders the engine uses on Linux: the application name, the resource root, and the
 * per-user data and cache folders under the XDG variables. The choose functions decide from their
 * arguments alone, while the get functions collect those arguments from the environment and the
 * process, which keeps the decisions testable. The application name and the documents override are
 * shared state behind one mutex. Every folder returned ends in '/', apart from an empty result
 * when the working directory cannot be read.
 */
#include "platform/PlatformPaths.h"

#include "base/Log.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <pwd.h>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

#ifndef KAZE_SOURCE_ASSETS_DIR
// With this empty default, isDirectory is false for the source-assets folder, so
// chooseResourceRoot never picks it.
#define KAZE_SOURCE_ASSETS_DIR ""
#endif

namespace fs = std::filesystem;

namespace kaze {

namespace {

std::mutex s_nameMutex;
// Chosen at the first question unless the application named itself before.
bool s_applicationNamed = false;
std::string s_applicationName;
std::string s_documentsOverride;

std::string withSlash(std::string path)
{
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

bool isDirectory(const std::string& path)
{
    std::error_code error;
    return !path.empty() && fs::is_directory(path, error);
}

std::string homeDirectory()
{
    // HOME counts only when absolute; otherwise the password database is asked, and "/tmp" is the
    // last resort.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return home;
    long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when it has no limit, so 16384 bytes are used then.
    std::vector<char> buffer(bufferSize > 0 ? static_cast<size_t>(bufferSize) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr
        && found->pw_dir != nullptr)
        return found->pw_dir;
    return "/tmp";
}

std::string executableDirectory()
{
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    // Falls back to the working directory; if that also fails, current_path gives an empty path
    // and the result is "".
    if (error)
        return withSlash(fs::current_path(error).string());
    return withSlash(exe.parent_path().string());
}

// The part of a path after its last '/'.
std::string lastPathPart(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether a name, put under a folder, names one folder inside it: not empty, not "." or "..",
// no '/'.
bool isOneFolderName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

} // namespace

void PlatformPaths::setApplicationName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(s_nameMutex);
    s_applicationName = name;
    s_applicationNamed = true;
}

std::string PlatformPaths::getApplicationName()
{
    std::lock_guard<std::mutex> lock(s_nameMutex);
    if (!s_applicationNamed) {
        std::error_code error;
        const fs::path executable = fs::read_symlink("/proc/self/exe", error);
        // Chosen once and cached; program_invocation_short_name is glibc's name the program was
        // started under.
        s_applicationName = chooseApplicationName(error ? std::string() : executable.string(),
                                                  program_invocation_short_name);
        s_applicationNamed = true;
    }
    return s_applicationName;
}

std::string PlatformPaths::chooseApplicationName(const std::string& executable, const char* invocationName)
{
    // The kernel marks an executable replaced or removed since it started.
    constexpr std::string_view kReplaced = " (deleted)";
    std::string name = lastPathPart(executable);
    // Example: "/usr/bin/game (deleted)" becomes "game"; the strict size test keeps a name that is
    // only the marker from becoming empty.
    if (name.size() > kReplaced.size() && name.compare(name.size() - kReplaced.size(), kReplaced.size(), kReplaced) == 0)
        name.resize(name.size() - kReplaced.size());
    if (isOneFolderName(name))
        return name;
    // Next the invocation name, then "kaze", so the result is always usable as one folder name.
    name = invocationName != nullptr ? lastPathPart(invocationName) : std::string();
    return isOneFolderName(name) ? name : std::string("kaze");
}

std::string PlatformPaths::chooseResourceRoot(const char* override, const std::string& executableDir,
                                              const std::string& sourceAssetsDir)
{
    std::string chosen;
    const std::string besideExecutable = withSlash(executableDir) + "Resources";
    // The override counts only when it is an existing folder. Resources beside the executable win
    // when present, and also when the source folder is missing. Example: executable folder
    // "/opt/g" with no Resources and an empty source path still gives "/opt/g/Resources/".
    if (override != nullptr && isDirectory(override))
        chosen = override;
    else if (isDirectory(besideExecutable) || !isDirectory(sourceAssetsDir))
        chosen = besideExecutable;
    else
        chosen = sourceAssetsDir;
    // Resolved names must be absolute: the texture loader thread relies on it.
    std::error_code error;
    const fs::path absolute = fs::absolute(chosen, error);
    // lexically_normal drops "." and ".." parts; if making the path absolute fails, the chosen
    // path is normalised as it is.
    return withSlash((error ? fs::path(chosen) : absolute).lexically_normal().string());
}

std::string PlatformPaths::getResourceRoot()
{
    const char* override = std::getenv("KAZE_RESOURCE_ROOT");
    const std::string root = chooseResourceRoot(override, executableDirectory(), KAZE_SOURCE_ASSETS_DIR);
    // Said once for each value the variable takes, not at every lookup.
    static std::mutex reportedMutex;
    static std::string reported;
    // An empty variable is ignored without a message.
    if (override != nullptr && override[0] != '\0' && !isDirectory(override)) {
        std::lock_guard<std::mutex> lock(reportedMutex);
        // Only the last reported value is kept, so setting the variable back to an earlier bad
        // value reports it again.
        if (reported != override) {
            reported = override;
            log("KAZE_RESOURCE_ROOT is %s, which is not a folder: resources are read from %s instead", override,
                root.c_str());
        }
    }
    return root;
}

std::string PlatformPaths::chooseUserDirectory(const char* xdgValue, const std::string& home,
                                               const std::string& homeFallback)
{
    // A relative XDG value is ignored. Example: null with home "/home/u" and ".local/share" gives
    // "/home/u/.local/share/".
    if (xdgValue != nullptr && xdgValue[0] == '/')
        return withSlash(xdgValue);
    return withSlash(withSlash(home) + homeFallback);
}

void PlatformPaths::setDocumentsDirectory(const std::string& folder)
{
    std::error_code error;
    // The path is made absolute before the lock is taken; an empty folder clears the override.
    const fs::path absolute = folder.empty() ? fs::path() : fs::absolute(folder, error);
    std::lock_guard<std::mutex> lock(s_nameMutex);
    s_documentsOverride = folder.empty() ? std::string() : withSlash((error ? fs::path(folder) : absolute).lexically_normal().string());
}

std::string PlatformPaths::getDocumentsDirectory(std::error_code* createError)
{
    std::string path;
    {
        std::lock_guard<std::mutex> lock(s_nameMutex);
        path = s_documentsOverride;
    }
    // Default: "$XDG_DATA_HOME/<name>/" or "~/.local/share/<name>/".
    if (path.empty())
        path = chooseUserDirectory(std::getenv("XDG_DATA_HOME"), homeDirectory(), ".local/share")
               + withSlash(getApplicationName());
    std::error_code error;
    // Runs on every call; an existing folder is not an error.
    fs::create_directories(path, error);
    // The library calls a file in the folder's place "File exists": say what is wrong with it.
    if ((!error || error == std::errc::file_exists) && !isDirectory(path))
        error = std::make_error_code(std::errc::not_a_directory);
    // The path is returned even when it could not be made; only the error tells.
    if (createError != nullptr)
        *createError = error;
    return path;
}

std::string PlatformPaths::getCachesDirectory()
{
    // Unlike the documents folder, this one is not created here.
    return chooseUserDirectory(std::getenv("XDG_CACHE_HOME"), homeDirectory(), ".cache")
        + withSlash(getApplicationName());
}

} // namespace kaze
