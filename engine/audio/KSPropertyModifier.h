#pragma once

#include "audio/KSFloatInterpolator.h"
#include "base/Ref.h"

#include <typeinfo>

namespace kaze {

// Applies an interpolation to one audio property of a target each time it is given a progress
// value; the caller drives the progress (from a scheduled callback, say). Subclasses bind it to
// a property: this base class changes nothing.
class KSPropertyModifier : public Ref
{
public:
    static KSPropertyModifier* create(Ref* target, int interpolationType, float startVal, float endVal);
    // Retains the target.
    bool init(Ref* target, int interpolationType, float startVal, float endVal);
    ~KSPropertyModifier() override;

    // Below 1 sets the interpolated value; at 1 or more sets the end value and, when asked,
    // stops the target.
    void modify(float t);

    float startValue() const { return _startValue; }
    void setStartValue(float startValue);
    float endValue() const { return _endValue; }
    void setEndValue(float endValue);
    int interpolationType() const;
    void setInterpolationType(int interpolationType);
    bool stopTargetWhenComplete() const { return _stopTargetWhenComplete; }
    void setStopTargetWhenComplete(bool stop) { _stopTargetWhenComplete = stop; }
    Ref* target() const { return _target; }

    virtual void _setTargetProperty(float /*value*/) {}
    virtual float _getTargetProperty() { return 0.0f; }
    virtual void _stopTarget() {}
    // The kind of target the modifier is meant for.
    virtual const std::type_info& _allowableType() const { return typeid(Ref); }

protected:
    // Two-phase creation shared by the subclasses.
    template <class Modifier>
    static Modifier* createModifier(Ref* target, int interpolationType, float startVal, float endVal)
    {
        auto* modifier = new Modifier();
        modifier->init(target, interpolationType, startVal, endVal);
        modifier->autorelease();
        return modifier;
    }
    // The target when it is of the kind the subclass modifies, else null.
    template <class Target>
    Target* targetAs() const
    {
        return dynamic_cast<Target*>(_target);
    }

    KSFloatInterpolator* _interpolator = nullptr;
    float _startValue = 0.0f;
    float _endValue = 0.0f;
    Ref* _target = nullptr;
    bool _stopTargetWhenComplete = false;
};

// A modifier bound to one property of one kind of target: `Get` and `Set` are the target's
// getter and setter of the property, `Stop` what completing does to the target when asked.
// A target of another kind is left alone.
template <class Target, auto Get, auto Set, auto Stop>
class KSTargetPropertyModifier : public KSPropertyModifier
{
public:
    static KSTargetPropertyModifier* create(Target* target, int interpolationType, float startVal, float endVal)
    {
        return createModifier<KSTargetPropertyModifier>(target, interpolationType, startVal, endVal);
    }

    void _setTargetProperty(float value) override
    {
        if (Target* target = targetAs<Target>())
            (target->*Set)(value);
    }
    float _getTargetProperty() override
    {
        Target* target = targetAs<Target>();
        return target ? (target->*Get)() : 0.0f;
    }
    void _stopTarget() override
    {
        if (Target* target = targetAs<Target>())
            (target->*Stop)();
    }
    const std::type_info& _allowableType() const override { return typeid(Target); }
};

} // namespace kaze
