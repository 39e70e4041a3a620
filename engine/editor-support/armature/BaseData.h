#pragma once

#include "base/Ref.h"
#include "base/Types.h"

namespace kazestudio {

// The transform and colour of a bone or a keyframe. Skews are radians.
class BaseData : public kaze::Ref
{
public:
    static BaseData* create();
    BaseData() = default;

    // Copies every field of `node` (transform, z, tween rotation and colour).
    virtual void copy(const BaseData* node);
    // Overwrites this record with `to` minus `from`: position, skews and scales, and the colour
    // when any of the three records uses colour (else colour 0 and no colour). z and the tween
    // rotation of this record stay. With `limit` each skew difference is brought into [-pi, pi]
    // once; then to's tween rotation adds whole turns (skewX + 2 pi n, skewY - 2 pi n).
    virtual void subtract(const BaseData* from, const BaseData* to, bool limit);
    virtual void setColor(const kaze::Color4B& color);
    // The low byte of each channel.
    virtual kaze::Color4B getColor() const;

    float x = 0.0f;
    float y = 0.0f;
    int zOrder = 0;
    float skewX = 0.0f;
    float skewY = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    // Whole extra turns a tween towards this record spins.
    float tweenRotate = 0.0f;
    bool isUseColorInfo = false;
    int a = 255;
    int r = 255;
    int g = 255;
    int b = 255;
};

} // namespace kazestudio
