#pragma once

#include "editor-support/armature/ArmatureData.h"

#include <cstddef>
#include <cstdint>

namespace kazestudio {

// The keys of the armature data files, one table per kind of record: each key's name, how its
// value is read, what a JSON file that lacks it gives, which forms read it through the table
// and where the value goes. The three readers walk these tables through small sources of their
// own (ArmatureKeySources.h); what a form reads in its own way (the XML form's positions,
// skews, blend types and easing, the binary form's positional records, colours, displays,
// easing parameters and contours) stays in that form's reader.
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
    // Stores the value; positions are multiplied by the file's content scale.
    void (*set)(Record& record, const KeyValue& value, float contentScale);
};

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
inline const Key<BaseData> kNodeKeys[] = {
    {"x", KeyType::NUMBER, 0.0, KEYED, Versions::ANY,
     [](BaseData& r, const KeyValue& v, float scale) { r.x = static_cast<float>(v.number) * scale; }},
    {"y", KeyType::NUMBER, 0.0, KEYED, Versions::ANY,
     [](BaseData& r, const KeyValue& v, float scale) { r.y = static_cast<float>(v.number) * scale; }},
    {"z", KeyType::INTEGER, 0.0, ALL, Versions::ANY, [](BaseData& r, const KeyValue& v, float) { r.zOrder = v.integer; }},
    {"kX", KeyType::NUMBER, 0.0, KEYED, Versions::ANY,
     [](BaseData& r, const KeyValue& v, float) { r.skewX = static_cast<float>(v.number); }},
    {"kY", KeyType::NUMBER, 0.0, KEYED, Versions::ANY,
     [](BaseData& r, const KeyValue& v, float) { r.skewY = static_cast<float>(v.number); }},
    {"cX", KeyType::NUMBER, 1.0, ALL, Versions::ANY,
     [](BaseData& r, const KeyValue& v, float) { r.scaleX = static_cast<float>(v.number); }},
    {"cY", KeyType::NUMBER, 1.0, ALL, Versions::ANY,
     [](BaseData& r, const KeyValue& v, float) { r.scaleY = static_cast<float>(v.number); }},
};

// A sprite display's skin, its position scaled by the reader afterwards. A JSON skin without
// a scale or a skew takes 1 for it, the skews included.
inline const Key<BaseData> kSkinKeys[] = {
    {"x", KeyType::NUMBER, 0.0, KEYED, Versions::ANY, [](BaseData& r, const KeyValue& v, float) { r.x = static_cast<float>(v.number); }},
    {"y", KeyType::NUMBER, 0.0, KEYED, Versions::ANY, [](BaseData& r, const KeyValue& v, float) { r.y = static_cast<float>(v.number); }},
    {"cX", KeyType::NUMBER, 1.0, KEYED, Versions::ANY,
     [](BaseData& r, const KeyValue& v, float) { r.scaleX = static_cast<float>(v.number); }},
    {"cY", KeyType::NUMBER, 1.0, KEYED, Versions::ANY,
     [](BaseData& r, const KeyValue& v, float) { r.scaleY = static_cast<float>(v.number); }},
    {"kX", KeyType::NUMBER, 1.0, KEYED, Versions::ANY,
     [](BaseData& r, const KeyValue& v, float) { r.skewX = static_cast<float>(v.number); }},
    {"kY", KeyType::NUMBER, 1.0, KEYED, Versions::ANY,
     [](BaseData& r, const KeyValue& v, float) { r.skewY = static_cast<float>(v.number); }},
};

inline const Key<ArmatureData> kArmatureKeys[] = {
    {"name", KeyType::TEXT, 0.0, JSON | XML, Versions::ANY, [](ArmatureData& r, const KeyValue& v, float) { r.name = v.text; }},
};

inline const Key<BoneData> kBoneKeys[] = {
    {"name", KeyType::TEXT, 0.0, ALL, Versions::ANY, [](BoneData& r, const KeyValue& v, float) { r.name = v.text; }},
    {"parent", KeyType::TEXT, 0.0, ALL, Versions::ANY, [](BoneData& r, const KeyValue& v, float) { r.parentName = v.text; }},
};

inline const Key<AnimationData> kAnimationKeys[] = {
    {"name", KeyType::TEXT, 0.0, ALL, Versions::ANY, [](AnimationData& r, const KeyValue& v, float) { r.name = v.text; }},
};

