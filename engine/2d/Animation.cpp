/*
 * Builds frame animations: AnimationFrame pairs a retained sprite frame with its delay units and
 * user data, and Animation keeps the frame list and a running total of their units. create and
 * addSpriteFrame keep that total in step with the list, and both factories return autoreleased
 * objects.
 */
#include "2d/Animation.h"

#include "2d/SpriteFrame.h"

namespace kaze {

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo)
{
    auto* frame = new AnimationFrame();
    frame->setSpriteFrame(spriteFrame);
    frame->_delayUnits = delayUnits;
    frame->_userInfo = userInfo;
    frame->autorelease();
    return frame;
}

AnimationFrame::~AnimationFrame()
{
    safeRelease(_spriteFrame);
}

void AnimationFrame::setSpriteFrame(SpriteFrame* frame)
{
    safeAssign(_spriteFrame, frame);
}

AnimationFrame* AnimationFrame::clone() const
{
    return create(_spriteFrame ? _spriteFrame->clone() : nullptr, _delayUnits, _userInfo);
}

Animation* Animation::create()
{
    auto* animation = new Animation();
    animation->autorelease();
    return animation;
}

Animation* Animation::create(const Vector<AnimationFrame*>& frames, float delayPerUnit, uint32_t loops)
{
    auto* animation = new Animation();
    animation->_delayPerUnit = delayPerUnit;
    animation->_loops = loops;
    animation->_frames = frames;
    // The total is summed once, here. For example, frames of 1, 2 and 0.5 units give 3.5, which at
    // 0.1 s per unit is a 0.35 s loop.
    for (AnimationFrame* frame : frames)
        animation->_totalDelayUnits += frame->getDelayUnits();
    animation->autorelease();
    return animation;
}

void Animation::addSpriteFrame(SpriteFrame* spriteFrame)
{
    _frames.pushBack(AnimationFrame::create(spriteFrame, 1.0f, ValueMap()));
    _totalDelayUnits += 1.0f;
}

Animation* Animation::clone() const
{
    Animation* copy = create(_frames, _delayPerUnit, _loops);
    // create takes no restore flag, so it is copied afterwards. The copy's total is summed afresh
    // from the frames' current units.
    copy->_restoreOriginalFrame = _restoreOriginalFrame;
    return copy;
}

} // namespace kaze
