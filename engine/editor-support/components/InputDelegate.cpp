/*
 * Keeps one retained listener per input kind and registers it with the engine's event dispatcher
 * at a fixed priority while that kind's flag is on. Each listener's lambdas forward to the
 * delegate's virtual callbacks. Changing the touch mode or priority while touch is on drops the
 * touch listener and builds a new one, and the destructor removes any listener still registered.
 */
#include "editor-support/components/InputDelegate.h"

#include "2d/EventDispatcher.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouchAllAtOnce.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/internal/EngineServices.h"
#include "platform/Device.h"

namespace kazestudio {

namespace {

// Fixed priority of the keyboard and accelerometer listeners; the touch listener uses
// _touchPriority instead, which also starts at -1.
constexpr int kInputPriority = -1;

void add(kaze::EventListener* listener, int priority)
{
    // With no dispatcher the listener stays unregistered, though the delegate still holds its
    // reference.
    if (kaze::EventDispatcher* dispatcher = kaze::engineServices::eventDispatcher())
        dispatcher->addEventListenerWithFixedPriority(listener, priority);
}

// Unregisters and forgets the listener.
void remove(kaze::EventListener*& listener)
{
    if (listener == nullptr)
        return;
    if (kaze::EventDispatcher* dispatcher = kaze::engineServices::eventDispatcher())
        dispatcher->removeEventListener(listener);
    // The reference taken when the listener was built is dropped even when no dispatcher was
    // found.
    kaze::safeRelease(listener);
}

} // namespace

InputDelegate::~InputDelegate()
{
    // Each listener's lambdas capture this, so all three are unregistered here before the object
    // they call into is gone.
    remove(_touchListener);
    remove(_keyboardListener);
    remove(_accelerometerListener);
    kaze::Device::setAccelerometerEnabled(false);
}

void InputDelegate::setTouchEnabled(bool enabled)
{
    // Without this return, a repeated call would build and register a second listener over the
    // first.
    if (enabled == _touchEnabled)
        return;
    _touchEnabled = enabled;
    if (!enabled) {
        remove(_touchListener);
        return;
    }
    // Any nonzero mode, 1 or -1 alike, gives the one-by-one listener; only 0 gives the all-at-once
    // one.
    if (_touchMode != 0) {
        auto* listener = kaze::EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [this](kaze::Touch* touch, kaze::Event* event) { return onTouchBegan(touch, event); };
        listener->onTouchMoved = [this](kaze::Touch* touch, kaze::Event* event) { onTouchMoved(touch, event); };
        listener->onTouchEnded = [this](kaze::Touch* touch, kaze::Event* event) { onTouchEnded(touch, event); };
        listener->onTouchCancelled = [this](kaze::Touch* touch, kaze::Event* event) { onTouchCancelled(touch, event); };
        _touchListener = listener;
    } else {
        auto* listener = kaze::EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = [this](const std::vector<kaze::Touch*>& touches, kaze::Event* event) {
            onTouchesBegan(touches, event);
        };
        listener->onTouchesMoved = [this](const std::vector<kaze::Touch*>& touches, kaze::Event* event) {
            onTouchesMoved(touches, event);
        };
        listener->onTouchesEnded = [this](const std::vector<kaze::Touch*>& touches, kaze::Event* event) {
            onTouchesEnded(touches, event);
        };
        listener->onTouchesCancelled = [this](const std::vector<kaze::Touch*>& touches, kaze::Event* event) {
            onTouchesCancelled(touches, event);
        };
        _touchListener = listener;
    }
    // The delegate keeps a reference to find the listener again.
    _touchListener->retain();
    add(_touchListener, _touchPriority);
}

void InputDelegate::setTouchMode(int mode)
{
    if (mode == _touchMode)
        return;
    _touchMode = mode;
    // The new mode is stored first, so the off-then-on pair below builds the listener for the new
    // mode. While touch is off, only the stored value changes.
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void InputDelegate::setTouchPriority(int priority)
{
    if (priority == _touchPriority)
        return;
    _touchPriority = priority;
    // As in setTouchMode, the off-then-on pair re-registers the touch listener at the new
    // priority.
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void InputDelegate::setAccelerometerEnabled(bool enabled)
{
    if (enabled == _accelerometerEnabled)
        return;
    _accelerometerEnabled = enabled;
    // The old listener goes before the device is switched, and a new one is made only when turning
    // on.
    remove(_accelerometerListener);
    kaze::Device::setAccelerometerEnabled(enabled);
    if (!enabled)
        return;
    _accelerometerListener = kaze::EventListenerAcceleration::create(
        [this](kaze::Acceleration* acceleration, kaze::Event* event) { onAcceleration(acceleration, event); });
    _accelerometerListener->retain();
    add(_accelerometerListener, kInputPriority);
}

void InputDelegate::setKeypadEnabled(bool enabled)
{
    if (enabled == _keypadEnabled)
        return;
    _keypadEnabled = enabled;
    if (!enabled) {
        remove(_keyboardListener);
        return;
    }
    auto* listener = kaze::EventListenerKeyboard::create();
    listener->onKeyPressed = [this](kaze::EventKeyboard::KeyCode key, kaze::Event* event) { onKeyPressed(key, event); };
    listener->onKeyReleased = [this](kaze::EventKeyboard::KeyCode key, kaze::Event* event) { onKeyReleased(key, event); };
    _keyboardListener = listener;
    _keyboardListener->retain();
    add(_keyboardListener, kInputPriority);
}

// Samples arrive here only while the listener made by setAccelerometerEnabled(true) is registered.
void InputDelegate::onAcceleration(kaze::Acceleration*, kaze::Event*)
{
}

void InputDelegate::onKeyPressed(kaze::EventKeyboard::KeyCode, kaze::Event*)
{
}

void InputDelegate::onKeyReleased(kaze::EventKeyboard::KeyCode, kaze::Event*)
{
}

// Called only through the one-by-one listener of a nonzero touch mode, as are the three
// single-touch callbacks below.
bool InputDelegate::onTouchBegan(kaze::Touch*, kaze::Event*)
{
    return true;
}

void InputDelegate::onTouchMoved(kaze::Touch*, kaze::Event*)
{
}

void InputDelegate::onTouchEnded(kaze::Touch*, kaze::Event*)
{
}

void InputDelegate::onTouchCancelled(kaze::Touch*, kaze::Event*)
{
}

// The four all-at-once callbacks are reached only while touch is on in mode 0.
void InputDelegate::onTouchesBegan(const std::vector<kaze::Touch*>&, kaze::Event*)
{
}

void InputDelegate::onTouchesMoved(const std::vector<kaze::Touch*>&, kaze::Event*)
{
}

void InputDelegate::onTouchesEnded(const std::vector<kaze::Touch*>&, kaze::Event*)
{
}

void InputDelegate::onTouchesCancelled(const std::vector<kaze::Touch*>&, kaze::Event*)
{
}

} // namespace kazestudio
