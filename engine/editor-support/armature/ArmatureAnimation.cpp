/*
 * The armature's movement player: play looks a movement up in the animation data, gives each bone
 * that has a track in it that track on the bone's tween, and applies the first pose at once. Each
 * update advances the ProcessBase clock, then every collected tween, then delivers the events
 * queued meanwhile, frame events before movement events. updateHandler turns each end of pass into
 * a start, completion or loop event. On completion it calls updateMovementList, which chains a
 * list play by calling play for the next name. With no animation data set, every play logs and
 * starts nothing.
 */
#include "editor-support/armature/ArmatureAnimation.h"

#include "base/Log.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureData.h"
#include "editor-support/armature/Bone.h"
#include "editor-support/armature/Tween.h"

#include <cmath>

namespace kazestudio {

ArmatureAnimation* ArmatureAnimation::create(Armature* armature)
{
    auto* animation = new ArmatureAnimation();
    if (!animation->init(armature)) {
        delete animation;
        return nullptr;
    }
    animation->autorelease();
    return animation;
}

ArmatureAnimation::~ArmatureAnimation()
{
    kaze::safeRelease(_animationData);
    kaze::safeRelease(_movementData);
    kaze::safeRelease(_userObject);
}

bool ArmatureAnimation::init(Armature* armature)
{
    _armature = armature;
    _tweenList.clear();
    return true;
}

void ArmatureAnimation::setAnimationData(AnimationData* data)
{
    if (data != _animationData)
        kaze::safeAssign(_animationData, data);
}

void ArmatureAnimation::setUserObject(kaze::Ref* userObject)
{
    kaze::safeAssign(_userObject, userObject);
}

void ArmatureAnimation::setMovementData(MovementData* data)
{
    kaze::safeAssign(_movementData, data);
}

int ArmatureAnimation::getMovementCount() const
{
    return _animationData ? _animationData->getMovementCount() : 0;
}

void ArmatureAnimation::pause()
{
    for (Tween* tween : _tweenList)
        tween->pause();
    ProcessBase::pause();
}

void ArmatureAnimation::resume()
{
    for (Tween* tween : _tweenList)
        tween->resume();
    ProcessBase::resume();
}

void ArmatureAnimation::stop()
{
    for (Tween* tween : _tweenList)
        tween->stop();
    _tweenList.clear();
    ProcessBase::stop();
}

void ArmatureAnimation::setSpeedScale(float speedScale)
{
    if (speedScale == _speedScale)
        return;
    _speedScale = speedScale;
    // Tweens run at the user factor times the movement's own scale, e.g. speed 2 on a movement of
    // scale 0.5 gives 1; before any play only the user factor counts.
    _processScale = _movementData ? speedScale * _movementData->scale : speedScale;
    if (!_armature)
        return;
    for (Bone* bone : _armature->getBoneList()) {
        bone->getTween()->setProcessScale(_processScale);
        if (Armature* child = bone->getChildArmature())
            child->getAnimation()->setProcessScale(_processScale);
    }
}

void ArmatureAnimation::play(const std::string& movementName, int durationTo, int loop)
{
    MovementData* movement = _animationData ? _animationData->getMovement(movementName) : nullptr;
    if (movement == nullptr) {
        kaze::log("armature %s: no movement %s to play", _armature ? _armature->getName().c_str() : "",
                  movementName.c_str());
        return;
    }
    setMovementData(movement);
    _rawDuration = movement->duration;
    _movementID = movementName;
    _processScale = _speedScale * movement->scale;

    // With -1 the blend-in comes from the movement, e.g. a movement durationTo of 6 blends over 6
    // frames.
    durationTo = durationTo == -1 ? movement->durationTo : durationTo;
    // A durationTween of 0 makes one pass last the raw duration, e.g. 30 frames for a duration of
    // 30.
    const int durationTween = movement->durationTween == 0 ? _rawDuration : movement->durationTween;
    const int tweenEasing = movement->tweenEasing;
    // Any negative loop takes the movement's flag as 1 or 0.
    loop = loop < 0 ? (movement->loop ? 1 : 0) : loop;

    // A direct play leaves any list play; updateMovementList sets the flag back after its own call
    // to play.
    _onMovementList = false;
    ProcessBase::play(durationTo, durationTween, loop, tweenEasing);
    // A movement of no frames is a still pose that completes when the blend-in ends; otherwise
    // updateHandler switches from the blend-in to looping or single pass.
    if (_rawDuration == 0) {
        _loopType = LOOP_STILL_POSE;
    } else {
        _loopType = loop != 0 ? LOOP_BLEND_IN_LOOP : LOOP_BLEND_IN_ONCE;
        // updateHandler takes this as the length of each pass after the blend-in.
        _durationTween = durationTween;
    }

    // Only bones with a track are collected, so pause, resume, stop and update reach only their
    // tweens.
    _tweenList.clear();
    if (!_armature)
        return;
    for (Bone* bone : _armature->getBoneList()) {
        MovementBoneData* track = movement->getMovementBoneData(bone->getName());
        Tween* tween = bone->getTween();
        if (track && !track->frameList.empty()) {
            _tweenList.pushBack(tween);
            // Each track gets the movement's whole duration as its length.
            track->duration = static_cast<float>(movement->duration);
            tween->play(track, durationTo, durationTween, loop, tweenEasing);
            tween->setProcessScale(_processScale);
            if (Armature* child = bone->getChildArmature())
                child->getAnimation()->setProcessScale(_processScale);
        } else if (!bone->isIgnoreMovementBoneData()) {
            bone->changeDisplayWithIndex(-1, false);
            tween->stop();
        }
    }
    // Applies the first pose now instead of on the next frame.
    _armature->update(0.0f);
}

void ArmatureAnimation::playWithIndex(int index, int durationTo, int loop)
{
    const std::vector<std::string>* names = _animationData ? &_animationData->movementNames : nullptr;
    if (names == nullptr || index < 0 || static_cast<size_t>(index) >= names->size()) {
        kaze::log("armature %s: no movement at index %d to play", _armature ? _armature->getName().c_str() : "", index);
        return;
    }
    play((*names)[static_cast<size_t>(index)], durationTo, loop);
}

void ArmatureAnimation::playWithNames(const std::vector<std::string>& movementNames, int durationTo, bool loop)
{
    _movementList.clear();
    for (const std::string& name : movementNames) {
        if (_animationData && _animationData->getMovement(name))
            _movementList.push_back(name);
        else
            kaze::log("armature %s: no movement %s to play", _armature ? _armature->getName().c_str() : "",
                      name.c_str());
    }
    _movementListLoop = loop;
    _movementListDurationTo = durationTo;
    _onMovementList = true;
    _movementIndex = 0;
    // The list's first movement starts right away.
    updateMovementList();
}

void ArmatureAnimation::playWithIndexes(const std::vector<int>& movementIndexes, int durationTo, bool loop)
{
    std::vector<std::string> names;
    // Without animation data the count is 0, so every index is logged and left out.
    const size_t count = _animationData ? _animationData->movementNames.size() : 0;
    for (int index : movementIndexes) {
        if (index >= 0 && static_cast<size_t>(index) < count)
            names.push_back(_animationData->movementNames[static_cast<size_t>(index)]);
        else
            kaze::log("armature %s: no movement at index %d to play", _armature ? _armature->getName().c_str() : "",
                      index);
    }
    _movementList = names;
    _movementListLoop = loop;
    _movementListDurationTo = durationTo;
    _onMovementList = true;
    _movementIndex = 0;
    updateMovementList();
}

void ArmatureAnimation::updateMovementList()
{
    if (!_onMovementList || _movementList.empty())
        return;
    // Looping lists wrap: of three names, index 2 plays the third and resets the index to 0.
    if (_movementListLoop) {
        const std::string name = _movementList[_movementIndex];
        _movementIndex = (_movementIndex + 1) % _movementList.size();
        // Each list entry plays with loop 0 so that it completes, and its completion starts the
        // next.
        play(name, _movementListDurationTo, 0);
    } else if (_movementIndex < _movementList.size()) {
        const std::string name = _movementList[_movementIndex++];
        play(name, _movementListDurationTo, 0);
    }
    // play cleared the flag; setting it again keeps the completions chaining.
    _onMovementList = true;
}

void ArmatureAnimation::gotoAndPlay(int frameIndex)
{
    if (_movementData == nullptr || frameIndex < 0 || frameIndex >= _movementData->duration)
        return;
    // The previous flag is kept so that the tweens' jump raises no frame events and the caller's
    // setting comes back afterwards.
    const bool ignoreFrameEvent = _ignoreFrameEvent;
    _ignoreFrameEvent = true;
    _isPlaying = true;
    _isComplete = false;
    _isPause = false;
    ProcessBase::gotoFrame(frameIndex);
    // A movement of one frame has no progress to speak of.
    const int duration = _movementData->duration;
    // Progress over the movement, e.g. frame 5 of a duration of 11 gives 0.5.
    _currentPercent = duration > 1 ? static_cast<float>(_curFrameIndex) / static_cast<float>(duration - 1) : 0.0f;
    _currentFrame = static_cast<float>(_nextFrameIndex) * _currentPercent;
    for (Tween* tween : _tweenList)
        tween->gotoAndPlay(frameIndex);
    if (_armature)
        _armature->update(0.0f);
    _ignoreFrameEvent = ignoreFrameEvent;
}

void ArmatureAnimation::gotoAndPause(int frameIndex)
{
    gotoAndPlay(frameIndex);
    // The jump applies its pose before the pause freezes it.
    pause();
}

void ArmatureAnimation::update(float dt)
{
    ProcessBase::update(dt);
    // A tween's keyframe may start a movement elsewhere; the list is read afresh each step.
    for (ptrdiff_t i = 0; i < _tweenList.size(); ++i)
        _tweenList.at(i)->update(dt);

    if ((!_frameEventQueue.empty() || !_movementEventQueue.empty()) && _armature) {
        // A receiver may remove the armature: it lives to the end of the frame.
        _armature->retain();
        _armature->autorelease();
    }

    // Each event is copied and popped before delivery, so events a receiver queues are delivered
    // in this same loop.
    while (!_frameEventQueue.empty()) {
        const FrameEventRecord event = _frameEventQueue.front();
        _frameEventQueue.pop_front();
        // While a frame event is delivered, plays and jumps in the receiver raise no frame events;
        // the flag is then set to false.
        _ignoreFrameEvent = true;
        if (_frameTarget && _frameSelector)
            (_frameTarget->*_frameSelector)(event.bone, event.frameEventName, event.originFrameIndex,
                                            event.currentFrameIndex);
        if (_frameListener)
            _frameListener(event.bone, event.frameEventName, event.originFrameIndex, event.currentFrameIndex);
        _ignoreFrameEvent = false;
    }

    // Movement events come after every frame event of the update.
    while (!_movementEventQueue.empty()) {
        const MovementEventRecord event = _movementEventQueue.front();
        _movementEventQueue.pop_front();
        if (_movementTarget && _movementSelector)
            (_movementTarget->*_movementSelector)(event.armature, event.type, event.movementID);
        if (_movementListener)
            _movementListener(event.armature, event.type, event.movementID);
    }
}

void ArmatureAnimation::updateHandler()
{
    // Nothing happens until a pass, or the blend-in, reaches its end.
    if (_currentPercent < 1.0f)
        return;
    switch (_loopType) {
    case LOOP_BLEND_IN_ONCE:
        _loopType = LOOP_SINGLE_PASS;
        // The overshoot is rescaled from blend-in frames to pass frames, e.g. a 10-frame blend-in
        // at 1.2 gives frame 2, and a 20-frame pass gives 0.1.
        _currentFrame = (_currentPercent - 1.0f) * static_cast<float>(_nextFrameIndex);
        _currentPercent = _currentFrame / static_cast<float>(_durationTween);
        // If the overshoot covers the whole pass no start event is queued; the loop type is
        // already single pass.
        if (_currentPercent >= 1.0f)
            break;
        _nextFrameIndex = _durationTween;
        movementEvent(_armature, MOVEMENT_START, _movementID);
        break;
    case LOOP_SINGLE_PASS:
    // A still pose completes as soon as its blend-in ends.
    case LOOP_STILL_POSE:
        _currentPercent = 1.0f;
        _isComplete = true;
        _isPlaying = false;
        movementEvent(_armature, MOVEMENT_COMPLETE, _movementID);
        // Completion starts the next movement of a list play, if any.
        updateMovementList();
        break;
    case LOOP_BLEND_IN_LOOP:
        _loopType = LOOP_LOOPING;
        // The leftover carries into the first loop, e.g. 1.3 becomes 0.3.
        _currentPercent = std::fmod(_currentPercent, 1.0f);
        // A zero blend-in length would make fmod divide by zero, so the frame starts at 0.
        _currentFrame = _nextFrameIndex == 0 ? 0.0f : std::fmod(_currentFrame, static_cast<float>(_nextFrameIndex));
        // A pass lasts at least one frame.
        _nextFrameIndex = _durationTween > 0 ? _durationTween : 1;
        movementEvent(_armature, MOVEMENT_START, _movementID);
        break;
    default:
        // Each looping pass wraps the frame back into the pass length.
        _currentFrame = std::fmod(_currentFrame, static_cast<float>(_nextFrameIndex));
        movementEvent(_armature, MOVEMENT_LOOP_COMPLETE, _movementID);
        break;
    }
}

void ArmatureAnimation::movementEvent(Armature* armature, MovementEventType type, const std::string& movementID)
{
    // Events with no receiver registered at the time are dropped, not kept for a later receiver.
    if (hasMovementReceiver())
        _movementEventQueue.push_back({armature, type, movementID});
}

void ArmatureAnimation::frameEvent(Bone* bone, const std::string& frameEventName, int originFrameIndex,
                                   int currentFrameIndex)
{
    if (hasFrameReceiver())
        _frameEventQueue.push_back({bone, frameEventName, originFrameIndex, currentFrameIndex});
}

void ArmatureAnimation::setMovementEventCallFunc(kaze::Ref* target, MovementEventSelector selector)
{
    // The target is not retained; it must outlive its registration.
    _movementTarget = target;
    _movementSelector = selector;
}

void ArmatureAnimation::setFrameEventCallFunc(kaze::Ref* target, FrameEventSelector selector)
{
    _frameTarget = target;
    _frameSelector = selector;
}

void ArmatureAnimation::setMovementEventCallFunc(
    std::function<void(Armature*, MovementEventType, const std::string&)> listener)
{
    _movementListener = std::move(listener);
}

void ArmatureAnimation::setFrameEventCallFunc(std::function<void(Bone*, const std::string&, int, int)> listener)
{
    _frameListener = std::move(listener);
}

} // namespace kazestudio
