// The XML form of armature data files.
#include "base/FileRefusal.h"
#include "base/StringUtils.h"
#include "editor-support/armature/ArmatureData.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/DataReaderHelper.h"
#include "editor-support/armature/TransformMath.h"
#include "editor-support/armature/internal/ArmatureKeys.h"
#include "editor-support/armature/internal/ArmatureReading.h"

#include <tinyxml2.h>

#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace kazestudio {

namespace {

using armaturereading::FileCap;
using tinyxml2::XMLElement;
namespace keys = armaturekeys;

// The XML source of the key tables: the attributes present of the keys the form reads through
// them. XML keyframes carry durations, as keyframes below the relative version do.
template <class Record, size_t N>
void readKeys(const keys::Key<Record> (&table)[N], Record& record, const XMLElement* element)
{
    // XML reads every table at version 0. Only keys whose range takes in 0 are read, and store
    // gets a scale of 1 because XML has no content scale.
    for (const keys::Key<Record>& key : table) {
        if ((key.forms & keys::XML) == 0 || !keys::readsAt(key.versions, 0.0f))
            continue;
        keys::KeyValue read;
        bool present = false;
        switch (key.type) {
        case keys::KeyType::NUMBER: {
            float number = 0.0f;
            // read.number is filled even when the attribute is absent, but it is stored only when
            // present.
            present = element->QueryFloatAttribute(key.name, &number) == tinyxml2::XML_SUCCESS;
            read.number = number;
            break;
        }
        case keys::KeyType::INTEGER:
            present = element->QueryIntAttribute(key.name, &read.integer) == tinyxml2::XML_SUCCESS;
            break;
        case keys::KeyType::FLAG:
            present = element->QueryBoolAttribute(key.name, &read.flag) == tinyxml2::XML_SUCCESS;
            break;
        case keys::KeyType::TEXT:
            read.text = element->Attribute(key.name);
            present = read.text != nullptr;
            break;
        }
        // Unlike JSON, absent or unparsable attributes are never stored, so the record keeps its
        // constructor values.
        if (present)
            keys::store(key, record, read, 1.0f);
    }
}

// pi / 180.
constexpr float kDegreesToRadians = 0.017453292f;
// From this tool version on, positions stand under their own keys.
constexpr float kToolVersionOwnPositionKeys = 2.0f;

// GL blend factors of the editor's blend types.
constexpr uint32_t kOne = 1;
constexpr uint32_t kSrcColor = 0x0300;
constexpr uint32_t kOneMinusSrcColor = 0x0301;
constexpr uint32_t kSrcAlpha = 0x0302;
constexpr uint32_t kOneMinusSrcAlpha = 0x0303;
constexpr uint32_t kDstColor = 0x0306;

// Blend types 0, 3, 5 and 8 each have their own pair. Any other number, missing or unknown, gets
// ONE with ONE_MINUS_SRC_ALPHA.
kaze::BlendFunc blendOfType(int type)
{
    switch (type) {
    case 0: return {kSrcAlpha, kOneMinusSrcAlpha};
    case 3: return {kDstColor, kOneMinusSrcAlpha};
    case 5: return {kOne, kOneMinusSrcColor};
    case 8: return {kSrcAlpha, kOne};
    default: return {kOne, kOneMinusSrcAlpha};
    }
}

std::string text(const XMLElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    return value != nullptr ? value : "";
}

// The easing of "twE": "NaN" is linear; the file's 2 is the sine in-out curve (3); a value that
// is no integer leaves `easing` alone.
void readEasing(const XMLElement* element, int& easing)
{
    const char* value = element->Attribute("twE");
    if (value == nullptr)
        return;
    // The comparison is exact and case-sensitive: "nan" is not linear.
    if (std::strcmp(value, "NaN") == 0) {
        easing = 0;
        return;
    }
    int number = 0;
    if (element->QueryIntAttribute("twE", &number) == tinyxml2::XML_SUCCESS)
        easing = number == 2 ? 3 : number;
}

class XmlReader
{
public:
    XmlReader(DataReadContext& context, kaze::FileReading& reading)
        : _context(context)
        , _reading(reading)
        , _budget(reading)
    {
    }

