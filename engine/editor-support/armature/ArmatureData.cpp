#include "editor-support/armature/ArmatureData.h"

#include <cstdint>

namespace kazestudio {

namespace {

constexpr double kPi = 3.14159265358979323846;
// 2 pi rounded to float, as the differences are brought back by.
constexpr float kTwoPiFloat = 6.2831855f;

template <class T>
T* autoreleased()
{
    T* record = new T();
    record->autorelease();
    return record;
}

// Brings a skew difference into [-pi, pi] once, taking the shorter direction.
float limitedSkew(float value)
{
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

// ---- BaseData ---------------------------------------------------------------------------------

BaseData* BaseData::create()
{
    return autoreleased<BaseData>();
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
    return kaze::Color4B(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                         static_cast<uint8_t>(a));
}

// ---- Displays ---------------------------------------------------------------------------------

DisplayData* DisplayData::create()
{
    return autoreleased<DisplayData>();
}

void DisplayData::copy(const DisplayData* displayData)
{
    displayName = displayData->displayName;
    displayType = displayData->displayType;
}

SpriteDisplayData* SpriteDisplayData::create()
{
    return autoreleased<SpriteDisplayData>();
}

void SpriteDisplayData::copy(const DisplayData* displayData)
{
    DisplayData::copy(displayData);
    if (const auto* sprite = dynamic_cast<const SpriteDisplayData*>(displayData))
        skinData.copy(&sprite->skinData);
}

ArmatureDisplayData* ArmatureDisplayData::create()
{
    return autoreleased<ArmatureDisplayData>();
}

ParticleDisplayData* ParticleDisplayData::create()
{
    return autoreleased<ParticleDisplayData>();
}

// ---- Bones and armatures -------------------------------------------------------------------------

BoneData* BoneData::create()
{
    return autoreleased<BoneData>();
}

void BoneData::addDisplayData(DisplayData* displayData)
{
    displayDataList.pushBack(displayData);
}

DisplayData* BoneData::getDisplayData(int index) const
{
    return index >= 0 && index < displayDataList.size() ? displayDataList.at(index) : nullptr;
}

ArmatureData* ArmatureData::create()
{
    return autoreleased<ArmatureData>();
}

void ArmatureData::addBoneData(BoneData* boneData)
{
    if (BoneData* old = boneDataDic.at(boneData->name)) {
        const ptrdiff_t index = _boneDataList.getIndex(old);
        _boneDataList.replace(index, boneData);
    } else {
        _boneDataList.pushBack(boneData);
    }
    boneDataDic.insert(boneData->name, boneData);
}

BoneData* ArmatureData::getBoneData(const std::string& boneName) const
{
    return boneDataDic.at(boneName);
}

// ---- Keyframes and movements ---------------------------------------------------------------------

FrameData* FrameData::create()
{
    return autoreleased<FrameData>();
}

void FrameData::copy(const BaseData* node)
{
    BaseData::copy(node);
    if (const auto* frame = dynamic_cast<const FrameData*>(node)) {
        duration = frame->duration;
        tweenEasing = frame->tweenEasing;
        displayIndex = frame->displayIndex;
        easingParams = frame->easingParams;
        blendFunc = frame->blendFunc;
        isTween = frame->isTween;
    }
}

MovementBoneData* MovementBoneData::create()
{
    return autoreleased<MovementBoneData>();
}

void MovementBoneData::addFrameData(FrameData* frameData)
{
    frameList.pushBack(frameData);
}

FrameData* MovementBoneData::getFrameData(int index) const
{
    return index >= 0 && index < frameList.size() ? frameList.at(index) : nullptr;
}

MovementData* MovementData::create()
{
    return autoreleased<MovementData>();
}

void MovementData::addMovementBoneData(MovementBoneData* movementBoneData)
{
    movBoneDataDic.insert(movementBoneData->name, movementBoneData);
}

MovementBoneData* MovementData::getMovementBoneData(const std::string& boneName) const
{
    return movBoneDataDic.at(boneName);
}

AnimationData* AnimationData::create()
{
    return autoreleased<AnimationData>();
}

void AnimationData::addMovement(MovementData* movementData)
{
    movementDataDic.insert(movementData->name, movementData);
    movementNames.push_back(movementData->name);
}

MovementData* AnimationData::getMovement(const std::string& movementName) const
{
    return movementDataDic.at(movementName);
}

// ---- Textures ------------------------------------------------------------------------------------

ContourData* ContourData::create()
{
    return autoreleased<ContourData>();
}

TextureData* TextureData::create()
{
    return autoreleased<TextureData>();
}

void TextureData::addContourData(ContourData* contourData)
{
    contourDataList.pushBack(contourData);
}

ContourData* TextureData::getContourData(int index) const
{
    return index >= 0 && index < contourDataList.size() ? contourDataList.at(index) : nullptr;
}

} // namespace kazestudio
