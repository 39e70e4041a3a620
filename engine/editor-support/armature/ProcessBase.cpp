/*
 * Advances a frame counter through one phase at a time. play opens a phase of durationTo frames,
 * and update moves it by the scale times the elapsed editor frames, then hands over to
 * updateHandler. gotoFrame turns a blend-in phase into the pass it leads to.
 */
#include "editor-support/armature/ProcessBase.h"

#include <cmath>

namespace kazestudio {

void ProcessBase::play(int durationTo, int, int, int tweenEasing)
{
    _isComplete = false;
    _isPause = false;
    _isPlaying = true;
    _currentFrame = 0.0f;
    _nextFrameIndex = durationTo;
    _tweenEasing = tweenEasing;
}

void ProcessBase::pause()
{
    _isPause = true;
    _isPlaying = false;
}

void ProcessBase::resume()
{
    _isPause = false;
    _isPlaying = true;
}

void ProcessBase::stop()
{
    _isComplete = true;
    _isPlaying = false;
}

void ProcessBase::update(float dt)
{
    if (_isComplete || _isPause)
        return;
    if (_rawDuration < 1 || dt > 1.0f)
        return;
    if (_nextFrameIndex < 1) {
        _currentPercent = 1.0f;
        _currentFrame = 0.0f;
    } else {
        // Example: scale 1, dt 1/60 and 9.5 frames into a 10-frame phase give 10.5 frames and
        // percent 1.05, and the frame wraps to 0.5.
        const float frames = _currentFrame + _processScale * (dt / _frameInterval);
        _currentPercent = frames / static_cast<float>(_nextFrameIndex);
        _currentFrame = std::fmod(frames, static_cast<float>(_nextFrameIndex));
    }
    updateHandler();
}

int ProcessBase::getCurrentFrameIndex()
{
    _curFrameIndex = static_cast<int>(_currentPercent * static_cast<float>(_rawDuration - 1));
    return _curFrameIndex;
}

void ProcessBase::gotoFrame(int frameIndex)
{
    if (_loopType == LOOP_BLEND_IN_ONCE)
        _loopType = LOOP_SINGLE_PASS;
    else if (_loopType == LOOP_BLEND_IN_LOOP)
        _loopType = LOOP_LOOPING;
    _curFrameIndex = frameIndex;
    _nextFrameIndex = _durationTween;
}

} // namespace kazestudio
