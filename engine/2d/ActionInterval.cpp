/*
 * Implements the interval actions: composites that drive child actions (Sequence, Spawn,
 * RepeatForever) and leaf actions that move, jump, rotate, scale, blink, fade or tint a node. Each
 * leaf records the node's state in startWithTarget and computes the node's new state from it in
 * update(t), where t runs from 0 to 1 and may overshoot under an ease. The To actions take their
 * difference from the node only at start, so one instance can run again from wherever the node is
 * then. Composites retain their children and release them in their destructors; lists become
 * left-nested pairs, so (a, b, c) becomes ((a, b), c).
 */
#include "2d/ActionInterval.h"

#include "2d/Node.h"

#include <cmath>

namespace kaze {

namespace {

// Marks the action for autorelease and hands back the same pointer.
template <class T>
T* autoreleased(T* action)
{
    action->autorelease();
    return action;
}

// The byte for a value computed from bytes at some progress. Eased progress is not clamped, so
// the value may lie outside 0 ... 255 (or, from a broken curve, not be a number): it is kept
// within the byte's range rather than wrapped around.
uint8_t byteAt(uint8_t from, uint8_t to, float t)
{
    // From 100 to 200 at t 0.5 this gives 150; at t 1.2 it gives 220; from 200 to 0 at t 1.1 it
    // gives -20, which the next test turns into 0.
    const float value = static_cast<float>(from) + static_cast<float>(int(to) - int(from)) * t;
    // Written as a negated test because every comparison with NaN is false, so NaN also yields 0.
    if (!(value > 0.0f))
        return 0;
    if (value >= 255.0f)
        return 255;
    return static_cast<uint8_t>(value); // truncation toward zero
}

// The rotation of both axes at once when they move alike, else of each axis on its own.
void rotate(Node* target, float startX, float amountX, float startY, float amountY, float t)
{
    // Exact float equality decides: a node whose two skews are both 30 and that turns by 90 on
    // both gets one setRotation call per update.
    if (startX == startY && amountX == amountY) {
        target->setRotation(startX + amountX * t);
    } else {
        target->setRotationSkewX(startX + amountX * t);
        target->setRotationSkewY(startY + amountY * t);
    }
}

// Folds a list into nested pairs from the left, stopping at the first null; a lone action is
// paired with the filler. Null when the list starts with null or is empty.
template <class Pair>
Pair* foldPairs(FiniteTimeAction* const* actions, size_t count)
{
    if (count == 0 || !actions[0])
        return nullptr;
    // Counts the actions before the first null; for (a, b, null, c) used ends at 2 and c is never
    // looked at.
    size_t used = 1;
    while (used < count && actions[used])
        ++used;
    // A lone action still comes back wrapped in a pair, with the do-nothing filler as its second
    // half.
    if (used == 1)
        return Pair::createWithTwoActions(actions[0], ExtraAction::create());
    FiniteTimeAction* result = actions[0];
    Pair* pair = nullptr;
    // Each pass wraps the result so far with the next action: (a, b, c) gives Pair(a, b), then
    // Pair(Pair(a, b), c).
    for (size_t i = 1; i < used; ++i) {
        pair = Pair::createWithTwoActions(result, actions[i]);
        result = pair;
    }
    return pair;
}

} // namespace

// ---- ExtraAction ----------------------------------------------------------------------------

ExtraAction* ExtraAction::create()
{
    return autoreleased(new ExtraAction());
}

ExtraAction* ExtraAction::clone() const
{
    return create();
}

ExtraAction* ExtraAction::reverse() const
{
    return create();
}

// Does nothing in step or update, so as a filler it adds no effect to the pair it sits in.
void ExtraAction::step(float)
{
}

void ExtraAction::update(float)
{
}

// ---- Sequence -------------------------------------------------------------------------------

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second)
{
    // With either half null there is no sequence, so a null from a failed reverse carries up to
    // the caller.
    if (!first || !second)
        return nullptr;
    auto* sequence = new Sequence();
    // The sequence lasts as long as both halves together: 1 s and 3 s make 4 s.
    sequence->initWithDuration(first->getDuration() + second->getDuration());
    // Both children are retained here and released in the destructor, since the caller's
    // references may be autoreleased.
    first->retain();
    second->retain();
    sequence->_actions[0] = first;
    sequence->_actions[1] = second;
    return autoreleased(sequence);
}

