#pragma once

#include "2d/BlendProtocol.h"
#include "2d/Node.h"
#include "base/EventKeyboard.h"
#include "renderer/CustomCommand.h"

#include <vector>

namespace kaze {

class Acceleration;
class Event;
class EventListener;
class EventListenerAcceleration;
class EventListenerKeyboard;

// What a layer's script events carry (in BasicScriptData::value, the layer being the native
// object): the touch phase (0 began, 1 moved, 2 ended, 3 cancelled) with the touch or touches,
// a key code, or an acceleration.
struct LayerScriptData
{
    int phase = 0;
    Touch* touch = nullptr;
    const std::vector<Touch*>* touches = nullptr;
    Event* event = nullptr;
    int keyCode = 0;
    Acceleration* acceleration = nullptr;
};

// A window-sized node that can take input: it registers, on request, a touch listener (one
// touch at a time or all at once), an accelerometer listener and a keyboard listener, each
// calling the layer's overridable handlers and ranked by the layer's place in the scene graph.
// The layer receives input only while it is in the running scene.
class Layer : public Node
{
public:
    enum class TouchMode { ALL_AT_ONCE = 0, ONE_BY_ONE = 1 };

    // Null when there is no engine to give the window size.
    static Layer* create();

    std::string getDescription() const override;
    // The content size becomes the window size; false without an installed engine context,
    // which alone knows that size.
    bool init() override;

    // Entry points for subclasses; they do nothing here.
    virtual bool kzTouchBegan(Touch*, Event*) { return false; }
    virtual void kzTouchMoved(Touch*, Event*) {}
    virtual void kzTouchEnded(Touch*, Event*) {}
    virtual void kzTouchCancelled(Touch*, Event*) {}
    virtual void kzTouchesBegan(const std::vector<Touch*>&, Event*) {}
    virtual void kzTouchesMoved(const std::vector<Touch*>&, Event*) {}
    virtual void kzTouchesEnded(const std::vector<Touch*>&, Event*) {}
    virtual void kzTouchesCancelled(const std::vector<Touch*>&, Event*) {}

    // The layer's own listeners call these. onTouchBegan claims every touch.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);

    virtual void didAccelerate(Acceleration*) {}
    virtual void onAcceleration(Acceleration* acceleration, Event* event);
    virtual void registerWithTouchDispatcher() {}

    // Both rebuild the touch listener when touch is enabled.
    virtual void setTouchMode(TouchMode mode);
    virtual TouchMode getTouchMode() const { return _touchMode; }
    virtual void setSwallowsTouches(bool swallowsTouches);
    virtual bool isSwallowsTouches() const { return _swallowsTouches; }

    virtual bool isAccelerometerEnabled() const { return _accelerometerEnabled; }
    // Also switches the device's accelerometer.
    virtual void setAccelerometerEnabled(bool enabled);
    // Reaches the device only while the accelerometer is on and the layer is running.
    virtual void setAccelerometerInterval(double interval);

    virtual bool isKeyboardEnabled() const { return _keyboardEnabled; }
    virtual void setKeyboardEnabled(bool enabled);
    virtual void keyPressed(int) {}
    virtual void keyReleased(int) {}
    virtual void onKeyPressed(EventKeyboard::KeyCode keyCode, Event* event);
    virtual void onKeyReleased(EventKeyboard::KeyCode keyCode, Event* event);
    virtual bool isKeypadEnabled() const { return _keyboardEnabled; }
    virtual void setKeypadEnabled(bool enabled) { setKeyboardEnabled(enabled); }
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}

    // Registers or removes the touch listener chosen by the touch mode.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }

protected:
    Layer();

    bool _touchEnabled = false;
    bool _accelerometerEnabled = false;
    bool _keyboardEnabled = false;
    // Registered listeners; the event dispatcher keeps them alive.
    EventListener* _touchListener = nullptr;
    EventListenerKeyboard* _keyboardListener = nullptr;
    EventListenerAcceleration* _accelerationListener = nullptr;
    TouchMode _touchMode = TouchMode::ALL_AT_ONCE;
    bool _swallowsTouches = true;
};

// A layer filled with one colour and opacity: a quad over its content size, drawn by a
// render command of its own.
class LayerColor : public Layer, public BlendProtocol
{
public:
    // Transparent black over the window. Null when the initialisation fails.
    static LayerColor* create();
    // Null when the initialisation fails.
    static LayerColor* createWithColor(const Color4B& color, float width, float height);
    static LayerColor* createWithColor(const Color4B& color);
    // The same as createWithColor with a size.
    static LayerColor* create(const Color4B& color, float width, float height)
    {
        return createWithColor(color, width, height);
    }

    std::string getDescription() const override;
    void setContentSize(const Size& contentSize) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    bool init() override;
    void updateColor() override;

    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }

    // False when the layer cannot be initialised (no engine context).
    bool initWithColor(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color);

    // Corners in node space and their colours, in triangle-strip order: (0, 0), (w, 0),
    // (0, h), (w, h).
    const Vec2* getSquareVertices() const { return _squareVertices; }
    const Color4F* getSquareColors() const { return _squareColors; }

protected:
    LayerColor();

    void onDraw(const Mat4& transform, uint32_t flags);

    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    Vec2 _squareVertices[4];
    Color4F _squareColors[4];
    CustomCommand _customCommand;
    // The corners through the model-view, for the program without one.
    Vec3 _noMVPVertices[4];
};

// A colour layer whose colour runs from a start colour (the node's colour) to an end colour
// along a direction. With compressed interpolation the whole range shows at the corners for
// any direction that is not along an axis.
class LayerGradient : public LayerColor
{
public:
    // Opaque black to opaque black, downwards.
    static LayerGradient* create();

    std::string getDescription() const override;
    bool init() override;
    void updateColor() override;

    bool initWithColor(const Color4B& start, const Color4B& end);
    bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector);

    void setStartColor(const Color3B& color) { setColor(color); }
    const Color3B& getStartColor() const { return _realColor; }
    void setEndColor(const Color3B& color);
    const Color3B& getEndColor() const { return _endColor; }
    uint8_t getStartOpacity() const { return _startOpacity; }
    uint8_t getEndOpacity() const { return _endOpacity; }
    // From the start colour towards the end colour; (0, 0) gives a solid layer.
    void setVector(const Vec2& vector);
    const Vec2& getVector() const { return _alongVector; }
    bool isCompressedInterpolation() const { return _compressedInterpolation; }

protected:
    LayerGradient() = default;

    Color3B _endColor = Color3B::BLACK;
    uint8_t _startOpacity = 255;
    uint8_t _endOpacity = 255;
    Vec2 _alongVector = Vec2(0.0f, -1.0f);
    bool _compressedInterpolation = true;
};

} // namespace kaze
