#pragma once

#include "base/Vector.h"
#include "editor-support/armature/ProcessBase.h"
#include "editor-support/armature/Tween.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace kazestudio {

class AnimationData;
class Armature;
class Bone;
class MovementData;

// What a movement event reports.
enum MovementEventType
{
    // The blend-in ended and the movement's first pass begins.
    MOVEMENT_START = 0,
    // A single-pass movement ended.
    MOVEMENT_COMPLETE = 1,
    // A looping movement ended a pass.
    MOVEMENT_LOOP_COMPLETE = 2,
};

// Member functions of a target that receive events: (armature, type, movement name) and
// (bone, event name, the keyframe's start frame, the frame at which it was raised).
using MovementEventSelector = void (kaze::Ref::*)(Armature*, MovementEventType, const std::string&);
using FrameEventSelector = void (kaze::Ref::*)(Bone*, const std::string&, int, int);

// The armature's movement player: starts movements by name, index or list, hands each bone's
// track to the bone's tween, advances its clock and the tweens every frame, and delivers the
// events of the frame once everything has its new pose: the frame events first, then the
// movement events, each oldest first, to the target's member function, then the function.
// While a frame event is delivered, tweens moved by a play or a jump raise none.
// Arguments of -1 leave it to the movement: durationTo -1 takes the movement's blend-in, a
// negative loop its loop flag.
class ArmatureAnimation : public ProcessBase
{
public:
    // A player for `armature`; null when initialisation fails.
    static ArmatureAnimation* create(Armature* armature);
    ArmatureAnimation() = default;
    ~ArmatureAnimation() override;

    virtual bool init(Armature* armature);
    using ProcessBase::play;
    virtual void setAnimationScale(float scale) { setSpeedScale(scale); }
    virtual float getAnimationScale() const { return getSpeedScale(); }
    // The user's speed factor, times the current movement's scale, on every bone's tween and
    // child armature.
    virtual void setSpeedScale(float speedScale);
    virtual float getSpeedScale() const { return _speedScale; }
    // Does nothing: the clock counts editor frames.
    virtual void setFrameInterval(float) {}
    // Starts the movement (a name the data does not hold is logged and plays nothing). Bones
    // without a track in it hide their display and stop, unless they ignore movement data.
    // The first pose is applied before this returns.
    virtual void play(const std::string& movementName, int durationTo = -1, int loop = -1);
    virtual void playByIndex(int index, int durationTo = -1, int loop = -1) { playWithIndex(index, durationTo, loop); }
    // An index outside the movement names is logged and plays nothing.
    virtual void playWithIndex(int index, int durationTo = -1, int loop = -1);
    // Plays each movement once, the next when the previous completes; with `loop` the list
    // starts over at its end. Unknown names and indexes are logged and left out.
    virtual void playWithNames(const std::vector<std::string>& movementNames, int durationTo = -1, bool loop = true);
    virtual void playWithIndexes(const std::vector<int>& movementIndexes, int durationTo = -1, bool loop = true);
    // Jumps to a frame of the current movement (nothing outside it), raising no frame events.
    virtual void gotoAndPlay(int frameIndex);
    virtual void gotoAndPause(int frameIndex);
    // Retained.
    virtual void setAnimationData(AnimationData* data);
    virtual AnimationData* getAnimationData() const { return _animationData; }
    virtual kaze::Ref* getUserObject() { return _userObject; }
    virtual const kaze::Ref* getUserObject() const { return _userObject; }
    // Retained.
    virtual void setUserObject(kaze::Ref* userObject);

    // Each first on every playing tween, then on the animation's own clock.
    void pause() override;
    void resume() override;
    void stop() override;
    // The clock, then every playing tween, then the frame's events.
    void update(float dt) override;

    // Event receivers; a null target or an empty function removes one. Events are recorded only
    // while a receiver of their kind is registered.
    void setMovementEventCallFunc(kaze::Ref* target, MovementEventSelector selector);
    void setFrameEventCallFunc(kaze::Ref* target, FrameEventSelector selector);
    void setMovementEventCallFunc(std::function<void(Armature*, MovementEventType, const std::string&)> listener);
    void setFrameEventCallFunc(std::function<void(Bone*, const std::string&, int, int)> listener);

    // Record an event for delivery at the end of the update.
    void movementEvent(Armature* armature, MovementEventType type, const std::string& movementID);
    void frameEvent(Bone* bone, const std::string& frameEventName, int originFrameIndex, int currentFrameIndex);
    // Starts the next movement of a list play.
    void updateMovementList();

    bool isIgnoreFrameEvent() const { return _ignoreFrameEvent; }
    void setIgnoreFrameEvent(bool ignore) { _ignoreFrameEvent = ignore; }
    const std::string& getCurrentMovementID() const { return _movementID; }
    MovementData* getCurrentMovementData() const { return _movementData; }
    int getMovementCount() const;
    const kaze::Vector<Tween*>& getTweenList() const { return _tweenList; }

protected:
    void updateHandler() override;

private:
    struct FrameEventRecord
    {
        Bone* bone;
        std::string frameEventName;
        int originFrameIndex;
        int currentFrameIndex;
    };
    struct MovementEventRecord
    {
        Armature* armature;
        MovementEventType type;
        std::string movementID;
    };

    void setMovementData(MovementData* data);
    bool hasMovementReceiver() const { return (_movementTarget && _movementSelector) || _movementListener; }
    bool hasFrameReceiver() const { return (_frameTarget && _frameSelector) || _frameListener; }

    AnimationData* _animationData = nullptr;
    float _speedScale = 1.0f;
    // Retained, so that a new animation data or a reloaded file cannot take it away mid-play.
    MovementData* _movementData = nullptr;
    Armature* _armature = nullptr; // not retained: the owner
    std::string _movementID;
    kaze::Vector<Tween*> _tweenList;
    bool _ignoreFrameEvent = false;
    std::deque<FrameEventRecord> _frameEventQueue;
    std::deque<MovementEventRecord> _movementEventQueue;
    std::vector<std::string> _movementList;
    bool _onMovementList = false;
    bool _movementListLoop = false;
    size_t _movementIndex = 0;
    int _movementListDurationTo = -1;
    kaze::Ref* _userObject = nullptr;
    kaze::Ref* _movementTarget = nullptr; // not retained
    MovementEventSelector _movementSelector = nullptr;
    kaze::Ref* _frameTarget = nullptr; // not retained
    FrameEventSelector _frameSelector = nullptr;
    std::function<void(Armature*, MovementEventType, const std::string&)> _movementListener;
    std::function<void(Bone*, const std::string&, int, int)> _frameListener;
};

} // namespace kazestudio
