#pragma once

#include "editor-support/armature/ArmatureData.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace kazestudio {

// The keys of the armature data files, one table per kind of record: each key's name, how its
// value is read, what a JSON file that lacks it gives, which forms read it through the table
// and where the value goes. The three readers walk these tables, each through a small source of
// its own; what a form reads in its own way (the XML form's positions, skews, blend types and
// easing, the binary form's positional records, colours, displays, easing parameters and
// contours) stays in that form's reader.
namespace armaturekeys {

enum class KeyType
{
    NUMBER,  // JSON number, XML float, binary text through atof
    INTEGER, // JSON number, XML int, binary text through atoi
    FLAG,    // JSON true, XML boolean, binary text "1"
    TEXT,
};

// Which forms read a key through its table.
enum Form : uint8_t
{
    JSON = 1,
    BINARY = 2,
    XML = 4,
    KEYED = JSON | BINARY,
    ALL = JSON | BINARY | XML,
};

// Which keyframes a key belongs to, by the data version of the file (XML keyframes carry
// durations, as keyframes below the relative version do).
enum class Versions : uint8_t
{
    ANY,
    BELOW_RELATIVE, // below kVersionRelativeKeyframes: a keyframe's duration
    FROM_RELATIVE,  // from kVersionRelativeKeyframes on: a keyframe's start
};

// A key's value as its source read it: the member its type names is set.
struct KeyValue
{
    double number = 0.0;
    int integer = 0;
    bool flag = false;
    const char* text = "";
};

// Where a key's value goes: a field of the record (a number multiplied by the file's content
// scale where the key is a position), or one factor of a keyframe's blend function.
enum class Target : uint8_t
{
    NUMBER,
    POSITION,
    INTEGER,
    FLAG,
    TEXT,
    BLEND_SOURCE,
    BLEND_DESTINATION,
};

template <class Record>
struct Key
{
    const char* name;
    KeyType type;
    // What a JSON record without the key takes (a number, or a flag as 0 or 1); the other forms
    // leave the record's own value. A text key is taken only when present.
    double jsonDefault;
    uint8_t forms;
    Versions versions;
    Target target;
    float Record::*number;
    int Record::*integer;
    bool Record::*flag;
    std::string Record::*text;
};

// The rows of the tables below, by the kind of field they fill.
template <class Record>
constexpr Key<Record> numberKey(const char* name, double jsonDefault, uint8_t forms, float Record::*field,
                                Target target = Target::NUMBER)
{
    return {name, KeyType::NUMBER, jsonDefault, forms, Versions::ANY, target, field, nullptr, nullptr, nullptr};
}

template <class Record>
constexpr Key<Record> integerKey(const char* name, double jsonDefault, uint8_t forms, int Record::*field,
                                 Versions versions = Versions::ANY)
{
    return {name, KeyType::INTEGER, jsonDefault, forms, versions, Target::INTEGER, nullptr, field, nullptr, nullptr};
}

template <class Record>
constexpr Key<Record> flagKey(const char* name, bool jsonDefault, uint8_t forms, bool Record::*field)
{
    return {name, KeyType::FLAG, jsonDefault ? 1.0 : 0.0, forms, Versions::ANY, Target::FLAG, nullptr, nullptr, field, nullptr};
}

template <class Record>
constexpr Key<Record> textKey(const char* name, uint8_t forms, std::string Record::*field)
{
    return {name, KeyType::TEXT, 0.0, forms, Versions::ANY, Target::TEXT, nullptr, nullptr, nullptr, field};
}

template <class Record>
constexpr Key<Record> blendKey(const char* name, double jsonDefault, uint8_t forms, Target factor)
{
    return {name, KeyType::INTEGER, jsonDefault, forms, Versions::ANY, factor, nullptr, nullptr, nullptr, nullptr};
}

// Stores the value where the key says.
template <class Record>
inline void store(const Key<Record>& key, Record& record, const KeyValue& value, float contentScale)
{
    switch (key.target) {
    case Target::NUMBER: record.*key.number = static_cast<float>(value.number); break;
    case Target::POSITION: record.*key.number = static_cast<float>(value.number) * contentScale; break;
    case Target::INTEGER: record.*key.integer = value.integer; break;
    case Target::FLAG: record.*key.flag = value.flag; break;
    case Target::TEXT: record.*key.text = value.text; break;
    case Target::BLEND_SOURCE:
        if constexpr (std::is_same_v<Record, FrameData>)
            record.blendFunc.src = static_cast<uint32_t>(value.integer);
        break;
    case Target::BLEND_DESTINATION:
        if constexpr (std::is_same_v<Record, FrameData>)
            record.blendFunc.dst = static_cast<uint32_t>(value.integer);
        break;
    }
}

inline bool readsAt(Versions versions, float dataVersion)
{
    switch (versions) {
    case Versions::BELOW_RELATIVE: return dataVersion < kVersionRelativeKeyframes;
    case Versions::FROM_RELATIVE: return dataVersion >= kVersionRelativeKeyframes;
    default: return true;
    }
}

// Whether two names are equal: most keys differ in their first letter, which ends the
// comparison there without a call.
inline bool sameName(const char* a, const char* b)
{
    for (; *a == *b; ++a, ++b) {
        if (*a == '\0')
            return true;
    }
    return false;
}

// The key of `keys` named `name`, or null.
template <class Record, size_t N>
const Key<Record>* findKey(const Key<Record> (&keys)[N], const char* name)
{
    for (const Key<Record>& key : keys) {
        if (sameName(key.name, name))
            return &key;
    }
    return nullptr;
}

// Bones and keyframes: their transform. The XML form reads positions and skews its own way
// (keys by tool version, y down, degrees) and bones' z only.
inline constexpr Key<BaseData> kNodeKeys[] = {
    numberKey<BaseData>("x", 0.0, KEYED, &BaseData::x, Target::POSITION),
    numberKey<BaseData>("y", 0.0, KEYED, &BaseData::y, Target::POSITION),
    integerKey<BaseData>("z", 0.0, ALL, &BaseData::zOrder),
    numberKey<BaseData>("kX", 0.0, KEYED, &BaseData::skewX),
    numberKey<BaseData>("kY", 0.0, KEYED, &BaseData::skewY),
    numberKey<BaseData>("cX", 1.0, ALL, &BaseData::scaleX),
    numberKey<BaseData>("cY", 1.0, ALL, &BaseData::scaleY),
};

// A sprite display's skin, its position scaled by the reader afterwards. A JSON skin without
// a scale or a skew takes 1 for it, the skews included.
inline constexpr Key<BaseData> kSkinKeys[] = {
    numberKey<BaseData>("x", 0.0, KEYED, &BaseData::x),
    numberKey<BaseData>("y", 0.0, KEYED, &BaseData::y),
    numberKey<BaseData>("cX", 1.0, KEYED, &BaseData::scaleX),
    numberKey<BaseData>("cY", 1.0, KEYED, &BaseData::scaleY),
    numberKey<BaseData>("kX", 1.0, KEYED, &BaseData::skewX),
    numberKey<BaseData>("kY", 1.0, KEYED, &BaseData::skewY),
};

inline constexpr Key<ArmatureData> kArmatureKeys[] = {
    textKey<ArmatureData>("name", JSON | XML, &ArmatureData::name),
};

inline constexpr Key<BoneData> kBoneKeys[] = {
    textKey<BoneData>("name", ALL, &BoneData::name),
    textKey<BoneData>("parent", ALL, &BoneData::parentName),
};

inline constexpr Key<AnimationData> kAnimationKeys[] = {
    textKey<AnimationData>("name", ALL, &AnimationData::name),
};

// The XML form reads "lp" as an integer and maps "twE"; a JSON movement takes "sc" only beside
// a "dr".
inline constexpr Key<MovementData> kMovementKeys[] = {
    textKey<MovementData>("name", ALL, &MovementData::name),
    flagKey<MovementData>("lp", true, KEYED, &MovementData::loop),
    integerKey<MovementData>("drTW", 0.0, ALL, &MovementData::durationTween),
    integerKey<MovementData>("to", 0.0, ALL, &MovementData::durationTo),
    integerKey<MovementData>("dr", 0.0, ALL, &MovementData::duration),
    numberKey<MovementData>("sc", 1.0, KEYED, &MovementData::scale),
    integerKey<MovementData>("twE", 0.0, KEYED, &MovementData::tweenEasing),
};

// A bone's track in a movement. The XML form reads "dl" one frame earlier, and a scale.
inline constexpr Key<MovementBoneData> kTrackKeys[] = {
    textKey<MovementBoneData>("name", ALL, &MovementBoneData::name),
    numberKey<MovementBoneData>("dl", 0.0, KEYED, &MovementBoneData::delay),
    numberKey<MovementBoneData>("sc", 1.0, XML, &MovementBoneData::scale),
};

// A keyframe, besides its node keys. The XML form maps "twE" and reads blend types ("bd").
inline constexpr Key<FrameData> kFrameKeys[] = {
    integerKey<FrameData>("twE", 0.0, KEYED, &FrameData::tweenEasing),
    integerKey<FrameData>("dI", 0.0, ALL, &FrameData::displayIndex),
    blendKey<FrameData>("bd_src", 0x0302, KEYED, Target::BLEND_SOURCE),
    blendKey<FrameData>("bd_dst", 0x0303, KEYED, Target::BLEND_DESTINATION),
    flagKey<FrameData>("tweenFrame", true, ALL, &FrameData::isTween),
    textKey<FrameData>("evt", ALL, &FrameData::strEvent),
    integerKey<FrameData>("dr", 1.0, ALL, &FrameData::duration, Versions::BELOW_RELATIVE),
    integerKey<FrameData>("fi", 0.0, KEYED, &FrameData::frameID, Versions::FROM_RELATIVE),
    numberKey<FrameData>("twR", 0.0, XML, &FrameData::tweenRotate),
    textKey<FrameData>("mov", XML, &FrameData::strMovement),
    textKey<FrameData>("sd", XML, &FrameData::strSound),
    textKey<FrameData>("sdE", XML, &FrameData::strSoundEffect),
};

// The XML form reads the pivot under keys of its tool version, as a share of the size.
inline constexpr Key<TextureData> kTextureKeys[] = {
    textKey<TextureData>("name", ALL, &TextureData::name),
    numberKey<TextureData>("width", 0.0, ALL, &TextureData::width),
    numberKey<TextureData>("height", 0.0, ALL, &TextureData::height),
    numberKey<TextureData>("pX", 0.0, KEYED, &TextureData::pivotX),
    numberKey<TextureData>("pY", 0.0, KEYED, &TextureData::pivotY),
};

} // namespace armaturekeys

} // namespace kazestudio
