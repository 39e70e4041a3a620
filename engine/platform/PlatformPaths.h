#pragma once

#include <string>
#include <system_error>

namespace kaze {

// Where the application's files live on a Linux desktop: the read-only resource root that
// plays the part of the application bundle, the documents folder the application may write,
// and the caches folder. Every directory is answered with a trailing '/'.
class PlatformPaths
{
public:
    // The folder name used under the per-user data and cache folders: the running program's own
    // name, the file name of its executable, unless the application names itself (before the
    // first file is written), so that two programs keep their settings apart.
    static void setApplicationName(const std::string& name);
    static std::string getApplicationName();

    // The resource root for this process: KAZE_RESOURCE_ROOT when it names a folder, else the
    // "Resources" folder next to the executable, else the source tree's asset folder when
    // running from a build tree. Always absolute. A KAZE_RESOURCE_ROOT that names no folder is
    // logged, with the folder used instead, the first time only.
    static std::string getResourceRoot();

    // Puts the documents directory at `folder` instead of the XDG one (a program's --data
    // option); empty goes back to the XDG folder. Call it before the first file is written:
    // the settings store keeps the folder it first found.
    static void setDocumentsDirectory(const std::string& folder);

    // $XDG_DATA_HOME/<name>/, or ~/.local/share/<name>/ when that is unset or relative, unless
    // setDocumentsDirectory named another folder.
    // Created (with its parents) when missing; the path is answered even if that fails, and
    // *createError (when given) then tells why, else is cleared.
    static std::string getDocumentsDirectory(std::error_code* createError = nullptr);

    // $XDG_CACHE_HOME/<name>/, or ~/.cache/<name>/. Not created.
    static std::string getCachesDirectory();

    // The choice behind getResourceRoot, apart from the process state so it can be checked:
    // an override that is a directory wins; then executableDir + "Resources" when it is one;
    // then sourceAssetsDir when it is a directory; else executableDir + "Resources".
    static std::string chooseResourceRoot(const char* override, const std::string& executableDir,
                                          const std::string& sourceAssetsDir);

    // The choice behind the default application name, apart from the process state so it can be
    // checked: the file name of `executable` (the path /proc/self/exe links to, without the
    // " (deleted)" the kernel adds once the file is replaced), else that of `invocationName`
    // (the name the program was started by), else "kaze". A name that is not one folder's (empty,
    // "." or "..") is passed over, so that the folder never lies outside the per-user folder.
    static std::string chooseApplicationName(const std::string& executable, const char* invocationName);

    // The per-user base folder from an XDG variable's value and the home fallback
    // (for example ".local/share"). Relative values are ignored, as the XDG rules say.
    static std::string chooseUserDirectory(const char* xdgValue, const std::string& home,
                                           const std::string& homeFallback);
};

} // namespace kaze