// The XML form reads "lp" as an integer and maps "twE"; a JSON movement takes "sc" only beside
// a "dr".
inline const Key<MovementData> kMovementKeys[] = {
    {"name", KeyType::TEXT, 0.0, ALL, Versions::ANY, [](MovementData& r, const KeyValue& v, float) { r.name = v.text; }},
    {"lp", KeyType::FLAG, 1.0, KEYED, Versions::ANY, [](MovementData& r, const KeyValue& v, float) { r.loop = v.flag; }},
    {"drTW", KeyType::INTEGER, 0.0, ALL, Versions::ANY,
     [](MovementData& r, const KeyValue& v, float) { r.durationTween = v.integer; }},
    {"to", KeyType::INTEGER, 0.0, ALL, Versions::ANY, [](MovementData& r, const KeyValue& v, float) { r.durationTo = v.integer; }},
    {"dr", KeyType::INTEGER, 0.0, ALL, Versions::ANY, [](MovementData& r, const KeyValue& v, float) { r.duration = v.integer; }},
    {"sc", KeyType::NUMBER, 1.0, KEYED, Versions::ANY,
     [](MovementData& r, const KeyValue& v, float) { r.scale = static_cast<float>(v.number); }},
    {"twE", KeyType::INTEGER, 0.0, KEYED, Versions::ANY,
     [](MovementData& r, const KeyValue& v, float) { r.tweenEasing = v.integer; }},
};

// A bone's track in a movement. The XML form reads "dl" one frame earlier, and a scale.
inline const Key<MovementBoneData> kTrackKeys[] = {
    {"name", KeyType::TEXT, 0.0, ALL, Versions::ANY, [](MovementBoneData& r, const KeyValue& v, float) { r.name = v.text; }},
    {"dl", KeyType::NUMBER, 0.0, KEYED, Versions::ANY,
     [](MovementBoneData& r, const KeyValue& v, float) { r.delay = static_cast<float>(v.number); }},
    {"sc", KeyType::NUMBER, 1.0, XML, Versions::ANY,
     [](MovementBoneData& r, const KeyValue& v, float) { r.scale = static_cast<float>(v.number); }},
};

// A keyframe, besides its node keys. The XML form maps "twE" and reads blend types ("bd").
inline const Key<FrameData> kFrameKeys[] = {
    {"twE", KeyType::INTEGER, 0.0, KEYED, Versions::ANY, [](FrameData& r, const KeyValue& v, float) { r.tweenEasing = v.integer; }},
    {"dI", KeyType::INTEGER, 0.0, ALL, Versions::ANY, [](FrameData& r, const KeyValue& v, float) { r.displayIndex = v.integer; }},
    {"bd_src", KeyType::INTEGER, 0x0302, KEYED, Versions::ANY,
     [](FrameData& r, const KeyValue& v, float) { r.blendFunc.src = static_cast<uint32_t>(v.integer); }},
    {"bd_dst", KeyType::INTEGER, 0x0303, KEYED, Versions::ANY,
     [](FrameData& r, const KeyValue& v, float) { r.blendFunc.dst = static_cast<uint32_t>(v.integer); }},
    {"tweenFrame", KeyType::FLAG, 1.0, ALL, Versions::ANY, [](FrameData& r, const KeyValue& v, float) { r.isTween = v.flag; }},
    {"evt", KeyType::TEXT, 0.0, ALL, Versions::ANY, [](FrameData& r, const KeyValue& v, float) { r.strEvent = v.text; }},
    {"dr", KeyType::INTEGER, 1.0, ALL, Versions::BELOW_RELATIVE,
     [](FrameData& r, const KeyValue& v, float) { r.duration = v.integer; }},
    {"fi", KeyType::INTEGER, 0.0, KEYED, Versions::FROM_RELATIVE,
     [](FrameData& r, const KeyValue& v, float) { r.frameID = v.integer; }},
    {"twR", KeyType::NUMBER, 0.0, XML, Versions::ANY,
     [](FrameData& r, const KeyValue& v, float) { r.tweenRotate = static_cast<float>(v.number); }},
    {"mov", KeyType::TEXT, 0.0, XML, Versions::ANY, [](FrameData& r, const KeyValue& v, float) { r.strMovement = v.text; }},
    {"sd", KeyType::TEXT, 0.0, XML, Versions::ANY, [](FrameData& r, const KeyValue& v, float) { r.strSound = v.text; }},
    {"sdE", KeyType::TEXT, 0.0, XML, Versions::ANY, [](FrameData& r, const KeyValue& v, float) { r.strSoundEffect = v.text; }},
};

// The XML form reads the pivot under keys of its tool version, as a share of the size.
inline const Key<TextureData> kTextureKeys[] = {
    {"name", KeyType::TEXT, 0.0, ALL, Versions::ANY, [](TextureData& r, const KeyValue& v, float) { r.name = v.text; }},
    {"width", KeyType::NUMBER, 0.0, ALL, Versions::ANY,
     [](TextureData& r, const KeyValue& v, float) { r.width = static_cast<float>(v.number); }},
    {"height", KeyType::NUMBER, 0.0, ALL, Versions::ANY,
     [](TextureData& r, const KeyValue& v, float) { r.height = static_cast<float>(v.number); }},
    {"pX", KeyType::NUMBER, 0.0, KEYED, Versions::ANY,
     [](TextureData& r, const KeyValue& v, float) { r.pivotX = static_cast<float>(v.number); }},
    {"pY", KeyType::NUMBER, 0.0, KEYED, Versions::ANY,
     [](TextureData& r, const KeyValue& v, float) { r.pivotY = static_cast<float>(v.number); }},
};

} // namespace armaturekeys

} // namespace kazestudio
