/*
 * Keeps a single cache that maps names to animations in a retaining Map; getInstance makes the
 * cache lazily and destroyInstance drops it.
 */
#include "2d/AnimationCache.h"

#include "2d/Animation.h"

namespace kaze {

// Stays null until the first getInstance call.
AnimationCache* AnimationCache::s_instance = nullptr;

AnimationCache* AnimationCache::getInstance()
{
    if (s_instance == nullptr)
        s_instance = new AnimationCache();
    return s_instance;
}

void AnimationCache::destroyInstance()
{
    safeRelease(s_instance);
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name)
{
    _animations.insert(name, animation);
}

void AnimationCache::removeAnimation(const std::string& name)
{
    _animations.erase(name);
}

Animation* AnimationCache::getAnimation(const std::string& name) const
{
    return _animations.at(name);
}

} // namespace kaze
