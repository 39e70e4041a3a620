#include "audio/openal/KSUtilities.h"

#include "base/Log.h"
#include "platform/PlatformPaths.h"

#include <sys/stat.h>

#include <mutex>
#include <unordered_set>

namespace kaze {

namespace {

// The application's resources: the resource root stands for the bundle. The resource named by
// the last path component in the directory formed by the others; empty when there is none.
std::string pathForResource(const std::string& relativePath)
{
    if (relativePath.empty())
        return std::string();
    const std::string path = PlatformPaths::getResourceRoot() + relativePath;
    struct stat info{};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::string();
    return path;
}

} // namespace

std::string KSUtilities::fullPathFromRelativePath(const std::string& relativePath)
{
    if (!relativePath.empty() && relativePath[0] == '/')
        return relativePath;
    const std::string found = pathForResource(relativePath);
    return found.empty() ? relativePath : found;
}

void KSUtilities::reportFileOnce(const std::string& filePath, const std::string& text)
{
    static std::mutex reportedMutex;
    static std::unordered_set<std::string> reported;
    {
        std::lock_guard<std::mutex> lock(reportedMutex);
        if (!reported.insert(filePath).second)
            return;
    }
    log("%s", text.c_str());
}

} // namespace kaze
