#pragma once

#include <string>

namespace kaze {

// A node that tween actions drive through one named value: each step hands it the value for
// the key (for instance a scroll view's zoom scale).
class ActionTweenDelegate
{
public:
    virtual ~ActionTweenDelegate() = default;
    virtual void updateTweenAction(float value, const std::string& key) = 0;
};

} // namespace kaze
