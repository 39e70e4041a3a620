// The JSON form of armature data files (".json", ".exportjson").
#include "base/FileRefusal.h"
#include "editor-support/armature/ArmatureData.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/DataReaderHelper.h"
#include "editor-support/armature/internal/ArmatureReading.h"
#include "editor-support/formats/JsonAccessor.h"

#include <rapidjson/document.h>

namespace kazestudio {

namespace {

using armaturereading::FileCap;
using rapidjson::Value;

class JsonReader
{
public:
    JsonReader(DataReadContext& context, kaze::FileReading& reading)
        : _context(context)
        , _reading(reading)
        , _budget(reading)
    {
    }

    void read(const std::string& text)
    {
        size_t start = 0;
        if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF
            && static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
            start = 3;
        rapidjson::Document document;
        if (!parseJsonDocument(document, text.data() + start, text.size() - start)) {
            _reading.refuse("it is not a JSON object or array");
            return;
        }
        const Value& root = document;

        _context.contentScale = _json.getFloatValue(root, "content_scale", 1.0f);
        ArmatureDataManager* manager = ArmatureDataManager::getInstance();
        for (int i = 0, n = _json.getArrayCount(root, "armature_data", 0); i < n && _budget.take(FileCap::ARMATURES);
             ++i) {
            ArmatureData* armature = readArmature(_json.getArrayElement(root, "armature_data", i));
            manager->addArmatureData(armature->name, armature, _context.filename);
            armature->release();
        }
        for (int i = 0, n = _json.getArrayCount(root, "animation_data", 0); i < n && _budget.take(FileCap::ANIMATIONS);
             ++i) {
            AnimationData* animation = readAnimation(_json.getArrayElement(root, "animation_data", i));
            manager->addAnimationData(animation->name, animation, _context.filename);
            animation->release();
        }
        for (int i = 0, n = _json.getArrayCount(root, "texture_data", 0); i < n && _budget.take(FileCap::TEXTURES);
             ++i) {
            TextureData* texture = readTexture(_json.getArrayElement(root, "texture_data", i));
            manager->addTextureData(texture->name, texture, _context.filename);
            texture->release();
        }
        if (manager->isAutoLoadSpriteFile()) {
            for (int i = 0, n = _json.getArrayCount(root, "config_file_path", 0); i < n; ++i) {
                const char* sheet = _json.getStringFromArray(root, "config_file_path", i, nullptr);
                if (sheet == nullptr)
                    break;
                armaturereading::loadSpriteSheet(sheet, _context, _budget, _reading);
            }
        }
    }

private:
    std::string text(const Value& value, const char* key) const { return _json.getStringValue(value, key, ""); }

    // Position, z, skews, scales and, as the data version says, colour.
    void readNode(const Value& value, BaseData& node) const
    {
        node.x = _json.getFloatValue(value, "x", 0.0f) * _context.contentScale;
        node.y = _json.getFloatValue(value, "y", 0.0f) * _context.contentScale;
        node.zOrder = _json.getIntValue(value, "z", 0);
        node.skewX = _json.getFloatValue(value, "kX", 0.0f);
        node.skewY = _json.getFloatValue(value, "kY", 0.0f);
        node.scaleX = _json.getFloatValue(value, "cX", 1.0f);
        node.scaleY = _json.getFloatValue(value, "cY", 1.0f);
        if (_context.dataVersion >= kVersionColorObject) {
            if (_json.hasMember(value, "color"))
                readColor(_json.getSubObject(value, "color"), node);
        } else if (_json.isValid(_json.getElementAt(value, 0))) {
            readColor(_json.getElementAt(value, 0), node);
        }
    }

    void readColor(const Value& color, BaseData& node) const
    {
        node.a = _json.getIntValue(color, "a", 255);
        node.r = _json.getIntValue(color, "r", 255);
        node.g = _json.getIntValue(color, "g", 255);
        node.b = _json.getIntValue(color, "b", 255);
        node.isUseColorInfo = true;
    }

    ArmatureData* readArmature(const Value& value)
    {
        auto* armature = new ArmatureData();
        armature->name = text(value, "name");
        armature->dataVersion = _json.getFloatValue(value, "version", 0.1f);
        _context.dataVersion = armature->dataVersion;
        for (int i = 0, n = _json.getArrayCount(value, "bone_data", 0);
             i < n && _budget.room(FileCap::ARMATURE_BONES, i) && _budget.take(FileCap::BONES); ++i) {
            BoneData* bone = readBone(_json.getArrayElement(value, "bone_data", i));
            armature->addBoneData(bone);
            bone->release();
        }
        return armature;
    }

    BoneData* readBone(const Value& value)
    {
        auto* bone = new BoneData();
        readNode(value, *bone);
        bone->name = text(value, "name");
        bone->parentName = text(value, "parent");
        for (int i = 0, n = _json.getArrayCount(value, "display_data", 0); i < n && _budget.take(FileCap::DISPLAYS);
             ++i) {
            DisplayData* display = readDisplay(_json.getArrayElement(value, "display_data", i));
            bone->addDisplayData(display);
            display->release();
        }
        return bone;
    }