Sequence* Sequence::createFromList(std::initializer_list<FiniteTimeAction*> actions)
{
    return foldPairs<Sequence>(actions.begin(), actions.size());
}

Sequence* Sequence::createWithVector(const Vector<FiniteTimeAction*>& actions)
{
    // An empty vector passes a null pointer and a count of 0, so foldPairs returns null before
    // reading any element.
    return foldPairs<Sequence>(actions.empty() ? nullptr : &*actions.begin(),
                               static_cast<size_t>(actions.size()));
}

Sequence::~Sequence()
{
    safeRelease(_actions[0]);
    safeRelease(_actions[1]);
}

Sequence* Sequence::clone() const
{
    return createWithTwoActions(_actions[0]->clone(), _actions[1]->clone());
}

Sequence* Sequence::reverse() const
{
    // Order and direction both flip: (a, b) becomes (b reversed, a reversed). A child whose
    // reverse is null, such as JumpTo, makes the whole reverse null.
    return createWithTwoActions(_actions[1]->reverse(), _actions[0]->reverse());
}

void Sequence::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // The fraction of the sequence taken by the first child: with 1 s and 3 s it is 0.25. _last of
    // -1 means no child has started.
    _split = _actions[0]->getDuration() / _duration;
    _last = -1;
}

void Sequence::stop()
{
    // Only the child that was last updated is stopped; one that never started is left alone.
    if (_last != -1)
        _actions[_last]->stop();
    ActionInterval::stop();
}

void Sequence::update(float t)
{
    if (!_target)
        return;

    int found;
    float newT;
    // With split 0.25, t 0.1 gives the first child newT 0.4, and t 0.625 gives the second (0.625 -
    // 0.25) / 0.75 = 0.5. With a first child of no length the split is 0, so any t from 0 on goes
    // to the second.
    if (t < _split) {
        found = 0;
        newT = _split != 0.0f ? t / _split : 1.0f;
    } else {
        found = 1;
        newT = _split == 1.0f ? 1.0f : (t - _split) / (1.0f - _split);
    }

    // On moving to the second child, the first is brought to its end and stopped, so its full
    // effect is applied even when a large step skipped over it.
    if (found == 1) {
        if (_last == -1) {
            // The first action never ran (no length, or one large step): it still happens.
            _actions[0]->startWithTarget(_target);
            _actions[0]->update(1.0f);
            _actions[0]->stop();
        } else if (_last == 0) {
            _actions[0]->update(1.0f);
            _actions[0]->stop();
        }
    } else if (_last == 1) {
        // Time went backwards, as under an overshooting ease.
        _actions[1]->update(0.0f);
        _actions[1]->stop();
    }

    // An instant action is applied once.
    if (found == _last && _actions[found]->isDone())
        return;
    // A child is started whenever it becomes the current one, including the first child again
    // after time went backwards.
    if (found != _last)
        _actions[found]->startWithTarget(_target);
    _actions[found]->update(newT);
    // Remembered so the next update can tell whether it crossed the split.
    _last = found;
}

// ---- Spawn ----------------------------------------------------------------------------------

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two)
{
    if (!one || !two)
        return nullptr;
    const float d1 = one->getDuration();
    const float d2 = two->getDuration();
    auto* spawn = new Spawn();
    // The spawn lasts as long as its longer child.
    spawn->initWithDuration(d1 > d2 ? d1 : d2);
    // The shorter child is padded with a delay so both share one length and can take the same t:
    // with 2 s and 3 s the first becomes (first, DelayTime(1)), which finishes its own motion at t
    // 2/3.
    if (d1 > d2)
        two = Sequence::createWithTwoActions(two, DelayTime::create(d1 - d2));
    else if (d1 < d2)
        one = Sequence::createWithTwoActions(one, DelayTime::create(d2 - d1));
    one->retain();
    two->retain();
    spawn->_one = one;
    spawn->_two = two;
    return autoreleased(spawn);
}

Spawn* Spawn::createFromList(std::initializer_list<FiniteTimeAction*> actions)
{
    return foldPairs<Spawn>(actions.begin(), actions.size());
}

Spawn* Spawn::createWithVector(const Vector<FiniteTimeAction*>& actions)
{
    return foldPairs<Spawn>(actions.empty() ? nullptr : &*actions.begin(),
                            static_cast<size_t>(actions.size()));
}