    void read(const std::string& text)
    {
        tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
        // A parse error refuses the file, naming the error and its line.
        if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
            _reading.refuse(std::string("it is not XML: ") + document.ErrorName() + " at line "
                            + std::to_string(document.ErrorLineNum()));
            return;
        }
        const XMLElement* root = document.RootElement();
        if (root == nullptr) {
            _reading.refuse("it holds no element");
            return;
        }
        // A missing version leaves toolVersion as the context had it.
        root->QueryFloatAttribute("version", &_context.toolVersion);
        // The key names are chosen once per file. For example, version 2.5 reads "kaze_x" and
        // "kaze_pX", while 1.8 reads "x" and "pX".
        const bool ownKeys = _context.toolVersion >= kToolVersionOwnPositionKeys;
        _xKey = ownKeys ? "kaze_x" : "x";
        _yKey = ownKeys ? "kaze_y" : "y";
        _pivotXKey = ownKeys ? "kaze_pX" : "pX";
        _pivotYKey = ownKeys ? "kaze_pY" : "pY";

        ArmatureDataManager* manager = ArmatureDataManager::getInstance();
        // A missing "armatures" container gives no armatures rather than a null dereference.
        for (const XMLElement* e = firstChild(root->FirstChildElement("armatures"), "armature");
             e && _budget.take(FileCap::ARMATURES); e = e->NextSiblingElement("armature")) {
            ArmatureData* armature = readArmature(e);
            manager->addArmatureData(armature->name, armature, _context.filename);
            armature->release();
        }
        // Armatures are registered before animations are read, because each animation looks up its
        // armature in the manager by name.
        for (const XMLElement* e = firstChild(root->FirstChildElement("animations"), "animation");
             e && _budget.take(FileCap::ANIMATIONS); e = e->NextSiblingElement("animation")) {
            AnimationData* animation = readAnimation(e);
            // A left-out animation has already spent its budget unit. There is nothing to release.
            if (animation == nullptr)
                continue;
            manager->addAnimationData(animation->name, animation, _context.filename);
            animation->release();
        }
        for (const XMLElement* e = firstChild(root->FirstChildElement("TextureAtlas"), "SubTexture");
             e && _budget.take(FileCap::TEXTURES); e = e->NextSiblingElement("SubTexture")) {
            TextureData* texture = readTexture(e);
            manager->addTextureData(texture->name, texture, _context.filename);
            texture->release();
        }
    }

private:
    static const XMLElement* firstChild(const XMLElement* parent, const char* name)
    {
        return parent != nullptr ? parent->FirstChildElement(name) : nullptr;
    }

    ArmatureData* readArmature(const XMLElement* element)
    {
        auto* armature = new ArmatureData();
        readKeys(keys::kArmatureKeys, *armature, element);
        // 64-bit so the count passed to room cannot overflow.
        int64_t bones = 0;
        for (const XMLElement* e = element->FirstChildElement("b");
             e && _budget.room(FileCap::ARMATURE_BONES, bones) && _budget.take(FileCap::BONES);
             e = e->NextSiblingElement("b"), ++bones) {
            auto* bone = new BoneData();
            readKeys(keys::kBoneKeys, *bone, e);
            // Of the node keys a bone here has its z only.
            e->QueryIntAttribute("z", &bone->zOrder);
            for (const XMLElement* d = e->FirstChildElement("d"); d && _budget.take(FileCap::DISPLAYS);
                 d = d->NextSiblingElement("d")) {
                int isArmature = 0;
                // A nonzero "isArmature" makes an armature display; anything else, or a missing
                // value, makes a sprite display.
                d->QueryIntAttribute("isArmature", &isArmature);
                DisplayData* display = isArmature != 0 ? static_cast<DisplayData*>(new ArmatureDisplayData())
                                                       : static_cast<DisplayData*>(new SpriteDisplayData());
                display->displayName = text(d, "name");
                bone->addDisplayData(display);
                display->release();
            }
            armaturereading::addBone(*armature, bone, _reading);
        }
        armaturereading::sayBoneParents(*armature, _reading);
        return armature;
    }

    // Null, after a log line, when the armature of the same name was never read: the tracks
    // are read against its bones.
    AnimationData* readAnimation(const XMLElement* element)
    {
        const std::string name = text(element, "name");
        // Found by the animation's own name. This may be an armature registered from an earlier
        // file.
        ArmatureData* armature = ArmatureDataManager::getInstance()->getArmatureData(name);
        if (armature == nullptr) {
            _reading.cut("animation " + kaze::StringUtils::escapeForMessage(name)
                         + " has no armature: it is left out");
            return nullptr;
        }
        auto* animation = new AnimationData();
        readKeys(keys::kAnimationKeys, *animation, element);
        for (const XMLElement* e = element->FirstChildElement("mov"); e && _budget.take(FileCap::MOVEMENTS);
             e = e->NextSiblingElement("mov")) {
            MovementData* movement = readMovement(e, *armature);
            animation->addMovement(movement);
            movement->release();
        }
        return animation;
    }

