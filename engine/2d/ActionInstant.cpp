/*
 * Implements the instant actions: each create allocates the action with new, stores its one
 * setting and autoreleases it, so a caller that keeps the action must retain it. The work happens
 * in update, which ignores its progress argument. Each reverse builds a fresh action: Show and
 * Hide return each other, FlipX returns the opposite flip, and RemoveSelf, CallFunc and CallFuncN
 * return a copy of themselves.
 */
#include "2d/ActionInstant.h"

#include "2d/Node.h"
#include "2d/Sprite.h"
#include "base/Log.h"

namespace kaze {

namespace {

// Returns the same pointer it was given, so a factory can build and return its action in one
// expression.
template <class T>
T* autoreleasedInstant(T* action)
{
    action->autorelease();
    return action;
}

} // namespace

Show* Show::create()
{
    return autoreleasedInstant(new Show());
}

Show* Show::clone() const
{
    return create();
}

ActionInstant* Show::reverse() const
{
    return Hide::create();
}

// The visibility is set again on every call, whatever it was.
void Show::update(float)
{
    if (_target)
        _target->setVisible(true);
}

Hide* Hide::create()
{
    return autoreleasedInstant(new Hide());
}

Hide* Hide::clone() const
{
    return create();
}

ActionInstant* Hide::reverse() const
{
    return Show::create();
}

void Hide::update(float)
{
    if (_target)
        _target->setVisible(false);
}

FlipX* FlipX::create(bool flipX)
{
    auto* action = new FlipX();
    action->_flipX = flipX;
    return autoreleasedInstant(action);
}

FlipX* FlipX::clone() const
{
    return create(_flipX);
}

// FlipX(true) reverses to FlipX(false), and FlipX(false) to FlipX(true).
FlipX* FlipX::reverse() const
{
    return create(!_flipX);
}

void FlipX::update(float)
{
    if (!_target)
        return;
    // Only a sprite has texture coordinates to mirror; any other node is left as it is.
    if (auto* sprite = dynamic_cast<Sprite*>(_target))
        sprite->setFlippedX(_flipX);
    else
        log("FlipX: the target is not a sprite");
}

RemoveSelf* RemoveSelf::create(bool isNeedCleanUp)
{
    auto* action = new RemoveSelf();
    action->_isNeedCleanUp = isNeedCleanUp;
    return autoreleasedInstant(action);
}

RemoveSelf* RemoveSelf::clone() const
{
    return create(_isNeedCleanUp);
}

// Removal has no opposite, so the reverse is a copy with the same cleanup flag.
RemoveSelf* RemoveSelf::reverse() const
{
    return create(_isNeedCleanUp);
}

void RemoveSelf::update(float)
{
    // The action manager holds the node until the end of its turn, so it outlives this call.
    if (_target)
        _target->removeFromParentAndCleanup(_isNeedCleanUp);
}

CallFunc* CallFunc::create(const std::function<void()>& function)
{
    auto* action = new CallFunc();
    action->_function = function;
    return autoreleasedInstant(action);
}

CallFunc* CallFunc::clone() const
{
    return create(_function);
}

CallFunc* CallFunc::reverse() const
{
    return clone();
}

// execute is virtual, so when a CallFuncN runs through this update, its own execute runs instead
// of calling _function.
void CallFunc::update(float)
{
    execute();
}

void CallFunc::execute()
{
    if (_function)
        _function();
}

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& function)
{
    auto* action = new CallFuncN();
    action->_functionN = function;
    return autoreleasedInstant(action);
}

CallFuncN* CallFuncN::clone() const
{
    return create(_functionN);
}

CallFuncN* CallFuncN::reverse() const
{
    return clone();
}

// The target is read at call time, so the function gets the node the action is running on now.
void CallFuncN::execute()
{
    if (_functionN)
        _functionN(_target);
}

} // namespace kaze
