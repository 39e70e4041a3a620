#pragma once

#include "base/Ref.h"
#include "base/Types.h"
#include "math/Vec2.h"

#include <vector>

namespace kaze {
class ActionInterval;
}

namespace kazestudio {

// A key frame of a layout's action timeline: where one property of a widget must be at a frame
// index, and how the tween into it is eased. Each kind turns itself into an engine action over a
// given duration, wrapped in the ease its easing type selects (the numbering of the engine's
// tween curves): -1 a cubic Bezier over the first four easing parameters (missing ones 0), 0
// none, 1 to 30 sine, quadratic, cubic, quartic, quintic, exponential, circle, elastic (period
// 0.3), back and bounce, each in, out and in-out; any other number none.
class ActionFrame : public kaze::Ref
{
public:
    enum FrameType
    {
        MOVE = 0,
        SCALE = 1,
        ROTATE = 2,
        TINT = 3,
        FADE = 4,
        FRAME_TYPE_COUNT = 5,
    };

    // The action that tweens a widget into this frame over `duration` seconds, eased; null (with
    // a log line) for the base class, which has no property.
    virtual kaze::ActionInterval* getAction(float duration);
    // The same from the frame `source` (null: none); only the rotation frame looks at it.
    virtual kaze::ActionInterval* getActionFrom(float duration, ActionFrame* source);
    // The easing parameters become a copy of `parameters`.
    virtual void setEasingParameter(const std::vector<float>& parameters);
    // The action wrapped in the ease of the easing type; null for null.
    virtual kaze::ActionInterval* getEasingAction(kaze::ActionInterval* action);

    int getFrameType() const { return _frameType; }
    void setFrameIndex(int index) { _frameIndex = index; }
    int getFrameIndex() const { return _frameIndex; }
    void setEasingType(int type) { _easingType = type; }
    int getEasingType() const { return _easingType; }
    const std::vector<float>& getEasingParameter() const { return _easingParameter; }

protected:
    explicit ActionFrame(int frameType) : _frameType(frameType) {}

private:
    int _frameType;
    int _frameIndex = 0;
    int _easingType = 0;
    std::vector<float> _easingParameter;
};

// Moves to a position (0, 0 until set).
class ActionMoveFrame : public ActionFrame
{
public:
    ActionMoveFrame() : ActionFrame(MOVE) {}
    void setPosition(const kaze::Vec2& position) { _position = position; }
    const kaze::Vec2& getPosition() const { return _position; }
    kaze::ActionInterval* getAction(float duration) override;

private:
    kaze::Vec2 _position;
};

// Scales to two factors (1, 1 until set).
class ActionScaleFrame : public ActionFrame
{
public:
    ActionScaleFrame() : ActionFrame(SCALE) {}
    void setScaleX(float scale) { _scaleX = scale; }
    float getScaleX() const { return _scaleX; }
    void setScaleY(float scale) { _scaleY = scale; }
    float getScaleY() const { return _scaleY; }
    kaze::ActionInterval* getAction(float duration) override;

private:
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
};

// Rotates to an angle in degrees (0 until set); from a source frame, by the difference of the
// two angles instead.
class ActionRotationFrame : public ActionFrame
{
public:
    ActionRotationFrame() : ActionFrame(ROTATE) {}
    void setRotation(float rotation) { _rotation = rotation; }
    float getRotation() const { return _rotation; }
    kaze::ActionInterval* getAction(float duration) override;
    kaze::ActionInterval* getActionFrom(float duration, ActionFrame* source) override;

private:
    float _rotation = 0.0f;
};

// Fades to an opacity (255 until set).
class ActionFadeFrame : public ActionFrame
{
public:
    ActionFadeFrame() : ActionFrame(FADE) {}
    void setOpacity(int opacity) { _opacity = static_cast<float>(opacity); }
    int getOpacity() const { return static_cast<int>(_opacity); }
    kaze::ActionInterval* getAction(float duration) override;

private:
    float _opacity = 255.0f;
};

// Tints to a colour (white until set).
class ActionTintFrame : public ActionFrame
{
public:
    ActionTintFrame() : ActionFrame(TINT) {}
    void setColor(const kaze::Color3B& color) { _color = color; }
    const kaze::Color3B& getColor() const { return _color; }
    kaze::ActionInterval* getAction(float duration) override;

private:
    kaze::Color3B _color = kaze::Color3B::WHITE;
};

} // namespace kazestudio