Spawn::~Spawn()
{
    safeRelease(_one);
    safeRelease(_two);
}

Spawn* Spawn::clone() const
{
    return createWithTwoActions(_one->clone(), _two->clone());
}

Spawn* Spawn::reverse() const
{
    // Each child is reversed in place; a padded child's delay moves to the front, so the shorter
    // motion now ends together with the longer one.
    return createWithTwoActions(_one->reverse(), _two->reverse());
}

void Spawn::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Both children start on the same target at once.
    _one->startWithTarget(target);
    _two->startWithTarget(target);
}

void Spawn::stop()
{
    _one->stop();
    _two->stop();
    ActionInterval::stop();
}

void Spawn::update(float t)
{
    if (!_target)
        return;
    // Both children get the same progress, which is valid because creation gave them equal
    // durations.
    _one->update(t);
    _two->update(t);
}

// ---- RepeatForever --------------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action)
{
    if (!action)
        return nullptr;
    auto* repeat = new RepeatForever();
    // The repeat has no length of its own: it advances its inner action through step instead of
    // update.
    repeat->initWithDuration(0.0f);
    repeat->_duration = 0.0f; // it has no length of its own
    action->retain();
    repeat->_innerAction = action;
    return autoreleased(repeat);
}

RepeatForever::~RepeatForever()
{
    safeRelease(_innerAction);
}

RepeatForever* RepeatForever::clone() const
{
    return create(_innerAction->clone());
}

RepeatForever* RepeatForever::reverse() const
{
    return create(_innerAction->reverse());
}

void RepeatForever::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _innerAction->startWithTarget(target);
}

void RepeatForever::step(float dt)
{
    // step lets the inner action keep its own elapsed time, so its own isDone decides when a turn
    // ends.
    _innerAction->step(dt);
    if (!_innerAction->isDone())
        return;
    // The time run past the end goes into the next turn, at most one turn's worth.
    const float duration = _innerAction->getDuration();
    // With a 2 s inner action and an elapsed time of 2.5, the excess is 0.5; an elapsed time of 7
    // gives 5, which fmod reduces to 1.
    float excess = _innerAction->getElapsed() - duration;
    if (excess > duration)
        excess = std::fmod(excess, duration);
    // Restarting resets the inner action's elapsed time and takes the node's current state as its
    // new starting point.
    _innerAction->startWithTarget(_target);
    _innerAction->step(0.0f); // the first tick of the new turn: progress 0
    _innerAction->step(excess);
}

// ---- DelayTime ------------------------------------------------------------------------------

DelayTime* DelayTime::create(float duration)
{
    auto* delay = new DelayTime();
    delay->initWithDuration(duration);
    return autoreleased(delay);
}

DelayTime* DelayTime::clone() const
{
    return create(_duration);
}

DelayTime* DelayTime::reverse() const
{
    return create(_duration);
}

// Does nothing: only the duration matters, which is also why the reverse is the same delay.
void DelayTime::update(float)
{
}

// ---- MoveBy, MoveTo -------------------------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta)
{
    auto* move = new MoveBy();
    move->initWithDuration(duration, delta);
    return autoreleased(move);
}

bool MoveBy::initWithDuration(float duration, const Vec2& delta)
{
    ActionInterval::initWithDuration(duration);
    _positionDelta = delta;
    return true;
}

MoveBy* MoveBy::clone() const
{
    return create(_duration, _positionDelta);
}

MoveBy* MoveBy::reverse() const
{
    // The same movement in the opposite direction.
    return create(_duration, -_positionDelta);
}

void MoveBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Both are the node's current position, so the first update sees no outside movement.
    _startPosition = _previousPosition = target->getPosition();
}

// With delta (100, 0) from (0, 0), t 0.5 sets (50, 0); if something else then moves the node to
// (50, 10), the update at t 1 shifts the start to (0, 10) and sets (100, 10).
void MoveBy::update(float t)
{
    if (!_target)
        return;
    // Movements made by others since the last update shift the start.
    _startPosition += _target->getPosition() - _previousPosition;
    const Vec2 position = _startPosition + _positionDelta * t;
    _target->setPosition(position);
    _previousPosition = position;
}

