/*
 * Copies, differences and converts the colour of transform-and-colour records. subtract turns two
 * keyframes into the change between them: plain field differences, colour only when a record uses
 * it, an optional single wrap of each skew, then whole turns from the target's tween rotation.
 */
#include "editor-support/armature/BaseData.h"

#include <cstdint>

namespace kazestudio {

namespace {

constexpr double kPi = 3.14159265358979323846;
// 2 pi rounded to float, as the differences are brought back by.
constexpr float kTwoPiFloat = 6.2831855f;

// Brings a skew difference into [-pi, pi] once, taking the shorter direction.
float limitedSkew(float value)
{
    // Example: 4.0 becomes about -2.28, but 10.0 ends near 3.72, still above pi, as there is only
    // one pass.
    if (static_cast<double>(value) > kPi)
        value -= kTwoPiFloat;
    if (static_cast<double>(value) < -kPi)
        value += kTwoPiFloat;
    return value;
}

// Colours come from files as any ints: the difference is taken in 64 bits.
int difference(int to, int from)
{
    return static_cast<int>(static_cast<int64_t>(to) - from);
}

} // namespace

BaseData* BaseData::create()
{
    auto* record = new BaseData();
    record->autorelease();
    return record;
}

void BaseData::copy(const BaseData* node)
{
    x = node->x;
    y = node->y;
    zOrder = node->zOrder;
    skewX = node->skewX;
    skewY = node->skewY;
    scaleX = node->scaleX;
    scaleY = node->scaleY;
    tweenRotate = node->tweenRotate;
    isUseColorInfo = node->isUseColorInfo;
    a = node->a;
    r = node->r;
    g = node->g;
    b = node->b;
}

void BaseData::subtract(const BaseData* from, const BaseData* to, bool limit)
{
    x = to->x - from->x;
    y = to->y - from->y;
    skewX = to->skewX - from->skewX;
    skewY = to->skewY - from->skewY;
    scaleX = to->scaleX - from->scaleX;
    scaleY = to->scaleY - from->scaleY;

    // This record's own flag counts too, so a record that already had colour keeps colour
    // differences even when neither endpoint uses colour.
    if (isUseColorInfo || from->isUseColorInfo || to->isUseColorInfo) {
        a = difference(to->a, from->a);
        r = difference(to->r, from->r);
        g = difference(to->g, from->g);
        b = difference(to->b, from->b);
        isUseColorInfo = true;
    } else {
        a = r = g = b = 0;
        isUseColorInfo = false;
    }

    if (limit) {
        skewX = limitedSkew(skewX);
        skewY = limitedSkew(skewY);
    }

    if (to->tweenRotate != 0.0f) {
        // Example: tweenRotate 1 adds 2 pi to skewX and takes it from skewY; this runs after the
        // limit, so the extra turn is never wrapped away.
        const double turns = static_cast<double>(to->tweenRotate) * kPi * 2;
        skewX = static_cast<float>(skewX + turns);
        skewY = static_cast<float>(skewY - turns);
    }
}

void BaseData::setColor(const kaze::Color4B& color)
{
    r = color.r;
    g = color.g;
    b = color.b;
    a = color.a;
}

kaze::Color4B BaseData::getColor() const
{
    // Example: a channel of 256 shows as 0, and -1 as 255.
    return kaze::Color4B(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                         static_cast<uint8_t>(a));
}

} // namespace kazestudio
