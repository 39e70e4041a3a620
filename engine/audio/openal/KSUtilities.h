#pragma once

#include <string>

namespace kaze {

class KSUtilities
{
public:
    // An absolute path is returned unchanged; a relative one is looked up among the
    // application's resources and the resource's path returned when it exists, else the path
    // as given.
    static std::string fullPathFromRelativePath(const std::string& relativePath);
};

} // namespace kaze
