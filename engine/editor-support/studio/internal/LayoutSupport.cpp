#include "editor-support/studio/internal/LayoutSupport.h"

#include "base/Log.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>

namespace kazestudio {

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
                return "it leads out of the layout's folder";
        } else if (!segment.empty() && segment != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return nullptr;
}

} // namespace

bool isRefusedLayoutName(const std::string& name, const std::string& layoutFile)
{
    if (name.empty())
        return false;
    const char* why = refusal(name);
    if (why)
        kaze::log("%s: the file name '%s' is refused: %s", layoutFile.c_str(), name.c_str(), why);
    return why != nullptr;
}

std::string pathInsideLayoutFolder(const std::string& folder, const std::string& name, const std::string& layoutFile)
{
    if (name.empty() || isRefusedLayoutName(name, layoutFile))
        return std::string();
    return folder + name;
}

int truncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(value);
}

} // namespace kazestudio
