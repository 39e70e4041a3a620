#include "2d/NodeNamePattern.h"

#include "2d/Node.h"

#include <regex>
#include <vector>

namespace kaze {

namespace {

// A name pattern turned into one regular expression per level of the tree.
using NamePattern = std::vector<std::regex>;

bool compileNamePattern(const std::string& pattern, NamePattern* levels)
{
    try {
        size_t start = 0;
        while (true) {
            const size_t slash = pattern.find('/', start);
            const std::string segment = pattern.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            levels->emplace_back(segment, std::regex::ECMAScript);
            if (slash == std::string::npos)
                return true;
            start = slash + 1;
        }
    } catch (const std::regex_error&) {
        return false;
    }
}

// A pattern can still give up while matching (too complex for the engine): no match then.
bool matchesLevel(const std::string& name, const std::regex& level)
{
    try {
        return std::regex_match(name, level);
    } catch (const std::regex_error&) {
        return false;
    }
}

// Walks the children of the node that match the first level; the deepest level's matches go
// to the callback. Answers true when the callback ended the walk.
bool enumerateLevel(const Node* node, const NamePattern& levels, size_t level, const std::function<bool(Node*)>& callback)
{
    for (Node* child : node->getChildren()) {
        if (!matchesLevel(child->getName(), levels[level]))
            continue;
        if (level + 1 < levels.size()) {
            if (enumerateLevel(child, levels, level + 1, callback))
                return true;
        } else if (callback(child)) {
            return true;
        }
    }
    return false;
}

bool enumerateRecursively(const Node* node, const NamePattern& levels, const std::function<bool(Node*)>& callback)
{
    if (enumerateLevel(node, levels, 0, callback))
        return true;
    for (Node* child : node->getChildren()) {
        if (enumerateRecursively(child, levels, callback))
            return true;
    }
    return false;
}

} // namespace

void enumerateNodesByNamePattern(const Node* root, const std::string& name, const std::function<bool(Node*)>& callback)
{
    const size_t length = name.length();
    bool searchRecursively = false;
    std::string pattern = name;
    if (length >= 3) {
        if (name.compare(0, 2, "//") == 0) {
            searchRecursively = true;
            pattern = name.substr(2);
        }
        if (length >= 4 && name.compare(length - 3, 3, "/..") == 0)
            pattern = "[[:alnum:]]+/" + pattern.substr(0, pattern.length() - 3);
    }

    NamePattern levels;
    if (!compileNamePattern(pattern, &levels))
        return;
    if (searchRecursively)
        enumerateRecursively(root, levels, callback);
    else
        enumerateLevel(root, levels, 0, callback);
}

} // namespace kaze
