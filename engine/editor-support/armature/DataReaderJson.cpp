// The JSON form of armature data files (".json", ".exportjson").
#include "base/FileRefusal.h"
#include "editor-support/armature/ArmatureData.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/DataReaderHelper.h"
#include "editor-support/armature/internal/ArmatureKeys.h"
#include "editor-support/armature/internal/ArmatureReading.h"
#include "editor-support/formats/JsonAccessor.h"

#include <rapidjson/document.h>

namespace kazestudio {

namespace {

using armaturereading::FileCap;
using rapidjson::Value;
namespace keys = armaturekeys;

// The JSON source of the key tables: every key the form reads, a missing one at its JSON
// default (a text only when present).
template <class Record, size_t N>
void readKeys(const JsonAccessor& json, const keys::Key<Record> (&table)[N], Record& record, const Value& value,
              float contentScale, float dataVersion)
{
    for (const keys::Key<Record>& key : table) {
        // A key is read only when its table entry lists the JSON form and its version range takes
        // in _context.dataVersion. That lets one table serve both forms and every data version.
        if ((key.forms & keys::JSON) == 0 || !keys::readsAt(key.versions, dataVersion))
            continue;
        keys::KeyValue read;
        switch (key.type) {
        // Number, integer and flag keys always reach store. When the member is absent they carry
        // the key's JSON default, so the record field is set even when the file leaves the key
        // out.
        case keys::KeyType::NUMBER: read.number = json.getFloatValue(value, key.name, static_cast<float>(key.jsonDefault)); break;
        case keys::KeyType::INTEGER: read.integer = json.getIntValue(value, key.name, static_cast<int>(key.jsonDefault)); break;
        case keys::KeyType::FLAG: read.flag = json.getBoolValue(value, key.name, key.jsonDefault != 0.0); break;
        case keys::KeyType::TEXT:
            read.text = json.getStringValue(value, key.name, nullptr);
            // A text key with no text from the accessor skips store entirely, so the record keeps
            // whatever that field held before.
            if (read.text == nullptr)
                continue;
            break;
        }
        keys::store(key, record, read, contentScale);
    }
}

// Reads one parsed JSON file and registers its records with the data manager. _budget is built on
// the same FileReading, so every cap taken anywhere in the tree counts against this one file.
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
        // A UTF-8 byte order mark is stepped over before parsing; the parser would otherwise
        // reject the document.
        size_t start = 0;
        if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF
            && static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
            start = 3;
        rapidjson::Document document;
        // On a failed parse the file is refused and nothing is registered.
        if (!parseJsonDocument(document, text.data() + start, text.size() - start)) {
            _reading.refuse("it is not a JSON object or array");
            return;
        }
        const Value& root = document;

        // The content scale is read before any record, so every key stored from this file uses it.
        // A missing value gives 1.
        _context.contentScale = _json.getFloatValue(root, "content_scale", 1.0f);
        ArmatureDataManager* manager = ArmatureDataManager::getInstance();
        // The budget is taken only while entries remain. Once the armature cap is spent, the rest
        // of the array is skipped.
        for (int i = 0, n = _json.getArrayCount(root, "armature_data", 0); i < n && _budget.take(FileCap::ARMATURES);
             ++i) {
            ArmatureData* armature = readArmature(_json.getArrayElement(root, "armature_data", i));
            manager->addArmatureData(armature->name, armature, _context.filename);
            // Drops the reference that new gave the reader, once the record has been handed to the
            // manager.
            armature->release();
        }
        // Armatures are all read first, so animations and textures are read at the data version
        // left by the last armature. For example, armatures at 0.3 then 1.0 leave every animation
        // read at 1.0.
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
        // Sprite sheets are loaded only when the manager auto-loads them. A non-string entry stops
        // the whole list, not just that entry.
        if (manager->isAutoLoadSpriteFile()) {
            for (int i = 0, n = _json.getArrayCount(root, "config_file_path", 0); i < n; ++i) {
                const char* sheet = _json.getStringFromArray(root, "config_file_path", i, nullptr);
                if (sheet == nullptr)
                    break;
                // Sheet loading shares this file's budget and its refusal log.
                armaturereading::loadSpriteSheet(sheet, _context, _budget, _reading);
            }
        }
    }

private:
    // A missing text becomes "", never null.
    std::string text(const Value& value, const char* key) const { return _json.getStringValue(value, key, ""); }

    template <class Record, size_t N>
    void readKeys(const keys::Key<Record> (&table)[N], Record& record, const Value& value) const
    {
        kazestudio::readKeys(_json, table, record, value, _context.contentScale, _context.dataVersion);
    }

    // The node keys and, as the data version says, colour.
    void readNode(const Value& value, BaseData& node) const
    {
        readKeys(keys::kNodeKeys, node, value);
        // From kVersionColorObject on, colour lives in a "color" object. Below that version it is
        // taken from the node value's first element, when the accessor finds one.
        if (_context.dataVersion >= kVersionColorObject) {
            if (_json.hasMember(value, "color"))
                readColor(_json.getSubObject(value, "color"), node);
        } else if (_json.isValid(_json.getElementAt(value, 0))) {
            readColor(_json.getElementAt(value, 0), node);
        }
    }