    MovementData* readMovement(const XMLElement* element, const ArmatureData& armature)
    {
        auto* movement = new MovementData();
        readKeys(keys::kMovementKeys, *movement, element);
        int loop = 0;
        // "lp" counts as true for any nonzero integer. Without it, the value from the keys stands.
        if (element->QueryIntAttribute("lp", &loop) == tinyxml2::XML_SUCCESS)
            movement->loop = loop != 0;
        readEasing(element, movement->tweenEasing);

        // The first track element of each name, for the tracks of child bones to find their
        // parent's by.
        std::unordered_map<std::string, const XMLElement*> firstTracks;
        // emplace keeps the first element of a repeated name, matching the track that actually
        // gets read.
        for (const XMLElement* e = element->FirstChildElement("b"); e; e = e->NextSiblingElement("b"))
            firstTracks.emplace(text(e, "name"), e);

        for (const XMLElement* e = element->FirstChildElement("b"); e; e = e->NextSiblingElement("b")) {
            const std::string boneName = text(e, "name");
            // Only the first track element of each bone name is read; later ones are skipped
            // silently.
            if (movement->getMovementBoneData(boneName) != nullptr)
                continue;
            const BoneData* bone = armature.getBoneData(boneName);
            if (bone == nullptr) {
                _reading.cut("movement " + kaze::StringUtils::escapeForMessage(movement->name)
                             + " names no bone " + kaze::StringUtils::escapeForMessage(boneName)
                             + ": its track is left out");
                continue;
            }
            // The track budget is spent only for tracks that will be read. Once it is exhausted,
            // every remaining track of this movement is dropped.
            if (!_budget.take(FileCap::TRACKS))
                break;
            const XMLElement* parentTrack = nullptr;
            // A child's parent track is the first same-named element in this movement, whether or
            // not that element became a track.
            if (!bone->parentName.empty()) {
                const auto found = firstTracks.find(bone->parentName);
                if (found != firstTracks.end())
                    parentTrack = found->second;
            }
            MovementBoneData* track = readTrack(e, parentTrack);
            movement->addMovementBoneData(track);
            track->release();
        }
        return movement;
    }

    MovementBoneData* readTrack(const XMLElement* element, const XMLElement* parentTrack)
    {
        auto* track = new MovementBoneData();
        readKeys(keys::kTrackKeys, *track, element);
        // A delay here counts one frame more.
        float delay = 0.0f;
        if (element->QueryFloatAttribute("dl", &delay) == tinyxml2::XML_SUCCESS)
            track->delay = delay > 0.0f ? delay - 1.0f : delay;

        // Frame counts add up in 64 bits: the file's durations are any ints.
        int64_t totalDuration = 0;
        const XMLElement* nextParentFrame = firstChild(parentTrack, "f");
        int64_t parentTotal = 0;
        int parentDuration = 0;
        const XMLElement* parentFrame = nullptr;
        for (const XMLElement* f = element->FirstChildElement("f");
             f && armaturereading::roomForFrame(*track, _budget); f = f->NextSiblingElement("f")) {
            // The parent keyframe whose span holds this keyframe's start.
            while (nextParentFrame != nullptr
                   && (parentFrame == nullptr || totalDuration < parentTotal
                       || totalDuration >= parentTotal + parentDuration)) {
                parentTotal += parentDuration;
                parentFrame = nextParentFrame;
                nextParentFrame = nextParentFrame->NextSiblingElement("f");
                // A parent keyframe without "dr" keeps the previous frame's duration, and the
                // first one keeps 0.
                parentFrame->QueryIntAttribute("dr", &parentDuration);
            }
            FrameData* frame = readFrame(f, parentFrame);
            track->addFrameData(frame);
            frame->release();
            // frameID is the frame's start. For example, durations 3 and 4 give frameIDs 0 and 3
            // and a track duration of 7.
            frame->frameID = armaturereading::clampedInt(static_cast<double>(totalDuration));
            totalDuration += frame->duration;
            track->duration = static_cast<float>(totalDuration);
        }
        // Skews are unwrapped over the finished frame list before the closing frame is appended.
        armaturereading::unwrapSkews(*track);
        armaturereading::appendClosingFrame(*track, _budget);
        return track;
    }