MoveTo* MoveTo::create(float duration, const Vec2& position)
{
    auto* move = new MoveTo();
    // The delta stays zero until a start gives it a value; the destination is kept apart.
    move->initWithDuration(duration, Vec2::ZERO);
    move->_endPosition = position;
    return autoreleased(move);
}

MoveTo* MoveTo::clone() const
{
    return create(_duration, _endPosition);
}

// The reverse undoes the delta of the most recent start; before any start that delta is zero.
MoveBy* MoveTo::reverse() const
{
    return MoveBy::create(_duration, -_positionDelta);
}

void MoveTo::startWithTarget(Node* target)
{
    MoveBy::startWithTarget(target);
    // Recomputed on each start, so the node ends at the destination whatever its position then.
    _positionDelta = _endPosition - target->getPosition();
}

// ---- JumpBy, JumpTo -------------------------------------------------------------------------

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps)
{
    auto* jump = new JumpBy();
    jump->initWithDuration(duration, delta, height, jumps);
    return autoreleased(jump);
}

bool JumpBy::initWithDuration(float duration, const Vec2& delta, float height, int jumps)
{
    ActionInterval::initWithDuration(duration);
    // A negative jump count leaves delta, height and count all as they were.
    if (jumps >= 0) {
        _delta = delta;
        _height = height;
        _jumps = jumps;
    }
    return true;
}

JumpBy* JumpBy::clone() const
{
    return create(_duration, _delta, _height, _jumps);
}

JumpBy* JumpBy::reverse() const
{
    // Height and count are kept; only the direction of travel flips.
    return create(_duration, -_delta, _height, _jumps);
}

void JumpBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _startPosition = _previousPosition = target->getPosition();
}

void JumpBy::update(float t)
{
    if (!_target)
        return;
    // Each jump is a parabola of the given peak height over an equal share of the time.
    const float frac = std::fmod(static_cast<float>(_jumps) * t, 1.0f);
    // With 2 jumps of height 50, t 0.25 gives frac 0.5 and a lift of 0.5 times 0.5 times 200,
    // which is 50, the peak; at t 0.5 and t 1 frac is 0 and the node is on the line from start to
    // end.
    const float y = _delta.y * t + (1.0f - frac) * frac * (_height * 4.0f);
    const float x = _delta.x * t;
    _startPosition += _target->getPosition() - _previousPosition;
    const Vec2 position = _startPosition + Vec2(x, y);
    _target->setPosition(position);
    _previousPosition = position;
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps)
{
    auto* jump = new JumpTo();
    jump->initWithDuration(duration, position, height, jumps);
    // initWithDuration stored the destination in _delta; it is kept as the end position, and
    // _delta is computed again at each start.
    jump->_endPosition = jump->_delta;
    return autoreleased(jump);
}

JumpTo* JumpTo::clone() const
{
    return create(_duration, _endPosition, _height, _jumps);
}

JumpTo* JumpTo::reverse() const
{
    // No reverse is built, so a Sequence containing this one reverses to null.
    return nullptr;
}

void JumpTo::startWithTarget(Node* target)
{
    JumpBy::startWithTarget(target);
    // From the destination on every start, so a restarted jump lands there again.
    _delta = _endPosition - _startPosition;
}

// ---- RotateTo, RotateBy ---------------------------------------------------------------------

RotateTo* RotateTo::create(float duration, float angle)
{
    auto* rotate = new RotateTo();
    rotate->initWithDuration(duration);
    // A single angle sets both axes, so update turns the node with one setRotation call.
    rotate->_dstAngleX = rotate->_dstAngleY = angle;
    return autoreleased(rotate);
}

RotateTo* RotateTo::clone() const
{
    auto* rotate = new RotateTo();
    // Both destinations are copied separately so a clone keeps different per-axis values.
    rotate->initWithDuration(_duration);
    rotate->_dstAngleX = _dstAngleX;
    rotate->_dstAngleY = _dstAngleY;
    return autoreleased(rotate);
}

RotateTo* RotateTo::reverse() const
{
    return nullptr;
}

namespace {

// The start reduced to one turn, and the shorter way from it to the destination (exactly half a
// turn either way stays as it is).
void shortestTurn(float current, float destination, float& start, float& difference)
{
    // fmod keeps the sign of current: 400 gives 40 and -30 stays -30. From 350 to 10 the raw
    // difference of -340 becomes +20.
    start = std::fmod(current, 360.0f);
    difference = destination - start;
    if (difference > 180.0f)
        difference -= 360.0f;
    if (difference < -180.0f)
        difference += 360.0f;
}

} // namespace

void RotateTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Each axis finds its own shortest path from its current skew.
    shortestTurn(target->getRotationSkewX(), _dstAngleX, _startAngleX, _diffAngleX);
    shortestTurn(target->getRotationSkewY(), _dstAngleY, _startAngleY, _diffAngleY);
}

void RotateTo::update(float t)
{
    if (_target)
        rotate(_target, _startAngleX, _diffAngleX, _startAngleY, _diffAngleY, t);
}

RotateBy* RotateBy::create(float duration, float deltaAngle)
{
    return create(duration, deltaAngle, deltaAngle);
}

RotateBy* RotateBy::create(float duration, float deltaAngleX, float deltaAngleY)
{
    auto* rotate = new RotateBy();
    rotate->initWithDuration(duration);
    rotate->_deltaAngleX = deltaAngleX;
    rotate->_deltaAngleY = deltaAngleY;
    return autoreleased(rotate);
}

RotateBy* RotateBy::create(float duration, const Vec3& deltaAngle3D)
{
    auto* rotate = new RotateBy();
    rotate->initWithDuration(duration);
    rotate->_deltaAngle3D = deltaAngle3D;
    rotate->_is3D = true;
    return autoreleased(rotate);
}

RotateBy* RotateBy::clone() const
{
    // The 3D and the per-axis forms are kept apart, so a clone uses the constructor its original
    // was built with.
    return _is3D ? create(_duration, _deltaAngle3D) : create(_duration, _deltaAngleX, _deltaAngleY);
}

RotateBy* RotateBy::reverse() const
{
    if (_is3D)
        return create(_duration, Vec3(-_deltaAngle3D.x, -_deltaAngle3D.y, -_deltaAngle3D.z));
    return create(_duration, -_deltaAngleX, -_deltaAngleY);
}

void RotateBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (_is3D) {
        // A 3D rotation starts from the node's 3D rotation, and a 2D rotation from its two skews.
        _startAngle3D = target->getRotation3D();
    } else {
        _startAngleX = target->getRotationSkewX();
        _startAngleY = target->getRotationSkewY();
    }
}

void RotateBy::update(float t)
{
    if (!_target)
        return;
    if (_is3D) {
        _target->setRotation3D(Vec3(_startAngle3D.x + _deltaAngle3D.x * t,
                                    _startAngle3D.y + _deltaAngle3D.y * t,
                                    _startAngle3D.z + _deltaAngle3D.z * t));
    } else {
        rotate(_target, _startAngleX, _deltaAngleX, _startAngleY, _deltaAngleY, t);
    }
}

// ---- ScaleTo --------------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY)
{
    auto* scale = new ScaleTo();
    scale->initWithDuration(duration);
    scale->_endScaleX = scaleX;
    scale->_endScaleY = scaleY;
    // The end depth scale is always 1 here, so a node with another Z scale moves toward 1 on that
    // axis too.
    scale->_endScaleZ = 1.0f;
    return autoreleased(scale);
}

ScaleTo* ScaleTo::clone() const
{
    return create(_duration, _endScaleX, _endScaleY);
}

ScaleTo* ScaleTo::reverse() const
{
    return nullptr;
}

void ScaleTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _startScaleX = target->getScaleX();
    _startScaleY = target->getScaleY();
    _startScaleZ = target->getScaleZ();
    // Deltas are fixed at start, so the scale reaches the end values from any starting scale.
    _deltaX = _endScaleX - _startScaleX;
    _deltaY = _endScaleY - _startScaleY;
    _deltaZ = _endScaleZ - _startScaleZ;
}

void ScaleTo::update(float t)
{
    if (!_target)
        return;
    _target->setScaleX(_startScaleX + _deltaX * t);
    _target->setScaleY(_startScaleY + _deltaY * t);
    _target->setScaleZ(_startScaleZ + _deltaZ * t);
}

// ---- Blink ----------------------------------------------------------------------------------

Blink* Blink::create(float duration, int blinks)
{
    auto* blink = new Blink();
    blink->initWithDuration(duration);
    // A negative count leaves the count as it was.
    if (blinks >= 0)
        blink->_times = blinks;
    return autoreleased(blink);
}