    void readColor(const Value& color, BaseData& node) const
    {
        // Each missing channel defaults to 255. isUseColorInfo is set whenever a colour value is
        // read, even an empty one.
        node.a = _json.getIntValue(color, "a", 255);
        node.r = _json.getIntValue(color, "r", 255);
        node.g = _json.getIntValue(color, "g", 255);
        node.b = _json.getIntValue(color, "b", 255);
        node.isUseColorInfo = true;
    }

    ArmatureData* readArmature(const Value& value)
    {
        auto* armature = new ArmatureData();
        // The armature's own keys are read at the data version left by the previous armature, or
        // by the context, because its "version" is read only afterwards.
        readKeys(keys::kArmatureKeys, *armature, value);
        armature->dataVersion = _json.getFloatValue(value, "version", 0.1f);
        // From here on, this armature's version governs its bones and everything read after it.
        _context.dataVersion = armature->dataVersion;
        for (int i = 0, n = _json.getArrayCount(value, "bone_data", 0);
             i < n && _budget.room(FileCap::ARMATURE_BONES, i) && _budget.take(FileCap::BONES); ++i) {
            armaturereading::addBone(*armature, readBone(_json.getArrayElement(value, "bone_data", i)), _reading);
        }
        // Called once all bones are in, so parent names can refer to bones listed later.
        armaturereading::sayBoneParents(*armature, _reading);
        return armature;
    }

    BoneData* readBone(const Value& value)
    {
        auto* bone = new BoneData();
        readNode(value, *bone);
        readKeys(keys::kBoneKeys, *bone, value);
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
        // A missing displayType reads as a sprite.
        const int type = _json.getIntValue(value, "displayType", DISPLAY_SPRITE);
        DisplayData* display = nullptr;
        if (type == DISPLAY_PARTICLE) {
            display = new ParticleDisplayData();
            // A particle display gets a name only when "plist" is present, resolved through
            // particleFilePath against this file.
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
                    readKeys(keys::kSkinKeys, data, skin);
                    // The skin position read by the keys is multiplied by the file's content scale
                    // here.
                    data.x *= _context.contentScale;
                    data.y *= _context.contentScale;
                }
            }
        }
        display->displayType = type;
        return display;
    }

    AnimationData* readAnimation(const Value& value)
    {
        auto* animation = new AnimationData();
        readKeys(keys::kAnimationKeys, *animation, value);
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
        readKeys(keys::kMovementKeys, *movement, value);
        // The scale counts only beside a duration.
        if (!_json.hasMember(value, "dr"))
            movement->scale = 1.0f;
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
        readKeys(keys::kTrackKeys, *track, value);
        // roomForFrame decides per frame whether the budget still has room, before the frame is
        // read.
        for (int i = 0, n = _json.getArrayCount(value, "frame_data", 0);
             i < n && armaturereading::roomForFrame(*track, _budget); ++i)
            armaturereading::addFrame(*track, readFrame(_json.getArrayElement(value, "frame_data", i)),
                                      _context.dataVersion);
        // Runs once after every frame of the track has been added, with the same data version.
        armaturereading::finishTrack(*track, _context.dataVersion, _budget);
        return track;
    }

    FrameData* readFrame(const Value& value)
    {
        auto* frame = new FrameData();
        readNode(value, *frame);
        readKeys(keys::kFrameKeys, *frame, value);
        const int parameters = _json.getArrayCount(value, "twEP", 0);
        // Each easing parameter spends one unit of budget. A non-numeric entry reads as 0.
        for (int i = 0; i < parameters && _budget.take(FileCap::EASING_PARAMETERS); ++i)
            frame->easingParams.push_back(_json.getFloatFromArray(value, "twEP", i, 0.0f));
        return frame;
    }

    TextureData* readTexture(const Value& value)
    {
        auto* texture = new TextureData();
        readKeys(keys::kTextureKeys, *texture, value);
        for (int i = 0, n = _json.getArrayCount(value, "contour_data", 0); i < n && _budget.take(FileCap::CONTOURS);
             ++i) {
            const Value& contourValue = _json.getArrayElement(value, "contour_data", i);
            auto* contour = new ContourData();
            // Vertices are walked from last to first, so a file list A, B, C is added as C, B, A.
            // Every vertex spends budget, and a missing x or y reads as 0.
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
    // The shared accessor, bound once per reader.
    const JsonAccessor& _json = *JsonAccessor::getInstance();
};

} // namespace

// A fresh reader, and so a fresh budget, for each file.
void armaturereading::readJsonFile(const std::string& text, DataReadContext& context, kaze::FileReading& reading)
{
    JsonReader(context, reading).read(text);
}

} // namespace kazestudio
