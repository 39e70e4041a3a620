#pragma once

#include "2d/Action.h"
#include "base/Types.h"
#include "base/Vector.h"
#include "math/Vec2.h"
#include "math/Vec3.h"

#include <cstdint>
#include <initializer_list>

namespace kaze {

// ---- Sequencing -----------------------------------------------------------------------------

// The do-nothing filler that lets a single action form a sequence or a spawn. Duration 0.
class ExtraAction : public FiniteTimeAction
{
public:
    static ExtraAction* create();

    ExtraAction* clone() const override;
    ExtraAction* reverse() const override;
    void step(float dt) override;
    void update(float t) override;
};

// Two actions one after the other; longer lists nest pairs from the left.
class Sequence : public ActionInterval
{
public:
    // Null when either is null. Both are retained, not copied.
    static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    // The actions up to the first null: create(a, b, c, nullptr). Null when the first is null.
    template <class... More>
    static Sequence* create(FiniteTimeAction* first, More... more)
    {
        return createFromList({first, static_cast<FiniteTimeAction*>(more)...});
    }
    // Null for an empty vector.
    static Sequence* createWithVector(const Vector<FiniteTimeAction*>& actions);

    ~Sequence() override;

    Sequence* clone() const override;
    // Null when either action has no reverse.
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    Sequence() = default;
    static Sequence* createFromList(std::initializer_list<FiniteTimeAction*> actions);

    FiniteTimeAction* _actions[2] = {nullptr, nullptr};
    // Fraction of the sequence's time at which the second action begins.
    float _split = 0.0f;
    // The action updated last: -1 before the first update after a start.
    int _last = -1;
};

// Two actions at once, lasting as long as the longer; the shorter is padded with a delay.
class Spawn : public ActionInterval
{
public:
    static Spawn* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);
    template <class... More>
    static Spawn* create(FiniteTimeAction* first, More... more)
    {
        return createFromList({first, static_cast<FiniteTimeAction*>(more)...});
    }
    static Spawn* createWithVector(const Vector<FiniteTimeAction*>& actions);

    ~Spawn() override;

    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    Spawn() = default;
    static Spawn* createFromList(std::initializer_list<FiniteTimeAction*> actions);

    FiniteTimeAction* _one = nullptr;
    FiniteTimeAction* _two = nullptr;
};

// Restarts its action whenever it ends, carrying the time run past the end into the next turn.
// Never done: it ends only when it is removed from its node.
class RepeatForever : public ActionInterval
{
public:
    static RepeatForever* create(ActionInterval* action);

    ~RepeatForever() override;

    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;

    ActionInterval* getInnerAction() const { return _innerAction; }

private:
    RepeatForever() = default;

    ActionInterval* _innerAction = nullptr;
};

// Only waits.
class DelayTime : public ActionInterval
{
public:
    static DelayTime* create(float duration);

    DelayTime* clone() const override;
    DelayTime* reverse() const override;
    void update(float t) override;

private:
    DelayTime() = default;
};

// ---- Property changes -----------------------------------------------------------------------
// Each reads the target's value when it starts and writes the value for progress t through the
// node's setters. Moves and jumps add up with movements made meanwhile by other actions or code.

class MoveBy : public ActionInterval
{
public:
    static MoveBy* create(float duration, const Vec2& delta);

    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveBy() = default;
    bool initWithDuration(float duration, const Vec2& delta);

    Vec2 _positionDelta;
    Vec2 _startPosition;
    Vec2 _previousPosition;
};

class MoveTo : public MoveBy
{
public:
    static MoveTo* create(float duration, const Vec2& position);

    MoveTo* clone() const override;
    // A move by the opposite of the delta of the last start.
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;

private:
    MoveTo() = default;

    Vec2 _endPosition;
};

class JumpBy : public ActionInterval
{
public:
    // A negative jump count stores nothing: the action then stands still.
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);

    JumpBy* clone() const override;
    JumpBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    JumpBy() = default;
    bool initWithDuration(float duration, const Vec2& delta, float height, int jumps);

    Vec2 _startPosition;
    Vec2 _delta;
    float _height = 0.0f;
    int _jumps = 0;
    Vec2 _previousPosition;
};

