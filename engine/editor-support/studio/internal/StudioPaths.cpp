#include "editor-support/studio/internal/StudioPaths.h"

#include <algorithm>

namespace kazestudio {

std::string pathInsideFolder(const std::string& folder, const std::string& name)
{
    if (name.empty() || name.front() == '/')
        return std::string();
    // Walk the folders the name goes through: it may go down and back up, never above the start.
    int depth = 0;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string segment = name.substr(start, end - start);
        if (segment == "..") {
            if (--depth < 0)
                return std::string();
        } else if (!segment.empty() && segment != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return folder + name;
}

} // namespace kazestudio
