#pragma once

#include "2d/ActionInterval.h"
#include "base/Value.h"

#include <cstdint>
#include <vector>

namespace kaze {

class Animation;
class EventCustom;
class Node;
class SpriteFrame;

// The user data of "KZAnimationFrameDisplayedNotification": the sprite and the user data of the
// frame it now shows. Valid only during the call.
struct AnimationFrameDisplayedInfo
{
    Node* target = nullptr;
    const ValueMap* userInfo = nullptr;
};

// Plays an animation on the sprite it runs on: every frame whose start time has come is shown, in
// order, and frames with user data are announced through a custom event.
class Animate : public ActionInterval
{
public:
    static constexpr const char* FRAME_DISPLAYED_EVENT = "KZAnimationFrameDisplayedNotification";

    // The target must be a Sprite.
    static Animate* create(Animation* animation);

    Animation* getAnimation() const { return _animation; }
    // Retained.
    void setAnimation(Animation* animation);
    // Each frame's start as a fraction of one loop.
    const std::vector<float>& getSplitTimes() const { return _splitTimes; }

    Animate* clone() const override;
    // The frames in reverse order, cloned.
    Animate* reverse() const override;
    void startWithTarget(Node* target) override;
    // Puts back the frame shown before the start when the animation asks for it.
    void stop() override;
    void update(float t) override;

protected:
    Animate() = default;
    ~Animate() override;
    bool initWithAnimation(Animation* animation);
    void showFrame(size_t index);

    std::vector<float> _splitTimes;
    int32_t _nextFrame = 0;
    SpriteFrame* _keptFrame = nullptr; // retained
    uint32_t _executedLoops = 0;
    Animation* _animation = nullptr; // retained
    EventCustom* _frameDisplayedEvent = nullptr; // owned, made on first need
    AnimationFrameDisplayedInfo _frameDisplayedInfo;
};

} // namespace kaze
