#pragma once

#include "base/Map.h"
#include "base/Ref.h"
#include "base/Types.h"
#include "base/Vector.h"
#include "math/Vec2.h"

#include <string>
#include <vector>

namespace kazestudio {

// The plain records of the skeletal armature runtime, as the data readers build them from editor
// files and the data manager keeps them by name: an armature (bones with their displays), an
// animation (movements with one keyframe track per bone) and a texture (pivot, size, collision
// contours). Records carry no behaviour beyond copying, differencing and their containers; they
// are reference counted, and their containers retain what they hold. Main thread only.

// Editor data versions from which a file's records are read and applied differently.
// Keyframes are relative to the bone's rest transform, and store their start frames.
constexpr float kVersionRelativeKeyframes = 0.3f;
// Skews are stored unwrapped.
constexpr float kVersionUnwrappedSkews = 1.0f;
// A node's colour is stored in an object of its own.
constexpr float kVersionColorObject = 1.1f;

// A curve number of a keyframe that means "no tween": the span holds its start pose.
constexpr int kTweenEasingNone = 10000;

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

// What a display record shows.
enum DisplayType
{
    DISPLAY_SPRITE = 0,
    DISPLAY_ARMATURE = 1,
    DISPLAY_PARTICLE = 2,
    DISPLAY_NONE = 3,
};

// One display of a bone: a sprite, a child armature or a particle system, by name.
class DisplayData : public kaze::Ref
{
public:
    static DisplayData* create();
    DisplayData() = default;

    // Copies the name and the type.
    virtual void copy(const DisplayData* displayData);

    int displayType = DISPLAY_NONE;
    std::string displayName;
};

// An image shown by a skin; skinData is the skin's offset within its bone.
class SpriteDisplayData : public DisplayData
{
public:
    static SpriteDisplayData* create();
    SpriteDisplayData() { displayType = DISPLAY_SPRITE; }

    // Also copies the skin data when the source is a sprite display.
    void copy(const DisplayData* displayData) override;

    BaseData skinData;
};

// Another armature, by its name, shown as a bone's display.
class ArmatureDisplayData : public DisplayData
{
public:
    static ArmatureDisplayData* create();
    ArmatureDisplayData() { displayType = DISPLAY_ARMATURE; }
};

// A particle system; the name is the path of its plist.
class ParticleDisplayData : public DisplayData
{
public:
    static ParticleDisplayData* create();
    ParticleDisplayData() { displayType = DISPLAY_PARTICLE; }
};

// A bone's rest transform and colour, its name, its parent's name ("" for none) and its
// displays in file order.
class BoneData : public BaseData
{
public:
    static BoneData* create();
    BoneData() = default;

    virtual bool init() { return true; }
    // Appends the display (retained).
    void addDisplayData(DisplayData* displayData);
    // Null when the index is outside the list.
    DisplayData* getDisplayData(int index) const;

    std::string name;
    std::string parentName;
    kaze::Vector<DisplayData*> displayDataList;
};

// An armature's bones by name, also kept in the order they were added (the file's order), so
// that every armature built from it creates, updates and draws its bones the same way each run.
class ArmatureData : public kaze::Ref
{
public:
    static ArmatureData* create();
    ArmatureData() = default;

    virtual bool init() { return true; }
    // Stores the bone under its name; a bone of that name is released and replaced in its place.
    void addBoneData(BoneData* boneData);
    // Null when there is none.
    BoneData* getBoneData(const std::string& boneName) const;
    // Every bone, in the order added.
    const kaze::Vector<BoneData*>& getBoneDataList() const { return _boneDataList; }

    std::string name;
    kaze::Map<std::string, BoneData*> boneDataDic;
    // The editor data version the records were written for.
    float dataVersion = 0.1f;

private:
    kaze::Vector<BoneData*> _boneDataList;
};

// One keyframe of one bone's track.
class FrameData : public BaseData
{
public:
    static FrameData* create();
    FrameData() = default;

    // The BaseData fields; from another keyframe also its duration, easing and its parameters,
    // display index, blend function and tween flag. The start frame and the texts stay.
    void copy(const BaseData* node) override;
    // Parameters of the span's curve (a custom curve has eight).
    int getEasingParamNumber() const { return static_cast<int>(easingParams.size()); }