    DisplayData* readDisplay(const Value& value)
    {
        const int type = _json.getIntValue(value, "displayType", DISPLAY_SPRITE);
        DisplayData* display = nullptr;
        if (type == DISPLAY_PARTICLE) {
            display = new ParticleDisplayData();
            if (const char* plist = _json.getStringValue(value, "plist", nullptr))
                display->displayName = armaturereading::particleFilePath(plist, _context, _reading);
        } else if (type == DISPLAY_ARMATURE) {
            display = new ArmatureDisplayData();
            display->displayName = text(value, "name");
        } else {
            auto* sprite = new SpriteDisplayData();
            display = sprite;
            if (type == DISPLAY_SPRITE) {
                sprite->displayName = text(value, "name");
                // The editor writes one skin object; an empty list gives none.
                const Value& skin = _json.getArrayElement(value, "skin_data", 0);
                if (_json.isValid(skin)) {
                    BaseData& data = sprite->skinData;
                    data.x = _json.getFloatValue(skin, "x", 0.0f) * _context.contentScale;
                    data.y = _json.getFloatValue(skin, "y", 0.0f) * _context.contentScale;
                    data.scaleX = _json.getFloatValue(skin, "cX", 1.0f);
                    data.scaleY = _json.getFloatValue(skin, "cY", 1.0f);
                    data.skewX = _json.getFloatValue(skin, "kX", 1.0f);
                    data.skewY = _json.getFloatValue(skin, "kY", 1.0f);
                }
            }
        }
        display->displayType = type;
        return display;
    }

    AnimationData* readAnimation(const Value& value)
    {
        auto* animation = new AnimationData();
        animation->name = text(value, "name");
        for (int i = 0, n = _json.getArrayCount(value, "mov_data", 0); i < n && _budget.take(FileCap::MOVEMENTS);
             ++i) {
            MovementData* movement = readMovement(_json.getArrayElement(value, "mov_data", i));
            animation->addMovement(movement);
            movement->release();
        }
        return animation;
    }

    MovementData* readMovement(const Value& value)
    {
        auto* movement = new MovementData();
        movement->loop = _json.getBoolValue(value, "lp", true);
        movement->durationTween = _json.getIntValue(value, "drTW", 0);
        movement->durationTo = _json.getIntValue(value, "to", 0);
        movement->duration = _json.getIntValue(value, "dr", 0);
        movement->scale = _json.hasMember(value, "dr") ? _json.getFloatValue(value, "sc", 1.0f) : 1.0f;
        movement->tweenEasing = _json.getIntValue(value, "twE", 0);
        movement->name = text(value, "name");
        for (int i = 0, n = _json.getArrayCount(value, "mov_bone_data", 0); i < n && _budget.take(FileCap::TRACKS);
             ++i) {
            MovementBoneData* track = readTrack(_json.getArrayElement(value, "mov_bone_data", i));
            movement->addMovementBoneData(track);
            track->release();
        }
        return movement;
    }

    MovementBoneData* readTrack(const Value& value)
    {
        auto* track = new MovementBoneData();
        track->delay = _json.getFloatValue(value, "dl", 0.0f);
        track->name = text(value, "name");
        for (int i = 0, n = _json.getArrayCount(value, "frame_data", 0);
             i < n && armaturereading::roomForFrame(*track, _budget); ++i)
            armaturereading::addFrame(*track, readFrame(_json.getArrayElement(value, "frame_data", i)),
                                      _context.dataVersion);
        armaturereading::finishTrack(*track, _context.dataVersion);
        return track;
    }

    FrameData* readFrame(const Value& value)
    {
        auto* frame = new FrameData();
        readNode(value, *frame);
        frame->tweenEasing = _json.getIntValue(value, "twE", 0);
        frame->displayIndex = _json.getIntValue(value, "dI", 0);
        frame->blendFunc.src = static_cast<uint32_t>(_json.getIntValue(value, "bd_src", 0x0302));
        frame->blendFunc.dst = static_cast<uint32_t>(_json.getIntValue(value, "bd_dst", 0x0303));
        frame->isTween = _json.getBoolValue(value, "tweenFrame", true);
        if (const char* event = _json.getStringValue(value, "evt", nullptr))
            frame->strEvent = event;
        if (_context.dataVersion < kVersionRelativeKeyframes)
            frame->duration = _json.getIntValue(value, "dr", 1);
        else
            frame->frameID = _json.getIntValue(value, "fi", 0);
        const int parameters = _json.getArrayCount(value, "twEP", 0);
        for (int i = 0; i < parameters && _budget.take(FileCap::EASING_PARAMETERS); ++i)
            frame->easingParams.push_back(_json.getFloatFromArray(value, "twEP", i, 0.0f));
        return frame;
    }

    TextureData* readTexture(const Value& value)
    {
        auto* texture = new TextureData();
        texture->name = text(value, "name");
        texture->width = _json.getFloatValue(value, "width", 0.0f);
        texture->height = _json.getFloatValue(value, "height", 0.0f);
        texture->pivotX = _json.getFloatValue(value, "pX", 0.0f);
        texture->pivotY = _json.getFloatValue(value, "pY", 0.0f);
        for (int i = 0, n = _json.getArrayCount(value, "contour_data", 0); i < n && _budget.take(FileCap::CONTOURS);
             ++i) {
            const Value& contourValue = _json.getArrayElement(value, "contour_data", i);
            auto* contour = new ContourData();
            for (int j = _json.getArrayCount(contourValue, "vertex", 0) - 1; j >= 0 && _budget.take(FileCap::VERTICES);
                 --j) {
                const Value& point = _json.getArrayElement(contourValue, "vertex", j);
                contour->addVertex(kaze::Vec2(_json.getFloatValue(point, "x", 0.0f), _json.getFloatValue(point, "y", 0.0f)));
            }
            texture->addContourData(contour);
            contour->release();
        }
        return texture;
    }

    DataReadContext& _context;
    kaze::FileReading& _reading;
    armaturereading::FileBudget _budget;
    const JsonAccessor& _json = *JsonAccessor::getInstance();
};

} // namespace

void armaturereading::readJsonFile(const std::string& text, DataReadContext& context, kaze::FileReading& reading)
{
    JsonReader(context, reading).read(text);
}

} // namespace kazestudio
