#pragma once

#include <functional>
#include <string>

namespace kaze {

class Node;

// Node's own helper, not part of the engine's interface: the walk behind
// Node::enumerateChildren, which documents the pattern. It lives apart so that only its file
// pays for compiling the regular expressions.
void enumerateNodesByNamePattern(const Node* root, const std::string& pattern,
                                 const std::function<bool(Node*)>& callback);

} // namespace kaze
