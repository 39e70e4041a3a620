#pragma once

#include "2d/Action.h"

#include <functional>

namespace kaze {

// Actions that do their whole work at once. Run on a node by themselves they act in the action
// manager's next step; inside a sequence they act when the sequence reaches them.

class Show : public ActionInstant
{
public:
    static Show* create();

    Show* clone() const override;
    ActionInstant* reverse() const override; // a Hide
    void update(float t) override;

private:
    Show() = default;
};

class Hide : public ActionInstant
{
public:
    static Hide* create();

    Hide* clone() const override;
    ActionInstant* reverse() const override; // a Show
    void update(float t) override;

private:
    Hide() = default;
};

// Mirrors the target sprite horizontally (true) or puts it back (false); it changes texture
// coordinates only, never the scale.
class FlipX : public ActionInstant
{
public:
    static FlipX* create(bool flipX);

    FlipX* clone() const override;
    FlipX* reverse() const override; // the opposite flip
    void update(float t) override;

private:
    FlipX() = default;

    bool _flipX = false;
};

// Removes the target from its parent; with cleanup, its actions and timers stop too, this one
// among them.
class RemoveSelf : public ActionInstant
{
public:
    static RemoveSelf* create(bool isNeedCleanUp = true);

    RemoveSelf* clone() const override;
    RemoveSelf* reverse() const override;
    void update(float t) override;

private:
    RemoveSelf() = default;

    bool _isNeedCleanUp = true;
};

// Calls a function; an empty one makes the action do nothing.
class CallFunc : public ActionInstant
{
public:
    static CallFunc* create(const std::function<void()>& function);

    CallFunc* clone() const override;
    CallFunc* reverse() const override; // its own clone
    void update(float t) override;
    // The call itself.
    virtual void execute();

protected:
    CallFunc() = default;

private:
    std::function<void()> _function;
};

// Calls a function with the target node.
class CallFuncN : public CallFunc
{
public:
    static CallFuncN* create(const std::function<void(Node*)>& function);

    CallFuncN* clone() const override;
    CallFuncN* reverse() const override; // its own clone
    void execute() override;

private:
    CallFuncN() = default;

    std::function<void(Node*)> _functionN;
};

} // namespace kaze
