/*
 * Holds a target, start and end values and an interpolator. Each modify call turns a progress into
 * a value, which it hands to the subclass's _setTargetProperty hook.
 */
#include "audio/KSPropertyModifier.h"

namespace kaze {

KSPropertyModifier* KSPropertyModifier::create(Ref* target, int interpolationType, float startVal, float endVal)
{
    return createModifier<KSPropertyModifier>(target, interpolationType, startVal, endVal);
}

bool KSPropertyModifier::init(Ref* target, int interpolationType, float startVal, float endVal)
{
    safeAssign(_target, target);
    _startValue = startVal;
    _endValue = endVal;
    // A second init reuses the existing interpolator instead of making another.
    if (!_interpolator)
        _interpolator = new KSFloatInterpolator();
    _interpolator->init(interpolationType, startVal, endVal);
    return true;
}

KSPropertyModifier::~KSPropertyModifier()
{
    // Releases the target that init retained and the interpolator that init created.
    safeRelease(_target);
    safeRelease(_interpolator);
}

void KSPropertyModifier::modify(float t)
{
    if (t < 1.0f) {
        _setTargetProperty(_interpolator->interpolate(t));
        return;
    }
    // Completion writes the stored end value directly. Every call with t at 1 or more stops the
    // target again when asked to.
    _setTargetProperty(_endValue);
    if (_stopTargetWhenComplete)
        _stopTarget();
}

void KSPropertyModifier::setStartValue(float startValue)
{
    _startValue = startValue;
    // Kept in step with the interpolator, so that modify's curve uses the new value.
    if (_interpolator)
        _interpolator->setStart(startValue);
}

void KSPropertyModifier::setEndValue(float endValue)
{
    _endValue = endValue;
    if (_interpolator)
        _interpolator->setEnd(endValue);
}

int KSPropertyModifier::interpolationType() const
{
    // Before init there is no interpolator, so linear is reported and any type that is set is
    // dropped.
    return _interpolator ? _interpolator->interpolationType() : kKSInterpolationLinear;
}

void KSPropertyModifier::setInterpolationType(int interpolationType)
{
    if (_interpolator)
        _interpolator->setInterpolationType(interpolationType);
}

} // namespace kaze
