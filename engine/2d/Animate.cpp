/*
 * Plays an Animation on a Sprite. initWithAnimation makes the duration one loop's length times the
 * loop count and works out each frame's start as a fraction of one loop. startWithTarget resets
 * the frame and loop counters and keeps the sprite's current frame when the animation asks for it
 * to be restored; stop puts that frame back. update maps progress into the current loop and shows,
 * through showFrame, every frame whose start has passed.
 */
#include "2d/Animate.h"

#include "2d/Animation.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "base/internal/EngineServices.h"
#include "base/EventCustom.h"
#include "base/Log.h"

#include <cfloat>
#include <cmath>

namespace kaze {

Animate* Animate::create(Animation* animation)
{
    auto* animate = new Animate();
    animate->initWithAnimation(animation);
    animate->autorelease();
    return animate;
}

Animate::~Animate()
{
    safeRelease(_animation);
    safeRelease(_keptFrame);
    delete _frameDisplayedEvent;
}

bool Animate::initWithAnimation(Animation* animation)
{
    const float singleDuration = animation->getDuration();
    // Loops come as an unsigned count; the largest plays practically for ever.
    initWithDuration(singleDuration * static_cast<float>(animation->getLoops()));
    _nextFrame = 0;
    setAnimation(animation);
    safeRelease(_keptFrame);
    _executedLoops = 0;

    const Vector<AnimationFrame*>& frames = animation->getFrames();
    _splitTimes.clear();
    _splitTimes.reserve(static_cast<size_t>(frames.size()));
    // accum * unit / singleDuration reduces to accum / totalUnits: delay units 1, 2, 1 give split
    // times 0, 0.25 and 0.75.
    const float newUnitOfTimeValue = singleDuration / animation->getTotalDelayUnits();
    float accumUnitsOfTime = 0.0f;
    for (AnimationFrame* frame : frames) {
        _splitTimes.push_back(accumUnitsOfTime * newUnitOfTimeValue / singleDuration);
        accumUnitsOfTime += frame->getDelayUnits();
    }
    return true;
}

void Animate::setAnimation(Animation* animation)
{
    if (_animation != animation)
        safeAssign(_animation, animation);
}

Animate* Animate::clone() const
{
    return create(_animation->clone());
}

Animate* Animate::reverse() const
{
    const Vector<AnimationFrame*>& frames = _animation->getFrames();
    Vector<AnimationFrame*> reversed(frames.size());
    // Walks from the last frame backwards, cloning each one, and stops at the first null frame.
    for (ptrdiff_t i = frames.size() - 1; i >= 0; --i) {
        AnimationFrame* frame = frames.at(i);
        if (frame == nullptr)
            break;
        reversed.pushBack(frame->clone());
    }
    Animation* animation = Animation::create(reversed, _animation->getDelayPerUnit(), _animation->getLoops());
    animation->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
    return create(animation);
}

void Animate::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    auto* sprite = static_cast<Sprite*>(target);
    // A restart drops the frame kept by the previous run before keeping the current one.
    safeRelease(_keptFrame);
    if (_animation->getRestoreOriginalFrame()) {
        _keptFrame = sprite->getSpriteFrame();
        if (_keptFrame)
            _keptFrame->retain();
    }
    _nextFrame = 0;
    _executedLoops = 0;
}

void Animate::stop()
{
    if (_animation->getRestoreOriginalFrame() && _target)
        static_cast<Sprite*>(_target)->setSpriteFrame(_keptFrame);
    ActionInterval::stop();
}

void Animate::update(float t)
{
    // At t = 1 the time stays 1, so every remaining frame of the last loop is shown.
    if (t < 1.0f) {
        // With 3 loops and t = 0.5 this gives 1.5: loop 1 is counted, _nextFrame goes back to 0,
        // and fmod leaves 0.5 within the loop.
        t *= static_cast<float>(_animation->getLoops());
        const auto loopNumber = static_cast<uint32_t>(t);
        // One loop counted per update, however many one step skipped.
        if (loopNumber > _executedLoops) {
            _nextFrame = 0;
            ++_executedLoops;
        }
        t = std::fmod(t, 1.0f);
    }

    const size_t count = _splitTimes.size();
    // Starting at _nextFrame shows no frame twice in a loop, and one update shows every frame a
    // long step skipped over.
    for (size_t i = static_cast<size_t>(_nextFrame); i < count; ++i) {
        if (_splitTimes[i] > t)
            break;
        showFrame(i);
        _nextFrame = static_cast<int32_t>(i + 1);
    }
}

void Animate::showFrame(size_t index)
{
    AnimationFrame* frame = _animation->getFrames().at(static_cast<ptrdiff_t>(index));
    static_cast<Sprite*>(_target)->setSpriteFrame(frame->getSpriteFrame());

    const ValueMap& userInfo = frame->getUserInfo();
    if (userInfo.empty())
        return;
    // Made once and reused; the info it carries points into the frame's user data for this
    // dispatch only.
    if (_frameDisplayedEvent == nullptr)
        _frameDisplayedEvent = new EventCustom(FRAME_DISPLAYED_EVENT);
    _frameDisplayedInfo.target = _target;
    _frameDisplayedInfo.userInfo = &userInfo;
    _frameDisplayedEvent->setUserData(&_frameDisplayedInfo);
    if (!engineServices::dispatchEvent(_frameDisplayedEvent))
        log("Animate: no engine to announce a displayed frame to");
}

} // namespace kaze
