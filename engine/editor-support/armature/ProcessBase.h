#pragma once

#include "base/Ref.h"

namespace kazestudio {

// Phases of a playback clock.
enum LoopType
{
    // A movement of no length: one pose that never advances.
    LOOP_STILL_POSE = -4,
    // Blending in, then one pass.
    LOOP_BLEND_IN_ONCE = -3,
    // Blending in, then passes for ever.
    LOOP_BLEND_IN_LOOP = -2,
    LOOP_LOOPING = 0,
    // Before the first play; advances like looping.
    LOOP_INITIAL = 1,
    // Blended in, playing its one pass.
    LOOP_SINGLE_PASS = 2,
};

// The playback clock of an armature's animation and of each bone's tween: it counts editor
// frames (60 a second) times its scale, through a blend-in phase of durationTo frames and then
// passes of durationTween frames, and hands each advanced step to updateHandler.
class ProcessBase : public kaze::Ref
{
public:
    // Frames of the editor per second.
    static constexpr float kFrameInterval = 1.0f / 60;

    ProcessBase() = default;

    // Starts a blend-in phase of durationTo frames; subclasses use the rest.
    virtual void play(int durationTo, int durationTween, int loop, int tweenEasing);
    virtual void pause();
    virtual void resume();
    virtual void stop();
    // Advances the clock unless it is complete or paused; a clock of no length, and a step of
    // more than a second, advance nothing (such a frame is dropped, not caught up).
    virtual void update(float dt);
    // The frame index of the progress in the current phase.
    virtual int getCurrentFrameIndex();
    virtual void setProcessScale(float scale) { _processScale = scale; }
    virtual float getProcessScale() const { return _processScale; }
    virtual void setIsPause(bool pause) { _isPause = pause; }
    virtual bool isPause() const { return _isPause; }
    virtual void setIsComplete(bool complete) { _isComplete = complete; }
    virtual bool isComplete() const { return _isComplete; }
    virtual void setIsPlaying(bool playing) { _isPlaying = playing; }
    virtual bool isPlaying() const { return _isPlaying; }
    virtual float getCurrentPercent() const { return _currentPercent; }
    virtual int getRawDuration() const { return _rawDuration; }
    // Jumps: a blend-in phase becomes the pass it leads to.
    virtual void gotoFrame(int frameIndex);

    int getLoopType() const { return _loopType; }
    int getDurationTween() const { return _durationTween; }
    float getCurrentFrame() const { return _currentFrame; }
    int getNextFrameIndex() const { return _nextFrameIndex; }

protected:
    // Called at the end of every advancing update.
    virtual void updateHandler() {}

    float _processScale = 1.0f;
    bool _isPause = true;
    bool _isComplete = true;
    bool _isPlaying = false;
    // Progress of the current phase: 0 at its start, 1 or more at its end.
    float _currentPercent = 0.0f;
    int _rawDuration = 0;
    int _loopType = LOOP_INITIAL;
    int _tweenEasing = 0;
    float _frameInterval = kFrameInterval;
    int _durationTween = 0;
    // Frames elapsed in the current phase.
    float _currentFrame = 0.0f;
    int _curFrameIndex = 0;
    // Length of the current phase in frames.
    int _nextFrameIndex = 0;
};

} // namespace kazestudio
