#pragma once

#include "base/Ref.h"

#include <string>

namespace kaze {

class Node;

// Something that can make a fresh copy of itself.
class Clonable
{
public:
    virtual ~Clonable() = default;
    virtual Clonable* clone() const = 0;
};

// A timed change applied to one node. The ActionManager starts an action on its node, steps it
// once per frame until it is done, then stops and releases it. An action runs on one node at a
// time: it keeps a single target.
class Action : public Ref, public Clonable
{
public:
    static constexpr int INVALID_TAG = -1;

    ~Action() override = default;

    // "<Action | Tag = n", without a closing bracket.
    virtual std::string getDescription() const;
    // A new autoreleased action of the same kind and parameters that has never run.
    Action* clone() const override = 0;
    // A new autoreleased action that plays this one backwards, or null when there is none.
    virtual Action* reverse() const = 0;
    virtual bool isDone() const { return true; }
    virtual void startWithTarget(Node* target);
    // Clears the target; the original target stays known.
    virtual void stop();
    // Advances the action by dt seconds.
    virtual void step(float dt);
    // Applies the state at progress t (0 the start, 1 the end).
    virtual void update(float t);

    Node* getTarget() const { return _target; }
    void setTarget(Node* target) { _target = target; }
    // The node the action was last started with; the manager files the action under it.
    Node* getOriginalTarget() const { return _originalTarget; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

protected:
    Action() = default;

    Node* _originalTarget = nullptr; // not retained
    Node* _target = nullptr;         // not retained; null while the action is not running
    int _tag = INVALID_TAG;
};

// An action with a length in seconds.
class FiniteTimeAction : public Action
{
public:
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override = 0;

    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }

protected:
    float _duration = 0.0f;
};

// An action that runs over its duration. Its progress is elapsed / duration, clamped to
// 0 ... 1; the frame in which it starts shows progress 0, and its last update is exactly 1.
class ActionInterval : public FiniteTimeAction
{
public:
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override = 0;

    bool isDone() const override { return _elapsed >= _duration; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;

    float getElapsed() const { return _elapsed; }

    // A duration of 0 is stored as FLT_EPSILON, so progress is never a division by zero.
    bool initWithDuration(float duration);

protected:
    float _elapsed = 0.0f;
    bool _firstTick = true;
};

// An action that does its whole work in one step: update(1), and it is done.
class ActionInstant : public FiniteTimeAction
{
public:
    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override = 0;

    bool isDone() const override { return true; }
    void step(float dt) override;
};

} // namespace kaze
