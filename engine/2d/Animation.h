#pragma once

#include "2d/Action.h"
#include "base/Ref.h"
#include "base/Value.h"
#include "base/Vector.h"

#include <cstdint>

namespace kaze {

class SpriteFrame;

// One entry of a frame animation: a sprite frame, how many delay units it stays, and user data
// announced when it is shown.
class AnimationFrame : public Ref, public Clonable
{
public:
    static AnimationFrame* create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo);

    SpriteFrame* getSpriteFrame() const { return _spriteFrame; }
    // Retained.
    void setSpriteFrame(SpriteFrame* frame);
    float getDelayUnits() const { return _delayUnits; }
    void setDelayUnits(float delayUnits) { _delayUnits = delayUnits; }
    const ValueMap& getUserInfo() const { return _userInfo; }
    ValueMap& getUserInfo() { return _userInfo; }
    void setUserInfo(const ValueMap& userInfo) { _userInfo = userInfo; }

    // A new autoreleased frame over a clone of the sprite frame.
    AnimationFrame* clone() const override;

protected:
    AnimationFrame() = default;
    ~AnimationFrame() override;

    SpriteFrame* _spriteFrame = nullptr;
    float _delayUnits = 0.0f;
    ValueMap _userInfo;
};

// A list of animation frames with its timing: each frame stays its delay units times
// delayPerUnit seconds, and the list plays `loops` times.
class Animation : public Ref, public Clonable
{
public:
    // No frames, no delay, one loop.
    static Animation* create();
    static Animation* create(const Vector<AnimationFrame*>& frames, float delayPerUnit, uint32_t loops = 1);

    // Appends the frame for one delay unit.
    void addSpriteFrame(SpriteFrame* frame);

    // Seconds for one loop.
    float getDuration() const { return _totalDelayUnits * _delayPerUnit; }
    float getTotalDelayUnits() const { return _totalDelayUnits; }
    float getDelayPerUnit() const { return _delayPerUnit; }
    void setDelayPerUnit(float delayPerUnit) { _delayPerUnit = delayPerUnit; }
    const Vector<AnimationFrame*>& getFrames() const { return _frames; }
    // Replaces the frames; the total of their units is not recomputed.
    void setFrames(const Vector<AnimationFrame*>& frames) { _frames = frames; }
    bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }
    void setRestoreOriginalFrame(bool restore) { _restoreOriginalFrame = restore; }
    uint32_t getLoops() const { return _loops; }
    void setLoops(uint32_t loops) { _loops = loops; }

    // A new autoreleased animation over the same frame objects.
    Animation* clone() const override;

protected:
    Animation() = default;

    float _totalDelayUnits = 0.0f;
    float _delayPerUnit = 0.0f;
    Vector<AnimationFrame*> _frames;
    bool _restoreOriginalFrame = false;
    uint32_t _loops = 1;
};

} // namespace kaze
