#include "audio/linux/KSUtilities.h"

namespace kaze {

namespace {

// The application's resource lookup: the resource named by the last path component in the
// directory formed by the others. Empty when not found.
std::string pathForResource(const std::string& /*relativePath*/)
{
    return std::string();
}

} // namespace

std::string KSUtilities::fullPathFromRelativePath(const std::string& relativePath)
{
    if (!relativePath.empty() && relativePath[0] == '/')
        return relativePath;
    const std::string found = pathForResource(relativePath);
    return found.empty() ? relativePath : found;
}

} // namespace kaze