Blink* Blink::clone() const
{
    return create(_duration, _times);
}

Blink* Blink::reverse() const
{
    return create(_duration, _times);
}

void Blink::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Recorded so stop can put the visibility back whatever phase the blinking ended in.
    _visibleAtStart = target->isVisible();
}

void Blink::stop()
{
    if (_target)
        _target->setVisible(_visibleAtStart);
    ActionInterval::stop();
}

void Blink::update(float t)
{
    // No blinks means no slices to blink in: the visibility is left alone.
    if (!_target || isDone() || _times <= 0)
        return;
    // With 2 blinks each slice is 0.5: t 0.1 leaves the node hidden, t 0.3 shows it, and t 0.6
    // hides it again, so every slice is hidden for its first half and visible for its second.
    const float slice = 1.0f / static_cast<float>(_times);
    const float m = std::fmod(t, slice);
    _target->setVisible(m > slice / 2.0f);
}

// ---- Fades and tints ------------------------------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity)
{
    auto* fade = new FadeTo();
    fade->initWithDuration(duration, opacity);
    return autoreleased(fade);
}

bool FadeTo::initWithDuration(float duration, uint8_t opacity)
{
    ActionInterval::initWithDuration(duration);
    _toOpacity = opacity;
    return true;
}

FadeTo* FadeTo::clone() const
{
    return create(_duration, _toOpacity);
}

FadeTo* FadeTo::reverse() const
{
    return nullptr;
}

void FadeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // The start opacity is read on each start, so a repeated fade begins from the node's current
    // value.
    _fromOpacity = target->getOpacity();
}

void FadeTo::update(float t)
{
    if (_target)
        _target->setOpacity(byteAt(_fromOpacity, _toOpacity, t));
}

FadeIn* FadeIn::create(float duration)
{
    auto* fade = new FadeIn();
    fade->initWithDuration(duration, 255);
    return autoreleased(fade);
}

FadeIn* FadeIn::clone() const
{
    return create(_duration);
}

FadeTo* FadeIn::reverse() const
{
    // The new FadeOut is linked to this action, so it fades back to the opacity this one began
    // with rather than to 0.
    FadeOut* fade = FadeOut::create(_duration);
    fade->setReverseAction(this);
    return fade;
}

void FadeIn::startWithTarget(Node* target)
{
    // When linked, the fade ends at the opacity the linked action started from: a FadeOut begun at
    // 128 reverses to a FadeIn that stops at 128, not 255. The linked action must have started
    // first for that value to be set.
    _toOpacity = _reverseAction ? _reverseAction->_fromOpacity : 255;
    FadeTo::startWithTarget(target);
}

FadeOut* FadeOut::create(float duration)
{
    auto* fade = new FadeOut();
    fade->initWithDuration(duration, 0);
    return autoreleased(fade);
}

FadeOut* FadeOut::clone() const
{
    return create(_duration);
}

FadeTo* FadeOut::reverse() const
{
    FadeIn* fade = FadeIn::create(_duration);
    fade->setReverseAction(this);
    return fade;
}

void FadeOut::startWithTarget(Node* target)
{
    // Same rule in the other direction: a reverse of a FadeIn begun at 64 fades back to 64 instead
    // of 0.
    _toOpacity = _reverseAction ? _reverseAction->_fromOpacity : 0;
    FadeTo::startWithTarget(target);
}

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue)
{
    auto* tint = new TintTo();
    tint->initWithDuration(duration);
    tint->_to = Color3B(red, green, blue);
    return autoreleased(tint);
}

TintTo* TintTo::clone() const
{
    return create(_duration, _to.r, _to.g, _to.b);
}

TintTo* TintTo::reverse() const
{
    return nullptr;
}

void TintTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // The start colour is read on each start, like the opacity of a fade.
    _from = target->getColor();
}

void TintTo::update(float t)
{
    // Each channel is interpolated and clamped by itself, so an overshooting ease cannot wrap a
    // channel around.
    if (_target)
        _target->setColor(Color3B(byteAt(_from.r, _to.r, t), byteAt(_from.g, _to.g, t),
                                  byteAt(_from.b, _to.b, t)));
}

} // namespace kaze
