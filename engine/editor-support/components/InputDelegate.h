#pragma once

#include "base/EventKeyboard.h"

#include <vector>

namespace kaze {
class Acceleration;
class Event;
class EventListener;
class Touch;
} // namespace kaze

namespace kazestudio {

// Registers up to three listeners with the engine's event dispatcher (touches, keys,
// accelerometer samples) while their flags are on, and forwards every event to one of its
// virtual callbacks, which do nothing here: a derived class supplies them.
class InputDelegate
{
public:
    InputDelegate() = default;
    // Removes the listeners still registered and switches the device's accelerometer off,
    // whoever switched it on.
    virtual ~InputDelegate();
    InputDelegate(const InputDelegate&) = delete;
    InputDelegate& operator=(const InputDelegate&) = delete;

    virtual bool isTouchEnabled() const { return _touchEnabled; }
    // A listener of the touch mode at the touch priority while on.
    virtual void setTouchEnabled(bool enabled);
    virtual bool isAccelerometerEnabled() const { return _accelerometerEnabled; }
    // Switches the device's accelerometer too; samples arrive at priority -1.
    virtual void setAccelerometerEnabled(bool enabled);
    virtual bool isKeypadEnabled() const { return _keypadEnabled; }
    // Keys arrive at priority -1.
    virtual void setKeypadEnabled(bool enabled);
    // 0: all touches at once; anything else: one touch at a time, swallowed once claimed. A
    // change rebuilds an active touch listener.
    virtual void setTouchMode(int mode);
    virtual int getTouchMode() const { return _touchMode; }
    // The touch listener's fixed priority; a change rebuilds an active touch listener.
    virtual void setTouchPriority(int priority);
    virtual int getTouchPriority() const { return _touchPriority; }

    virtual void onAcceleration(kaze::Acceleration* acceleration, kaze::Event* event);
    virtual void onKeyPressed(kaze::EventKeyboard::KeyCode keyCode, kaze::Event* event);
    virtual void onKeyReleased(kaze::EventKeyboard::KeyCode keyCode, kaze::Event* event);
    // Claims every touch.
    virtual bool onTouchBegan(kaze::Touch* touch, kaze::Event* event);
    virtual void onTouchMoved(kaze::Touch* touch, kaze::Event* event);
    virtual void onTouchEnded(kaze::Touch* touch, kaze::Event* event);
    virtual void onTouchCancelled(kaze::Touch* touch, kaze::Event* event);
    virtual void onTouchesBegan(const std::vector<kaze::Touch*>& touches, kaze::Event* event);
    virtual void onTouchesMoved(const std::vector<kaze::Touch*>& touches, kaze::Event* event);
    virtual void onTouchesEnded(const std::vector<kaze::Touch*>& touches, kaze::Event* event);
    virtual void onTouchesCancelled(const std::vector<kaze::Touch*>& touches, kaze::Event* event);

private:
    bool _touchEnabled = false;
    kaze::EventListener* _touchListener = nullptr;
    bool _accelerometerEnabled = false;
    kaze::EventListener* _accelerometerListener = nullptr;
    bool _keypadEnabled = false;
    kaze::EventListener* _keyboardListener = nullptr;
    int _touchPriority = -1;
    int _touchMode = 0;
};

} // namespace kazestudio
