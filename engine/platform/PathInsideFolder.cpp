#include "platform/PathInsideFolder.h"

#include "base/Log.h"
#include "base/StringUtils.h"
#include "platform/FileUtils.h"

#include <algorithm>
#include <string_view>

namespace kaze {

namespace {

// Why the name cannot be used, or null when it stays inside its folder.
const char* refusal(const std::string& name)
{
    if (name.find('\0') != std::string::npos)
        return "it holds a zero byte";
    if (name.front() == '/')
        return "it is an absolute path";
    // Walk the folders the name goes through: it may go down and back up, never above the start.
    int depth = 0;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string_view segment = std::string_view(name).substr(start, end - start);
        if (segment == "..") {
            if (--depth < 0)
                return "it leads out of the file's folder";
        } else if (!segment.empty() && segment != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return nullptr;
}

std::string refusedFileName(const std::string& name, const char* why)
{
    return "the file name '" + StringUtils::escapeForMessage(name) + "' is refused: " + why;
}

void logRefusedFileName(const std::string& dataFile, const std::string& name, const char* why)
{
    log("%s: %s", StringUtils::escapeForMessage(dataFile).c_str(), refusedFileName(name, why).c_str());
}

// Whether the full path lies under the search path `root` (ending in '/'), without climbing
// out of it again.
bool liesUnderSearchRoot(const std::string& fullPath, const std::string& root)
{
    if (root.empty() || fullPath.compare(0, root.size(), root) != 0)
        return false;
    const std::string rest = fullPath.substr(root.size());
    return !rest.empty() && refusal(rest) == nullptr;
}

// Why the name, looked up through the search paths, finds no file under them, or null when it
// finds one (whose full path goes to `fullPath`). The name is not empty.
const char* resourceRootsWhy(const std::string& name, std::string& fullPath)
{
    if (const char* why = refusal(name))
        return why;
    FileUtils* files = FileUtils::getInstance();
    if (files != nullptr) {
        fullPath = files->fullPathForFilename(name);
        for (const std::string& root : files->getSearchRootPaths()) {
            if (liesUnderSearchRoot(fullPath, root))
                return nullptr;
        }
    }
    return "it finds no file under the resource roots";
}

} // namespace

std::string folderOfPath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string pathInsideFolder(const std::string& folder, const std::string& name, const std::string& dataFile)
{
    if (name.empty())
        return std::string();
    if (const char* why = refusal(name)) {
        logRefusedFileName(dataFile, name, why);
        return std::string();
    }
    return folder + name;
}

std::string fileNameRefusal(const std::string& name)
{
    if (name.empty())
        return std::string();
    const char* why = refusal(name);
    return why != nullptr ? refusedFileName(name, why) : std::string();
}

std::string pathInsideResourceRoots(const std::string& name, const std::string& dataFile)
{
    if (name.empty())
        return std::string();
    std::string fullPath;
    if (const char* why = resourceRootsWhy(name, fullPath)) {
        logRefusedFileName(dataFile, name, why);
        return std::string();
    }
    return fullPath;
}

std::string resourceRootsRefusal(const std::string& name)
{
    if (name.empty())
        return std::string();
    std::string fullPath;
    const char* why = resourceRootsWhy(name, fullPath);
    return why != nullptr ? refusedFileName(name, why) : std::string();
}

} // namespace kaze