// Works out its delta from the destination at every start, so a restarted jump (in a repeat)
// lands on the destination again.
class JumpTo : public JumpBy
{
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);

    JumpTo* clone() const override;
    JumpTo* reverse() const override; // null
    void startWithTarget(Node* target) override;

private:
    JumpTo() = default;

    Vec2 _endPosition;
};

// Turns the shorter way to the angle, on both rotation axes.
class RotateTo : public ActionInterval
{
public:
    static RotateTo* create(float duration, float angle);

    RotateTo* clone() const override;
    RotateTo* reverse() const override; // null
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    RotateTo() = default;

    float _dstAngleX = 0.0f;
    float _startAngleX = 0.0f;
    float _diffAngleX = 0.0f;
    float _dstAngleY = 0.0f;
    float _startAngleY = 0.0f;
    float _diffAngleY = 0.0f;
};

class RotateBy : public ActionInterval
{
public:
    static RotateBy* create(float duration, float deltaAngle);
    static RotateBy* create(float duration, float deltaAngleX, float deltaAngleY);
    static RotateBy* create(float duration, const Vec3& deltaAngle3D);

    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    RotateBy() = default;

    float _deltaAngleX = 0.0f;
    float _startAngleX = 0.0f;
    float _deltaAngleY = 0.0f;
    float _startAngleY = 0.0f;
    bool _is3D = false;
    Vec3 _deltaAngle3D;
    Vec3 _startAngle3D;
};

// Scales X and Y to the given values and Z to 1.
class ScaleTo : public ActionInterval
{
public:
    static ScaleTo* create(float duration, float scaleX, float scaleY);

    ScaleTo* clone() const override;
    ScaleTo* reverse() const override; // null
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    ScaleTo() = default;

    float _startScaleX = 1.0f;
    float _startScaleY = 1.0f;
    float _startScaleZ = 1.0f;
    float _endScaleX = 1.0f;
    float _endScaleY = 1.0f;
    float _endScaleZ = 1.0f;
    float _deltaX = 0.0f;
    float _deltaY = 0.0f;
    float _deltaZ = 0.0f;
};

// Hides and shows the target `times` times over its duration, then restores its visibility.
class Blink : public ActionInterval
{
public:
    // A negative count stores nothing: the action then leaves the visibility alone.
    static Blink* create(float duration, int blinks);

    Blink* clone() const override;
    Blink* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    Blink() = default;

    int _times = 0;
    bool _visibleAtStart = true;
};

class FadeTo : public ActionInterval
{
public:
    static FadeTo* create(float duration, uint8_t opacity);

    FadeTo* clone() const override;
    FadeTo* reverse() const override; // null
    void startWithTarget(Node* target) override;
    // Eased progress may leave 0 ... 1: the opacity is kept within 0 ... 255.
    void update(float t) override;

protected:
    friend class FadeIn;
    friend class FadeOut;

    FadeTo() = default;
    bool initWithDuration(float duration, uint8_t opacity);

    uint8_t _toOpacity = 0;
    uint8_t _fromOpacity = 0;
};

// Fades to 255, or, when made as the reverse of a fade-out, back to where that fade-out began.
class FadeIn : public FadeTo
{
public:
    static FadeIn* create(float duration);

    FadeIn* clone() const override;
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;
    // The fade this one was made from by reverse (not retained; it must outlive this one's start).
    void setReverseAction(const FadeTo* fade) { _reverseAction = fade; }

private:
    FadeIn() = default;

    const FadeTo* _reverseAction = nullptr;
};

// Fades to 0, or, when made as the reverse of a fade-in, back to where that fade-in began.
class FadeOut : public FadeTo
{
public:
    static FadeOut* create(float duration);

    FadeOut* clone() const override;
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void setReverseAction(const FadeTo* fade) { _reverseAction = fade; }

private:
    FadeOut() = default;

    const FadeTo* _reverseAction = nullptr;
};

class TintTo : public ActionInterval
{
public:
    static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);

    TintTo* clone() const override;
    TintTo* reverse() const override; // null
    void startWithTarget(Node* target) override;
    // Eased progress may leave 0 ... 1: every channel is kept within 0 ... 255.
    void update(float t) override;

private:
    TintTo() = default;

    Color3B _to;
    Color3B _from;
};

} // namespace kaze
