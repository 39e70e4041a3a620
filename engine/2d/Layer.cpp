/*
 * Implements three layer kinds. Layer builds, on request, a touch, accelerometer or keyboard
 * listener whose lambdas call its virtual handlers, and registers it with the event dispatcher by
 * scene-graph priority. The default handlers pass events to the script engine through the helpers
 * below. LayerColor keeps four corner positions and colours. Each draw queues a custom command
 * whose onDraw sends the corners, already transformed on the CPU, to a program without a
 * model-view matrix. LayerGradient changes only updateColor, mixing start and end colours per
 * corner along a direction.
 */
#include "2d/Layer.h"

#include "2d/EventDispatcher.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouchAllAtOnce.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/ScriptSupport.h"
#include "platform/Device.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

#include <GLES2/gl2.h>

#include <cmath>

namespace kaze {

namespace {

// Sends one of a layer's script events; the caller has checked that a script engine is set
// (a layer has a script type only then).
int sendScriptEvent(int type, Layer* layer, LayerScriptData data)
{
    // Both structs point at the by-value parameter in this frame, so the pointers are only valid
    // during sendEvent.
    BasicScriptData basic{layer, &data};
    ScriptEvent event{type, &basic};
    return ScriptEngineManager::getInstance()->getScriptEngine()->sendEvent(&event);
}

// Returns the script's reply, or 0 when the layer's script type is not Lua. onTouchBegan reads a
// nonzero reply as claiming the touch.
int sendTouchEvent(Layer* layer, int scriptType, int phase, Touch* touch, Event* event)
{
    if (scriptType != kScriptTypeLua)
        return 0;
    LayerScriptData data;
    data.phase = phase;
    data.touch = touch;
    data.event = event;
    return sendScriptEvent(kTouchEvent, layer, data);
}

// The touch vector is passed by address, so the script may use it only during the call. Its reply
// is dropped.
void sendTouchesEvent(Layer* layer, int scriptType, int phase, const std::vector<Touch*>& touches, Event* event)
{
    if (scriptType != kScriptTypeLua)
        return;
    LayerScriptData data;
    data.phase = phase;
    data.touches = &touches;
    data.event = event;
    sendScriptEvent(kTouchesEvent, layer, data);
}

// Two-phase creation: the object is autoreleased only when init succeeds. Otherwise it is deleted
// and null is returned, so callers never get a half-initialised object. The argument must come
// from new.
template <typename T>
T* createInitialised(T* object)
{
    if (object->init()) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

} // namespace

// ---- Layer ----------------------------------------------------------------------------------

Layer* Layer::create()
{
    return createInitialised(new Layer());
}

Layer::Layer()
{
    // The anchor sits at the centre but is ignored for positioning. Menu sets the same pair again
    // after init.
    _ignoreAnchorPointForPosition = true;
    Node::setAnchorPoint(Vec2(0.5f, 0.5f));
}

bool Layer::init()
{
    // An empty optional means there is no engine context. init then fails, and create returns
    // null.
    const std::optional<Size> winSize = engineWinSize();
    if (!winSize)
        return false;
    setContentSize(*winSize);
    return true;
}

std::string Layer::getDescription() const
{
    return "<Layer | Tag = " + std::to_string(_tag) + ">";
}

void Layer::setTouchEnabled(bool enabled)
{
    // Repeating the current state does nothing, so listeners are not rebuilt or doubled.
    if (_touchEnabled == enabled)
        return;
    _touchEnabled = enabled;
    if (!enabled) {
        // Disabling unregisters the listener and forgets it, so the next enable builds a fresh
        // one.
        if (_touchListener && _eventDispatcher)
            _eventDispatcher->removeEventListener(_touchListener);
        _touchListener = nullptr;
        return;
    }
    if (_touchListener)
        return;

    // The swallow flag is read only here. A later change needs a rebuild, which setSwallowsTouches
    // does.
    if (_touchMode == TouchMode::ONE_BY_ONE) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(_swallowsTouches);
        listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
        listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
        listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
        listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
        _touchListener = listener;
    } else {
        auto* listener = EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = [this](const std::vector<Touch*>& touches, Event* event) {
            onTouchesBegan(touches, event);
        };
        listener->onTouchesMoved = [this](const std::vector<Touch*>& touches, Event* event) {
            onTouchesMoved(touches, event);
        };
        listener->onTouchesEnded = [this](const std::vector<Touch*>& touches, Event* event) {
            onTouchesEnded(touches, event);
        };
        listener->onTouchesCancelled = [this](const std::vector<Touch*>& touches, Event* event) {
            onTouchesCancelled(touches, event);
        };
        _touchListener = listener;
    }
    // Scene-graph priority orders dispatch by the layer's place in the tree. Without a dispatcher,
    // the listener is held but not registered.
    if (_eventDispatcher)
        _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
}

void Layer::setTouchMode(TouchMode mode)
{
    if (_touchMode == mode)
        return;
    _touchMode = mode;
    // Turning touch off and on replaces the listener with one of the new mode. Without this, the
    // old one would keep the old mode.
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setSwallowsTouches(bool swallowsTouches)
{
    if (_swallowsTouches == swallowsTouches)
        return;
    _swallowsTouches = swallowsTouches;
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setAccelerometerEnabled(bool enabled)
{
    if (_accelerometerEnabled == enabled)
        return;
    _accelerometerEnabled = enabled;
    // The device switch happens before the listener is rebuilt. Any old listener is always dropped
    // first, so at most one is held.
    Device::setAccelerometerEnabled(enabled);
    if (_accelerationListener && _eventDispatcher)
        _eventDispatcher->removeEventListener(_accelerationListener);
    _accelerationListener = nullptr;
    if (!enabled)
        return;
    _accelerationListener = EventListenerAcceleration::create(
        [this](Acceleration* acceleration, Event* event) { onAcceleration(acceleration, event); });
    if (_eventDispatcher)
        _eventDispatcher->addEventListenerWithSceneGraphPriority(_accelerationListener, this);
}

void Layer::setAccelerometerInterval(double interval)
{
    // The interval is not stored. A call made while the accelerometer is off or the layer is not
    // running has no later effect.
    if (_accelerometerEnabled && _running)
        Device::setAccelerometerInterval(static_cast<float>(interval));
}

void Layer::setKeyboardEnabled(bool enabled)
{
    if (_keyboardEnabled == enabled)
        return;
    _keyboardEnabled = enabled;
    // Same pattern as the accelerometer: drop any old listener, then build a new one only when
    // enabling.
    if (_keyboardListener && _eventDispatcher)
        _eventDispatcher->removeEventListener(_keyboardListener);
    _keyboardListener = nullptr;
    if (!enabled)
        return;
    _keyboardListener = EventListenerKeyboard::create();
    _keyboardListener->onKeyPressed = [this](EventKeyboard::KeyCode key, Event* event) { onKeyPressed(key, event); };
    _keyboardListener->onKeyReleased = [this](EventKeyboard::KeyCode key, Event* event) { onKeyReleased(key, event); };
    if (_eventDispatcher)
        _eventDispatcher->addEventListenerWithSceneGraphPriority(_keyboardListener, this);
}

bool Layer::onTouchBegan(Touch* touch, Event* event)
{
    // With a Lua script, the script's reply decides the claim. Otherwise every touch is claimed,
    // so a swallowing one-by-one listener keeps it from the listeners below.
    if (_scriptType == kScriptTypeLua)
        return sendTouchEvent(this, _scriptType, 0, touch, event) != 0;
    return true;
}

void Layer::onTouchMoved(Touch* touch, Event* event)
{
    // Phases 1, 2 and 3 are moved, ended and cancelled, matching began's 0.
    sendTouchEvent(this, _scriptType, 1, touch, event);
}

void Layer::onTouchEnded(Touch* touch, Event* event)
{
    sendTouchEvent(this, _scriptType, 2, touch, event);
}

void Layer::onTouchCancelled(Touch* touch, Event* event)
{
    sendTouchEvent(this, _scriptType, 3, touch, event);
}

void Layer::onTouchesBegan(const std::vector<Touch*>& touches, Event* event)
{
    // The all-at-once handlers use the same phase numbers, and they ignore the script's reply.
    sendTouchesEvent(this, _scriptType, 0, touches, event);
}

void Layer::onTouchesMoved(const std::vector<Touch*>& touches, Event* event)
{
    sendTouchesEvent(this, _scriptType, 1, touches, event);
}

void Layer::onTouchesEnded(const std::vector<Touch*>& touches, Event* event)
{
    sendTouchesEvent(this, _scriptType, 2, touches, event);
}

void Layer::onTouchesCancelled(const std::vector<Touch*>& touches, Event* event)
{
    sendTouchesEvent(this, _scriptType, 3, touches, event);
}

void Layer::onAcceleration(Acceleration* acceleration, Event*)
{
    // Unlike touches, any script type except none gets acceleration and key events.
    if (_scriptType == kScriptTypeNone)
        return;
    LayerScriptData data;
    data.acceleration = acceleration;
    sendScriptEvent(kAccelerometerEvent, this, data);
}

// Key presses are not forwarded. Only releases reach the script.
void Layer::onKeyPressed(EventKeyboard::KeyCode, Event*)
{
}

void Layer::onKeyReleased(EventKeyboard::KeyCode keyCode, Event*)
{
    if (_scriptType == kScriptTypeNone)
        return;
    LayerScriptData data;
    data.keyCode = static_cast<int>(keyCode);
    sendScriptEvent(kKeypadEvent, this, data);
}

// ---- LayerColor -----------------------------------------------------------------------------

LayerColor* LayerColor::create()
{
    // LayerColor::init gives transparent black over the window.
    return createInitialised(new LayerColor());
}

LayerColor* LayerColor::createWithColor(const Color4B& color, float width, float height)
{
    auto* layer = new LayerColor();
    if (layer->initWithColor(color, width, height)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerColor* LayerColor::createWithColor(const Color4B& color)
{
    auto* layer = new LayerColor();
    if (layer->initWithColor(color)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerColor::LayerColor()
{
    // initWithColor replaces this with non-premultiplied blending.
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
}

std::string LayerColor::getDescription() const
{
    return "<LayerColor | Tag = " + std::to_string(_tag) + ">";
}

bool LayerColor::init()
{
    return initWithColor(Color4B(0, 0, 0, 0));
}

bool LayerColor::initWithColor(const Color4B& color)
{
    const std::optional<Size> winSize = engineWinSize();
    if (!winSize)
        return false;
    return initWithColor(color, winSize->width, winSize->height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height)
{
    // Layer::init already calls the overriding setContentSize with the window size. The size given
    // here overrides it below.
    if (!Layer::init())
        return false;
    // Colour and opacity are set before updateColor. A subclass's override runs there too, so it
    // must have its own fields ready before this call.
    _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    _displayedColor = _realColor = Color3B(color.r, color.g, color.b);
    _displayedOpacity = _realOpacity = color.a;
    // Corner 0 is written only here. setContentSize writes only corners 1 to 3, so corner 0 stays
    // at the origin.
    for (Vec2& vertex : _squareVertices)
        vertex = Vec2::ZERO;
    updateColor();
    setContentSize(Size(width, height));
    // The program has no model-view matrix. draw therefore supplies vertices that are already
    // transformed.
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP));
    return true;
}

void LayerColor::setContentSize(const Size& size)
{
    // For a 100×50 size, the corners become (0,0), (100,0), (0,50) and (100,50), in triangle-strip
    // order.
    _squareVertices[1] = Vec2(size.width, 0.0f);
    _squareVertices[2] = Vec2(0.0f, size.height);
    _squareVertices[3] = Vec2(size.width, size.height);
    Layer::setContentSize(size);
}

void LayerColor::updateColor()
{
    // Bytes map to 0 to 1. For example, opacity 128 gives alpha 0.502. All four corners get the
    // same colour.
    const Color4F color(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                        _displayedOpacity / 255.0f);
    for (Color4F& corner : _squareColors)
        corner = color;
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    _customCommand.init(_globalZOrder);
    // transform is captured by value, because onDraw runs when the renderer processes the command,
    // not now.
    _customCommand.func = [this, transform, flags] { onDraw(transform, flags); };
    if (renderer)
        renderer->addCommand(&_customCommand);

    // Corners go through _modelViewTransform, not the transform parameter. They are recomputed on
    // every draw, even when no renderer was given.
    for (int i = 0; i < 4; ++i) {
        Vec4 corner;
        _modelViewTransform.transformVector(
            Vec4(_squareVertices[i].x, _squareVertices[i].y, _positionZ, 1.0f), &corner);
        // Division by w projects each corner. For an affine transform w is 1 and the values are
        // unchanged.
        _noMVPVertices[i] = Vec3(corner.x / corner.w, corner.y / corner.w, corner.z / corner.w);
    }
}

void LayerColor::onDraw(const Mat4& transform, uint32_t)
{
    GLProgram* program = getGLProgram();
    // Without a program, nothing is drawn and nothing is counted.
    if (!program)
        return;
    program->use();
    program->setUniformsForBuiltins(transform);

    glStateEnableVertexAttribs(VERTEX_ATTRIB_FLAG_POSITION | VERTEX_ATTRIB_FLAG_COLOR);
    // The corners come from client memory, not from a buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // A stride of 0 means tightly packed arrays: 3 floats per position and 4 per colour.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, _noMVPVertices);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, _squareColors);
    glStateBlendFunc(_blendFunc.src, _blendFunc.dst);
    // Strip order 0, 1, 2, 3 makes two triangles that cover the whole rectangle.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    if (Renderer* renderer = engineRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(4);
    }
}

// ---- LayerGradient --------------------------------------------------------------------------

LayerGradient* LayerGradient::create()
{
    return createInitialised(new LayerGradient());
}

std::string LayerGradient::getDescription() const
{
    return "<LayerGradient | Tag = " + std::to_string(_tag) + ">";
}

bool LayerGradient::init()
{
    // Opaque black at both ends, pointing down.
    return initWithColor(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end)
{
    return initWithColor(start, end, Vec2(0.0f, -1.0f));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector)
{
    // End colour and opacities are stored before LayerColor::initWithColor because it calls this
    // class's updateColor. The start colour goes in opaque, and its alpha lives in _startOpacity.
    _endColor = Color3B(end.r, end.g, end.b);
    _endOpacity = end.a;
    _startOpacity = start.a;
    _alongVector = vector;
    _compressedInterpolation = true;
    return LayerColor::initWithColor(Color4B(start.r, start.g, start.b, 255));
}

void LayerGradient::setEndColor(const Color3B& color)
{
    _endColor = color;
    updateColor();
}

void LayerGradient::setVector(const Vec2& vector)
{
    _alongVector = vector;
    updateColor();
}

void LayerGradient::updateColor()
{
    LayerColor::updateColor();

    // A zero vector leaves the flat fill from LayerColor: the start colour at the node's opacity,
    // with neither start nor end opacity applied.
    const float h = _alongVector.length();
    if (h == 0.0f)
        return;

    const float c = std::sqrt(2.0f);
    Vec2 u(_alongVector.x / h, _alongVector.y / h);
    // Scales u so that |x|+|y| equals √2. For (0,-1), u becomes (0,-1.414). A diagonal such as
    // (1,-1) keeps u at (0.707,-0.707).
    if (_compressedInterpolation) {
        const float h2 = 1.0f / (std::fabs(u.x) + std::fabs(u.y));
        u = Vec2(u.x * h2 * c, u.y * h2 * c);
    }

    // Each end's alpha is the node opacity times its own. For example, 255 and 128 give 0.502.
    const float opacity = _displayedOpacity / 255.0f;
    const Color4F s(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                    opacity * _startOpacity / 255.0f);
    const Color4F e(_endColor.r / 255.0f, _endColor.g / 255.0f, _endColor.b / 255.0f,
                    opacity * _endOpacity / 255.0f);
    // t = 1 gives the start colour, and t = 0 gives the end colour.
    auto mix = [&s, &e](float t) {
        return Color4F(e.r + (s.r - e.r) * t, e.g + (s.g - e.g) * t, e.b + (s.b - e.b) * t, e.a + (s.a - e.a) * t);
    };
    // A unit vector has |x|+|y| ≤ √2, so t stays within 0 to 1 with or without compression. For
    // the compressed default (0,-√2), the bottom corners get t = 0 (end) and the top corners t = 1
    // (start).
    const float twoC = 2.0f * c;
    _squareColors[0] = mix((c + u.x + u.y) / twoC);
    _squareColors[1] = mix((c - u.x + u.y) / twoC);
    _squareColors[2] = mix((c + u.x - u.y) / twoC);
    _squareColors[3] = mix((c - u.x - u.y) / twoC);
}

} // namespace kaze
