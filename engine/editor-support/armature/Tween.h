#pragma once

#include "editor-support/armature/ProcessBase.h"

namespace kazestudio {

class ArmatureAnimation;
class Bone;
class FrameData;
class MovementBoneData;

// A bone's keyframe tween. When a movement starts, the armature's animation hands it the bone's
// track; each frame it then writes the bone's pose (tweenData) between the two keyframes around
// the play time, eased by the span's curve, after blending in from the pose the bone had. It
// raises the frame events of the keyframes it passes and applies their display, z order, blend
// function and child-armature movement. Owned by its bone.
class Tween : public ProcessBase
{
public:
    Tween() = default;
    ~Tween() override;

    // Works on `bone`'s pose; the display index of the pose becomes -1.
    virtual bool init(Bone* bone);
    using ProcessBase::play;
    // Starts the track: a blend-in of durationTo frames from the current pose (none when the
    // track is the one played before, or durationTo is 0), then the keyframes; a looping track
    // with a delay starts 1 - delay into its pass.
    virtual void play(MovementBoneData* movementBoneData, int durationTo, int durationTween, int loop, int tweenEasing);
    // Jumps to the frame (no frame events: the animation ignores them meanwhile) and plays on.
    virtual void gotoAndPlay(int frameIndex);
    virtual void gotoAndPause(int frameIndex);
    // Retains the track.
    virtual void setMovementBoneData(MovementBoneData* data);
    virtual MovementBoneData* getMovementBoneData() const { return _movementBoneData; }
    // Finds the span that holds the play time at `percent` of the track (raising the events of
    // the keyframes passed on the way) and answers the eased progress within it.
    virtual float updateFrameData(float percent);
    // Prepares the span from `from` to `to` and arrives at `from`. A span into or out of a hidden
    // display does not move.
    virtual void setBetween(FrameData* from, FrameData* to, bool limit = true);
    // The pose at `percent` of the span, written into `node` (the bone's pose for null).
    virtual FrameData* tweenNodeTo(float percent, FrameData* node = nullptr);
    virtual void tweenColorTo(float percent, FrameData* node);
    // The keyframe's display, z order, blend function and child-armature movement.
    virtual void arriveKeyFrame(FrameData* keyFrame);

    void setAnimation(ArmatureAnimation* animation) { _animation = animation; }
    ArmatureAnimation* getAnimation() const { return _animation; }

protected:
    void updateHandler() override;

private:
    // The span's parameters when the curve reads that many: eight for the custom curve, one for
    // the elastic curves; none otherwise.
    const float* easingParamsFor(int curve) const;
    void complete();
    void restartSpans();

    MovementBoneData* _movementBoneData = nullptr;
    FrameData* _tweenData = nullptr; // the bone's
    FrameData* _from = nullptr;
    FrameData* _between = nullptr;
    Bone* _bone = nullptr; // not retained: the owner
    int _frameTweenEasing = 0;
    int _betweenDuration = 0;
    int _totalDuration = 0;
    int _fromIndex = 0;
    int _toIndex = 0;
    ArmatureAnimation* _animation = nullptr; // not retained
    bool _passLastFrame = false;
};

} // namespace kazestudio
