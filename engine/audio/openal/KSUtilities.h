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

    // Logs what is wrong with a sound file the first time something is, for the whole run: a
    // sound played at every tap would otherwise say it at every tap.
    static void reportFileOnce(const std::string& filePath, const std::string& text);
};

} // namespace kaze
