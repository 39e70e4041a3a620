/*
 * Moves one bone's pose along its track. play picks the loop type and prepares the first span. On
 * each update, updateHandler steps through the blend-in and loop states, and updateFrameData finds
 * the span that holds the play time. tweenNodeTo then writes _from plus progress times _between
 * into the pose. The span indices and durations persist between calls, and restartSpans zeroes
 * them to force a new search.
 */
#include "editor-support/armature/Tween.h"

#include "base/TweenFunction.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "editor-support/armature/ArmatureData.h"
#include "editor-support/armature/Bone.h"
#include "editor-support/armature/DisplayManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace kazestudio {

namespace {

constexpr double kTweenHalfPi = 3.14159265358979323846 / 2;
// How many parameters the curves that take any read.
constexpr int kCustomCurve = -1;
constexpr int kCustomCurveParams = 8;
constexpr int kFirstElasticCurve = 22;
constexpr int kLastElasticCurve = 24;

// A colour channel between two keyframes, held within int's range.
int channelAt(int from, int between, float percent)
{
    // Example: from 255, between -255 and percent 0.5 give 127.5, truncated to 127.
    const float value = static_cast<float>(from) + static_cast<float>(between) * percent;
    if (std::isnan(value))
        return 0;
    // 2147483647.0f rounds to 2^31, so this catches every float too large to convert; converting
    // an out-of-range float to int is undefined.
    if (value >= 2147483647.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

Tween::~Tween()
{
    kaze::safeRelease(_movementBoneData);
    kaze::safeRelease(_from);
    kaze::safeRelease(_between);
}

bool Tween::init(Bone* bone)
{
    kaze::safeRelease(_from);
    kaze::safeRelease(_between);
    _from = new FrameData();
    _between = new FrameData();
    _bone = bone;
    _tweenData = bone->getTweenData();
    _tweenData->displayIndex = -1;
    // A bone outside an armature gives a tween with no animation, and so no frame events.
    _animation = bone->getArmature() ? bone->getArmature()->getAnimation() : nullptr;
    return true;
}

void Tween::setMovementBoneData(MovementBoneData* data)
{
    kaze::safeAssign(_movementBoneData, data);
}

void Tween::play(MovementBoneData* movementBoneData, int durationTo, int durationTween, int loop, int tweenEasing)
{
    ProcessBase::play(durationTo, durationTween, loop, tweenEasing);
    // Both start in a blend-in state; updateHandler later turns them into a single pass or a loop.
    _loopType = loop != 0 ? LOOP_BLEND_IN_LOOP : LOOP_BLEND_IN_ONCE;

    restartSpans();
    const bool differentTrack = movementBoneData != _movementBoneData;
    setMovementBoneData(movementBoneData);
    FrameData* first = movementBoneData != nullptr ? movementBoneData->getFrameData(0) : nullptr;
    if (first == nullptr) {
        // Nothing to play: the animation hands tweens only tracks with keyframes.
        stop();
        return;
    }

    _rawDuration = static_cast<int>(movementBoneData->duration);
    _tweenData->displayIndex = first->displayIndex;

    // The pose is relative to the bone's rest transform, as the keyframes are (see Bone::update).
    if (_rawDuration == 0) {
        // A zero-length track holds one pose: it blends from the current pose to the first
        // keyframe over durationTo, or snaps to it when durationTo is 0.
        _loopType = LOOP_STILL_POSE;
        setBetween(durationTo == 0 ? first : _tweenData, first);
        _frameTweenEasing = 0;
    } else if (movementBoneData->frameList.size() > 1) {
        // Example: durationTween 10 with a track scale of 0.5 gives 5 frames per pass.
        _durationTween = static_cast<int>(static_cast<float>(durationTween) * movementBoneData->scale);
        if (loop != 0 && movementBoneData->delay != 0.0f) {
            // Finds the pose 1 - delay into the pass, then blends from the current pose toward it.
            const float progress = updateFrameData(1.0f - movementBoneData->delay);
            setBetween(_tweenData, tweenNodeTo(progress, _between));
        } else if (!differentTrack || durationTo == 0) {
            setBetween(first, first);
        } else {
            setBetween(_tweenData, first);
        }
    }
    // Writes the start of the prepared span into the pose at once, before the first update.
    tweenNodeTo(0.0f);
}

void Tween::restartSpans()
{
    // Zero spans put any non-negative play time outside [total, total + between), so the next
    // updateFrameData searches the keyframes again.
    _totalDuration = 0;
    _betweenDuration = 0;
    _fromIndex = 0;
    _toIndex = 0;
}

void Tween::complete()
{
    _currentPercent = 1.0f;
    _isComplete = true;
    _isPlaying = false;
}

void Tween::gotoAndPlay(int frameIndex)
{
    ProcessBase::gotoFrame(frameIndex);
    restartSpans();
    _isPlaying = true;
    _isComplete = false;
    _isPause = false;
    // A track of one frame has no progress to speak of.
    _currentPercent = _rawDuration > 1 ? static_cast<float>(_curFrameIndex) / static_cast<float>(_rawDuration - 1) : 0.0f;
    _currentFrame = static_cast<float>(_nextFrameIndex) * _currentPercent;
}

void Tween::gotoAndPause(int frameIndex)
{
    gotoAndPlay(frameIndex);
    pause();
}

void Tween::updateHandler()
{
    if (_currentPercent >= 1.0f) {
        switch (_loopType) {
        case LOOP_STILL_POSE:
        case LOOP_SINGLE_PASS:
            complete();
            break;
        case LOOP_BLEND_IN_ONCE:
            _loopType = LOOP_SINGLE_PASS;
            if (_durationTween < 1) {
                complete();
                break;
            }
            // The overshoot carries into the pass, rescaled from blend frames to track frames:
            // percent 1.2 after a 10-frame blend with durationTween 20 gives 0.2 * 10 / 20 = 0.1,
            // then frame 0.1 * 20 = 2.
            _currentPercent = (_currentPercent - 1.0f) * static_cast<float>(_nextFrameIndex) / static_cast<float>(_durationTween);
            if (_currentPercent >= 1.0f) {
                complete();
                break;
            }
            _nextFrameIndex = _durationTween;
            _currentFrame = _currentPercent * static_cast<float>(_nextFrameIndex);
            restartSpans();
            break;
        case LOOP_BLEND_IN_LOOP: {
            _loopType = LOOP_LOOPING;
            // At least 1, so the division below and the later fmod never use zero.
            _nextFrameIndex = std::max(_durationTween, 1);
            const float delay = _movementBoneData ? _movementBoneData->delay : 0.0f;
            if (delay != 0.0f) {
                // Example: delay 0.25 with 20 frames restarts at frame 15, percent 0.75.
                _currentFrame = (1.0f - delay) * static_cast<float>(_nextFrameIndex);
                _currentPercent = _currentFrame / static_cast<float>(_nextFrameIndex);
            } else {
                _currentPercent = 0.0f;
                _currentFrame = 0.0f;
            }
            restartSpans();
            break;
        }
        default:
            _currentFrame = std::fmod(_currentFrame, static_cast<float>(_nextFrameIndex));
            break;
        }
    }

    float percent = _currentPercent;
    if (_currentPercent < 1.0f && _loopType < 0) {
        // Blending in: an ease-out sine from the old pose.
        _currentPercent = static_cast<float>(std::sin(_currentPercent * kTweenHalfPi));
        percent = _currentPercent;
    }
    // Past the blend-in, the track percent becomes the eased progress inside the current span;
    // during the blend-in, percent drives the span that play prepared.
    if (_loopType >= 0)
        percent = updateFrameData(percent);
    if (_frameTweenEasing != kTweenEasingNone)
        tweenNodeTo(percent);
}

float Tween::updateFrameData(float percent)
{
    const kaze::Vector<FrameData*>& frames = _movementBoneData->frameList;
    const int count = static_cast<int>(frames.size());
    if (count == 0)
        return _currentPercent;
    if (percent > 1.0f && _movementBoneData->delay != 0.0f)
        percent = std::fmod(percent, 1.0f);

    // Example: 31 frames at percent 0.5 gives play time 15.
    const float playTime = percent * static_cast<float>(_rawDuration - 1);
    if (playTime < static_cast<float>(_totalDuration)
        || playTime >= static_cast<float>(_totalDuration) + static_cast<float>(_betweenDuration)) {
        FrameData* first = frames.at(0);
        FrameData* last = frames.at(count - 1);
        if (playTime < static_cast<float>(first->frameID)) {
            setBetween(first, first);
            return _currentPercent;
        }
        if (playTime >= static_cast<float>(last->frameID)) {
            // The first arrival at or past the last keyframe walks once more, raising its event;
            // later arrivals just hold it.
            if (_passLastFrame) {
                setBetween(last, last);
                return _currentPercent;
            }
            _passLastFrame = true;
        } else {
            _passLastFrame = false;
        }

        // Walk the spans from the current one to the one that holds the play time, raising the
        // event of every keyframe passed, so that none is lost when a frame skips keyframes.
        FrameData* from = nullptr;
        FrameData* to = nullptr;
        // Example: keyframes at 0, 10 and 20 with play time 15 after a restart: the first pass
        // takes 0 to 10 and raises frame 0's event, the second takes 10 to 20 and stops.
        do {
            // min keeps the index in range; to wraps to 0 after the last keyframe.
            _fromIndex = std::min(_toIndex, count - 1);
            from = frames.at(_fromIndex);
            _totalDuration = from->frameID;
            _toIndex = _fromIndex + 1 < count ? _fromIndex + 1 : 0;
            to = frames.at(_toIndex);
            if (!from->strEvent.empty() && _animation && !_animation->isIgnoreFrameEvent())
                _animation->frameEvent(_bone, from->strEvent, from->frameID, static_cast<int>(playTime));
            // Landing exactly on a keyframe, or on the last one once passed, ends the walk there.
            if (playTime == static_cast<float>(from->frameID) || (_passLastFrame && _fromIndex == count - 1))
                break;
        } while (playTime < static_cast<float>(from->frameID) || playTime >= static_cast<float>(to->frameID));

        // The difference is taken in 64 bits, so two far-apart frame ids cannot overflow int while
        // subtracting.
        _betweenDuration = static_cast<int>(static_cast<int64_t>(to->frameID) - from->frameID);
        _frameTweenEasing = from->tweenEasing;
        setBetween(from, to, false);
    }

    // Keyframes at the same id give a zero span, and progress 0 avoids dividing by it. Example:
    // play time 15 in the span 10 to 20 gives 0.5.
    float progress = _betweenDuration == 0
                         ? 0.0f
                         : (playTime - static_cast<float>(_totalDuration)) / static_cast<float>(_betweenDuration);
    const int curve = _frameTweenEasing != 0 ? _frameTweenEasing : _tweenEasing;
    // No easing once past the last keyframe.
    if (curve != 0 && curve != kTweenEasingNone && !_passLastFrame)
        progress = kaze::tweenByType(progress, curve, easingParamsFor(curve));
    return progress;
}

const float* Tween::easingParamsFor(int curve) const
{
    // The parameters come from _from, the copy of the span's first keyframe.
    const int available = _from->getEasingParamNumber();
    if (curve == kCustomCurve)
        return available >= kCustomCurveParams ? _from->easingParams.data() : nullptr;
    if (curve >= kFirstElasticCurve && curve <= kLastElasticCurve)
        return available >= 1 ? _from->easingParams.data() : nullptr;
    return nullptr;
}

void Tween::setBetween(FrameData* from, FrameData* to, bool limit)
{
    // From a hidden display into a shown one, the span sits on `to` with no motion; into a hidden
    // one, it stays on `from`.
    if (from->displayIndex < 0 && to->displayIndex >= 0) {
        _from->copy(to);
        _between->subtract(to, to, limit);
    } else if (to->displayIndex < 0 && from->displayIndex >= 0) {
        _from->copy(from);
        _between->subtract(to, to, limit);
    } else {
        _from->copy(from);
        _between->subtract(from, to, limit);
    }
    // A keyframe that does not tween is copied whole into the pose at once, rather than reached by
    // interpolation.
    if (!from->isTween) {
        _tweenData->copy(from);
        _tweenData->isTween = true;
    }
    arriveKeyFrame(from);
}

void Tween::arriveKeyFrame(FrameData* keyFrame)
{
    if (keyFrame == nullptr)
        return;
    DisplayManager* displayManager = _bone->getDisplayManager();
    if (!displayManager->isForceChangeDisplay())
        displayManager->changeDisplayWithIndex(keyFrame->displayIndex, false);
    // The z order goes into the pose before the bone reorders by it.
    _tweenData->zOrder = keyFrame->zOrder;
    _bone->updateZOrder();
    _bone->setBlendFunc(keyFrame->blendFunc);
    Armature* childArmature = _bone->getChildArmature();
    if (childArmature && !keyFrame->strMovement.empty())
        childArmature->getAnimation()->play(keyFrame->strMovement, -1, -1);
}

FrameData* Tween::tweenNodeTo(float percent, FrameData* node)
{
    if (node == nullptr)
        node = _tweenData;
    // A span starting on a keyframe that does not tween stays at that keyframe's values
    // throughout.
    const float progress = _from->isTween ? percent : 0.0f;
    // Example: from x 10, between x 20 and progress 0.25 give x 15.
    node->x = _from->x + progress * _between->x;
    node->y = _from->y + progress * _between->y;
    node->scaleX = _from->scaleX + progress * _between->scaleX;
    node->scaleY = _from->scaleY + progress * _between->scaleY;
    node->skewX = _from->skewX + progress * _between->skewX;
    node->skewY = _from->skewY + progress * _between->skewY;
    _bone->setTransformDirty(true);
    if (_between->isUseColorInfo)
        tweenColorTo(progress, node);
    return node;
}

void Tween::tweenColorTo(float percent, FrameData* node)
{
    node->a = channelAt(_from->a, _between->a, percent);
    node->r = channelAt(_from->r, _between->r, percent);
    node->g = channelAt(_from->g, _between->g, percent);
    node->b = channelAt(_from->b, _between->b, percent);
    _bone->updateColor();
}

} // namespace kazestudio