    // Frame at which the keyframe starts, from the start of the movement.
    int frameID = 0;
    // Frames it lasts (formats that store durations instead of start frames).
    int duration = 1;
    // Curve number of the span that starts here: -1 custom, 0 linear, 1 to 30 eased,
    // kTweenEasingNone no tween.
    int tweenEasing = 0;
    std::vector<float> easingParams;
    // The span that starts here is interpolated.
    bool isTween = true;
    // Which display of the bone is shown; -1 hides it.
    int displayIndex = 0;
    kaze::BlendFunc blendFunc = kaze::BlendFunc::ALPHA_NON_PREMULTIPLIED;
    // A frame event raised when the keyframe is reached.
    std::string strEvent;
    // A movement started on the bone's child armature.
    std::string strMovement;
    // Read from files, not used by the runtime.
    std::string strSound;
    std::string strSoundEffect;
};

// One bone's keyframe track in one movement.
class MovementBoneData : public kaze::Ref
{
public:
    static MovementBoneData* create();
    MovementBoneData() = default;

    virtual bool init() { return true; }
    // Appends the keyframe (retained).
    void addFrameData(FrameData* frameData);
    // Null when the index is outside the track.
    FrameData* getFrameData(int index) const;

    // Phase offset of a looping track, as a fraction of a pass.
    float delay = 0.0f;
    // Factor on the movement's pass length for this track.
    float scale = 1.0f;
    // Length of the track in frames.
    float duration = 0.0f;
    std::string name;
    kaze::Vector<FrameData*> frameList;
};

// One movement (clip): its timing and a track per bone name.
class MovementData : public kaze::Ref
{
public:
    static MovementData* create();
    MovementData() = default;

    // Stores the track under its name, replacing one of that name.
    void addMovementBoneData(MovementBoneData* movementBoneData);
    // Null when there is none.
    MovementBoneData* getMovementBoneData(const std::string& boneName) const;

    std::string name;
    // Frames of one pass.
    int duration = 0;
    // Speed factor.
    float scale = 1.0f;
    // Frames spent blending from the current pose into the first keyframe.
    int durationTo = 0;
    // Frames of one pass for the blend arithmetic; 0 means duration.
    int durationTween = 0;
    bool loop = true;
    // The curve of spans whose own curve is linear.
    int tweenEasing = 0;
    kaze::Map<std::string, MovementBoneData*> movBoneDataDic;
};

// An armature's movements by name, and their names in the order added (playback indexes them).
class AnimationData : public kaze::Ref
{
public:
    static AnimationData* create();
    AnimationData() = default;

    // Stores the movement under its name (replacing one of that name) and appends the name,
    // also a repeated one.
    void addMovement(MovementData* movementData);
    // Null when there is none.
    MovementData* getMovement(const std::string& movementName) const;
    int getMovementCount() const { return static_cast<int>(movementDataDic.size()); }

    std::string name;
    kaze::Map<std::string, MovementData*> movementDataDic;
    std::vector<std::string> movementNames;
};

// One collision outline of a texture.
class ContourData : public kaze::Ref
{
public:
    static ContourData* create();
    ContourData() = default;

    virtual bool init() { return true; }
    virtual void addVertex(const kaze::Vec2& vertex) { vertexList.push_back(vertex); }

    std::vector<kaze::Vec2> vertexList;
};

// An image's size, pivot (the anchor point of a skin showing it, 0 to 1 of its size) and
// collision contours; named by the image's name without its extension.
class TextureData : public kaze::Ref
{
public:
    static TextureData* create();
    TextureData() = default;

    virtual bool init() { return true; }
    void addContourData(ContourData* contourData);
    // Null when the index is outside the list.
    ContourData* getContourData(int index) const;

    float height = 0.0f;
    float width = 0.0f;
    float pivotX = 0.5f;
    float pivotY = 0.5f;
    std::string name;
    kaze::Vector<ContourData*> contourDataList;
};

} // namespace kazestudio
