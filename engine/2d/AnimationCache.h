#pragma once

#include "2d/Animation.h"
#include "base/Map.h"
#include "base/Ref.h"

#include <string>

namespace kaze {

// Animations by name, for sprites that look them up.
class AnimationCache : public Ref
{
public:
    // Made on first use.
    static AnimationCache* getInstance();
    // Releases the one cache; nothing when there is none.
    static void destroyInstance();

    // Retained; replaces an animation of the same name.
    void addAnimation(Animation* animation, const std::string& name);
    void removeAnimation(const std::string& name);
    // Null when there is none of that name.
    Animation* getAnimation(const std::string& name) const;

private:
    AnimationCache() = default;

    Map<std::string, Animation*> _animations;
    static AnimationCache* s_instance;
};

} // namespace kaze