    FrameData* readFrame(const XMLElement* element, const XMLElement* parentFrame)
    {
        auto* frame = new FrameData();
        // The cast makes Record deduce as BaseData to match kNodeKeys; with a FrameData argument,
        // the template deduction would conflict.
        readKeys(keys::kNodeKeys, static_cast<BaseData&>(*frame), element);
        readKeys(keys::kFrameKeys, *frame, element);
        readPosition(element, *frame);
        readSkews(element, *frame);
        int blendType = 0;
        if (element->QueryIntAttribute("bd", &blendType) == tinyxml2::XML_SUCCESS)
            frame->blendFunc = blendOfType(blendType);
        readEasing(element, frame->tweenEasing);

        if (const XMLElement* color = element->FirstChildElement("colorTransform")) {
            // For example, aM 50 with a 0 gives 127.5 before clampedInt. A transform with neither
            // attribute gives 100.
            frame->a = channel(color, "aM", "a");
            frame->r = channel(color, "rM", "r");
            frame->g = channel(color, "gM", "g");
            frame->b = channel(color, "bM", "b");
            frame->isUseColorInfo = true;
        }

        if (parentFrame != nullptr) {
            BaseData parent;
            readPosition(parentFrame, parent);
            readSkews(parentFrame, parent);
            // The parent keyframe's position and skews are read with the same key names, y flip
            // and degree conversion as the frame's own.
            TransformMath::transformFromParent(*frame, parent);
        }
        return frame;
    }

    // A colour channel: its percentage of 255 plus its offset (a missing percentage is 0, a
    // missing offset 100).
    static int channel(const XMLElement* color, const char* percentKey, const char* offsetKey)
    {
        int percent = 0;
        int offset = 100;
        color->QueryIntAttribute(percentKey, &percent);
        color->QueryIntAttribute(offsetKey, &offset);
        return armaturereading::clampedInt(percent * 2.55 + offset);
    }

    // The editor's y axis points down.
    void readPosition(const XMLElement* element, BaseData& node) const
    {
        element->QueryFloatAttribute(_xKey, &node.x);
        float y = 0.0f;
        // For example, y 20 is stored as -20. A missing x or y leaves the field unchanged.
        if (element->QueryFloatAttribute(_yKey, &y) == tinyxml2::XML_SUCCESS)
            node.y = -y;
    }

    // Degrees in the file; the y skew turns the other way.
    static void readSkews(const XMLElement* element, BaseData& node)
    {
        float degrees = 0.0f;
        if (element->QueryFloatAttribute("kX", &degrees) == tinyxml2::XML_SUCCESS)
            node.skewX = degrees * kDegreesToRadians;
        if (element->QueryFloatAttribute("kY", &degrees) == tinyxml2::XML_SUCCESS)
            node.skewY = degrees * -kDegreesToRadians;
    }

    TextureData* readTexture(const XMLElement* element)
    {
        auto* texture = new TextureData();
        readKeys(keys::kTextureKeys, *texture, element);
        float pivotX = 0.0f;
        float pivotY = 0.0f;
        element->QueryFloatAttribute(_pivotXKey, &pivotX);
        element->QueryFloatAttribute(_pivotYKey, &pivotY);
        // A texture without a size keeps the centre as its pivot.
        if (texture->width != 0.0f)
            texture->pivotX = pivotX / texture->width;
        if (texture->height != 0.0f)
            texture->pivotY = (texture->height - pivotY) / texture->height;
        for (const XMLElement* c = element->FirstChildElement("con"); c && _budget.take(FileCap::CONTOURS);
             c = c->NextSiblingElement("con")) {
            auto* contour = new ContourData();
            for (const XMLElement* v = c->FirstChildElement("con_vt"); v && _budget.take(FileCap::VERTICES);
                 v = v->NextSiblingElement("con_vt")) {
                kaze::Vec2 vertex;
                v->QueryFloatAttribute("x", &vertex.x);
                v->QueryFloatAttribute("y", &vertex.y);
                // Contour y is flipped like positions. Vertices keep file order here, unlike the
                // JSON form.
                vertex.y = -vertex.y;
                contour->addVertex(vertex);
            }
            texture->addContourData(contour);
            contour->release();
        }
        return texture;
    }

    DataReadContext& _context;
    kaze::FileReading& _reading;
    armaturereading::FileBudget _budget;
    // Replaced in read() once the file's tool version is known.
    const char* _xKey = "x";
    const char* _yKey = "y";
    const char* _pivotXKey = "pX";
    const char* _pivotYKey = "pY";
};

} // namespace

// A fresh reader, and so a fresh budget, for each file.
void armaturereading::readXmlFile(const std::string& text, DataReadContext& context, kaze::FileReading& reading)
{
    XmlReader(context, reading).read(text);
}

} // namespace kazestudio
