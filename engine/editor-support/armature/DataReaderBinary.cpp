// The binary form of armature data files (".csb"): the key tree of the JSON form in the
// editor's binary container, every value a text.
#include "base/FileRefusal.h"
#include "base/StringUtils.h"
#include "editor-support/armature/ArmatureData.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/DataReaderHelper.h"
#include "editor-support/armature/internal/ArmatureKeys.h"
#include "editor-support/armature/internal/ArmatureReading.h"
#include "editor-support/formats/BinaryFlags.h"
#include "editor-support/formats/BinaryUiLoader.h"
#include "math/TextParsers.h"

#include <cstdlib>
#include <cstring>

namespace kazestudio {

namespace {

using armaturereading::FileCap;
namespace keys = armaturekeys;

// Walks one parsed binary file's key tree once, turning its records into data objects and handing
// armatures, animations and textures to the data manager; every record made counts against one
// FileBudget shared by the whole walk.
class BinaryReader
{
public:
    // The budget is built from the same `reading`, so its cap messages go to this file's report.
    BinaryReader(const BinaryUiLoader& loader, DataReadContext& context, kaze::FileReading& reading)
        : _loader(loader)
        , _context(context)
        , _reading(reading)
        , _budget(reading)
    {
    }

    void read(const BinaryUiNode& root)
    {
        // Reset before the loop, so a file without "content_scale" reads at scale 1 whatever the
        // context held; the key affects only records read after it, since positions are scaled as
        // they are stored.
        _context.contentScale = 1.0f;
        ArmatureDataManager* manager = ArmatureDataManager::getInstance();
        const BinaryUiNode* children = root.getChildren(&_loader);
        for (int i = 0; i < root.getChildCount(); ++i) {
            const BinaryUiNode& child = children[i];
            const char* key = child.getName(&_loader);
            // Top-level keys are matched exactly; any key not named here is ignored.
            if (std::strcmp(key, "content_scale") == 0) {
                _context.contentScale = number(child);
            } else if (std::strcmp(key, "armature_data") == 0) {
                // A record too short to read still uses one slot of the armature cap.
                eachCounted(child, FileCap::ARMATURES, [&](const BinaryUiNode& value) {
                    if (ArmatureData* armature = readArmature(value)) {
                        // Registered under its own name and the file's name; the reference from
                        // new is then dropped.
                        manager->addArmatureData(armature->name, armature, _context.filename);
                        armature->release();
                    }
                });
            } else if (std::strcmp(key, "animation_data") == 0) {
                eachCounted(child, FileCap::ANIMATIONS, [&](const BinaryUiNode& value) {
                    // readAnimation never returns null, so no check is needed here.
                    AnimationData* animation = readAnimation(value);
                    manager->addAnimationData(animation->name, animation, _context.filename);
                    animation->release();
                });
            } else if (std::strcmp(key, "texture_data") == 0) {
                eachCounted(child, FileCap::TEXTURES, [&](const BinaryUiNode& value) {
                    TextureData* texture = readTexture(value);
                    manager->addTextureData(texture->name, texture, _context.filename);
                    texture->release();
                });
            }
        }
        // Sprite sheets are loaded in a second pass, after every record is registered, and only
        // when the manager is set to load them.
        if (!manager->isAutoLoadSpriteFile())
            return;
        for (int i = 0; i < root.getChildCount(); ++i) {
            if (std::strcmp(children[i].getName(&_loader), "config_file_path") != 0)
                continue;
            eachChild(children[i], [&](const BinaryUiNode& value) {
                const char* sheet = value.getValue(&_loader);
                // Empty names are skipped; any other goes through loadSpriteSheet's folder check.
                if (sheet[0] != '\0')
                    armaturereading::loadSpriteSheet(sheet, _context, _budget, _reading);
            });
        }
    }

private:
    template <class Visit>
    void eachChild(const BinaryUiNode& node, Visit visit) const
    {
        const BinaryUiNode* children = node.getChildren(&_loader);
        for (int i = 0; i < node.getChildCount(); ++i)
            visit(children[i]);
    }

    // Calls visit(child) for each child for as long as the file may make one more of `cap`.
    template <class Visit>
    void eachCounted(const BinaryUiNode& node, FileCap cap, Visit visit)
    {
        const BinaryUiNode* children = node.getChildren(&_loader);
        // The take comes before each visit: with two of a cap left and five children, two are
        // visited and the third take reports the cap and ends the loop.
        for (int i = 0; i < node.getChildCount() && _budget.take(cap); ++i)
            visit(children[i]);
    }

    // Calls visit(key, child) for each child.
    template <class Visit>
    void eachMember(const BinaryUiNode& node, Visit visit) const
    {
        eachChild(node, [&](const BinaryUiNode& child) { visit(child.getName(&_loader), child); });
    }

    const char* value(const BinaryUiNode& node) const { return node.getValue(&_loader); }
    float number(const BinaryUiNode& node) const { return static_cast<float>(kaze::utils::atof(value(node))); }
    // std::atoi gives 0 for text that does not begin with a number.
    int integer(const BinaryUiNode& node) const { return std::atoi(value(node)); }
    bool flag(const BinaryUiNode& node) const { return trueWhenTextIsOne(value(node)); }

    // a, r, g, b from an object of exactly four children.
    void readColor(const BinaryUiNode& color, BaseData& node) const
    {
        // Any other shape leaves the node's colour fields as they were.
        if (color.getType(&_loader) != BinaryUiNode::TYPE_OBJECT || color.getChildCount() != 4)
            return;
        const BinaryUiNode* channels = color.getChildren(&_loader);
        // Channels are taken by position; their keys are not looked at.
        node.a = integer(channels[0]);
        node.r = integer(channels[1]);
        node.g = integer(channels[2]);
        node.b = integer(channels[3]);
    }

    // The binary source of the key tables: the member `key` when the table has it for this
    // form (a key of another data version is passed over); false when it has not.
    template <class Record, size_t N>
    bool readKey(const keys::Key<Record> (&table)[N], const char* key, const BinaryUiNode& child, Record& record) const
    {
        const keys::Key<Record>* found = keys::findKey(table, key);
        if (found == nullptr || (found->forms & keys::BINARY) == 0)
            return false;
        // Returning true here keeps readNodeKey and the bone and frame readers from trying the key
        // against the next table.
        if (!keys::readsAt(found->versions, _context.dataVersion))
            return true;
        keys::KeyValue read;
        // Only the field matching the key's type is set; store takes it together with
        // contentScale.
        switch (found->type) {
        case keys::KeyType::NUMBER: read.number = number(child); break;
        case keys::KeyType::INTEGER: read.integer = integer(child); break;
        case keys::KeyType::FLAG: read.flag = flag(child); break;
        case keys::KeyType::TEXT: read.text = value(child); break;
        }
        keys::store(*found, record, read, _context.contentScale);
        return true;
    }

    // Handles the node keys of bones and keyframes, and their colour object; false for any
    // other key.
    bool readNodeKey(const char* key, const BinaryUiNode& child, BaseData& node) const
    {
        if (readKey(keys::kNodeKeys, key, child, node))
            return true;
        // Below kVersionColorObject a "color" key falls through to the caller; readLegacyColor
        // reads that colour from the node's first child.
        if (std::strcmp(key, "color") != 0 || _context.dataVersion < kVersionColorObject)
            return false;
        readColor(child, node);
        node.isUseColorInfo = true;
        return true;
    }

    // Below the colour object's version the colour is the node's first child.
    void readLegacyColor(const BinaryUiNode& value, BaseData& node) const
    {
        // Example: for data older than kVersionColorObject, a bone whose first child is a
        // four-child object takes its colour from that child; a childless first child is passed
        // over.
        if (_context.dataVersion >= kVersionColorObject || value.getChildCount() == 0)
            return;
        const BinaryUiNode& first = value.getChildren(&_loader)[0];
        if (first.getChildCount() == 0)
            return;
        readColor(first, node);
        node.isUseColorInfo = true;
    }

    // Positional: child 1 the version, 2 the name, 3 the bones. Null, after a log line, for an
    // object with fewer children.
    ArmatureData* readArmature(const BinaryUiNode& value)
    {
        // Four, because the fields are read by position up to child 3; child 0 is not read.
        if (value.getChildCount() < 4) {
            _reading.cut("an armature record has " + std::to_string(value.getChildCount())
                         + " of its 4 fields: it is left out");
            return nullptr;
        }
        const BinaryUiNode* children = value.getChildren(&_loader);
        auto* armature = new ArmatureData();
        armature->dataVersion = number(children[1]);
        // Kept in the context, so every version check and frame fix-up after this point in the
        // file uses this armature's version, including those for animation records that follow.
        _context.dataVersion = armature->dataVersion;
        armature->name = this->value(children[2]);
        int64_t bones = 0;
        eachChild(children[3], [&](const BinaryUiNode& boneValue) {
            // room checks this armature's bone count and take spends one of the file's bones; a
            // refused bone is skipped, but later siblings are still tried, and each cap is
            // reported only once.
            if (!_budget.room(FileCap::ARMATURE_BONES, bones) || !_budget.take(FileCap::BONES))
                return;
            ++bones;
            // addBone takes over the reference readBone made.
            armaturereading::addBone(*armature, readBone(boneValue), _reading);
        });
        // Runs after every bone is in, so a parent listed after its child is still found.
        armaturereading::sayBoneParents(*armature, _reading);
        return armature;
    }

    BoneData* readBone(const BinaryUiNode& value)
    {
        auto* bone = new BoneData();
        readLegacyColor(value, *bone);
        eachMember(value, [&](const char* key, const BinaryUiNode& child) {
            // A key is tried as a node key, then as a bone key, then as "display_data"; any other
            // key is ignored.
            if (readNodeKey(key, child, *bone) || readKey(keys::kBoneKeys, key, child, *bone))
                return;
            if (std::strcmp(key, "display_data") == 0)
                eachCounted(child, FileCap::DISPLAYS, [&](const BinaryUiNode& displayValue) {
                    if (DisplayData* display = readDisplay(displayValue)) {
                        bone->addDisplayData(display);
                        display->release();
                    }
                });
        });
        return bone;
    }

    // Positional: child 0 the name, 1 the type, 2 the skins. Null for a record without its type.
    DisplayData* readDisplay(const BinaryUiNode& value)
    {
        const BinaryUiNode* children = value.getChildren(&_loader);
        // The type must be child 1 by name, while child 0 is taken as the name whatever its key.
        if (value.getChildCount() < 2 || std::strcmp(children[1].getName(&_loader), "displayType") != 0)
            return nullptr;
        const int type = integer(children[1]);
        DisplayData* display = nullptr;
        // Example: DISPLAY_ARMATURE keeps child 0 as its name; an unknown type gives an empty
        // sprite display that still records that type number.
        if (type == DISPLAY_SPRITE) {
            auto* sprite = new SpriteDisplayData();
            display = sprite;
            sprite->displayName = this->value(children[0]);
            // Only the first skin is read.
            if (value.getChildCount() > 2 && children[2].getChildCount() > 0)
                readSkin(children[2].getChildren(&_loader)[0], sprite->skinData);
        } else if (type == DISPLAY_ARMATURE) {
            display = new ArmatureDisplayData();
            display->displayName = this->value(children[0]);
        } else if (type == DISPLAY_PARTICLE) {
            display = new ParticleDisplayData();
            eachMember(value, [&](const char* key, const BinaryUiNode& child) {
                if (std::strcmp(key, "plist") == 0)
                    display->displayName = armaturereading::particleFilePath(this->value(child), _context, _reading);
            });
        } else {
            display = new SpriteDisplayData();
        }
        display->displayType = type;
        return display;
    }

    void readSkin(const BinaryUiNode& value, BaseData& skin) const
    {
        eachMember(value, [&](const char* key, const BinaryUiNode& child) { readKey(keys::kSkinKeys, key, child, skin); });
        // The skin's position is multiplied by the file's scale after every member is stored.
        skin.x *= _context.contentScale;
        skin.y *= _context.contentScale;
    }

    AnimationData* readAnimation(const BinaryUiNode& value)
    {
        auto* animation = new AnimationData();
        eachMember(value, [&](const char* key, const BinaryUiNode& child) {
            // Keys that are neither animation keys nor "mov_data" are ignored.
            if (readKey(keys::kAnimationKeys, key, child, *animation))
                return;
            if (std::strcmp(key, "mov_data") == 0)
                eachCounted(child, FileCap::MOVEMENTS, [&](const BinaryUiNode& movementValue) {
                    MovementData* movement = readMovement(movementValue);
                    animation->addMovement(movement);
                    movement->release();
                });
        });
        return animation;
    }

    MovementData* readMovement(const BinaryUiNode& value)
    {
        auto* movement = new MovementData();
        eachMember(value, [&](const char* key, const BinaryUiNode& child) {
            if (readKey(keys::kMovementKeys, key, child, *movement))
                return;
            if (std::strcmp(key, "mov_bone_data") == 0)
                eachCounted(child, FileCap::TRACKS, [&](const BinaryUiNode& trackValue) {
                    MovementBoneData* track = readTrack(trackValue);
                    movement->addMovementBoneData(track);
                    track->release();
                });
        });
        return movement;
    }

    MovementBoneData* readTrack(const BinaryUiNode& value)
    {
        auto* track = new MovementBoneData();
        eachMember(value, [&](const char* key, const BinaryUiNode& child) {
            if (readKey(keys::kTrackKeys, key, child, *track))
                return;
            if (std::strcmp(key, "frame_data") == 0)
                eachChild(child, [&](const BinaryUiNode& frameValue) {
                    if (armaturereading::roomForFrame(*track, _budget))
                        armaturereading::addFrame(*track, readFrame(frameValue), _context.dataVersion);
                });
        });
        // Runs once per track after all its frames, since unwrapping skews and copying the last
        // frame need the whole list.
        armaturereading::finishTrack(*track, _context.dataVersion, _budget);
        return track;
    }

    FrameData* readFrame(const BinaryUiNode& value)
    {
        auto* frame = new FrameData();
        readLegacyColor(value, *frame);
        eachMember(value, [&](const char* key, const BinaryUiNode& child) {
            if (readNodeKey(key, child, *frame) || readKey(keys::kFrameKeys, key, child, *frame))
                return;
            if (std::strcmp(key, "twEP") == 0) {
                // Cleared first, so a repeated "twEP" replaces the list rather than extending it.
                frame->easingParams.clear();
                eachCounted(child, FileCap::EASING_PARAMETERS,
                            [&](const BinaryUiNode& parameter) { frame->easingParams.push_back(number(parameter)); });
            }
        });
        return frame;
    }

    TextureData* readTexture(const BinaryUiNode& value)
    {
        auto* texture = new TextureData();
        eachMember(value, [&](const char* key, const BinaryUiNode& child) {
            if (readKey(keys::kTextureKeys, key, child, *texture))
                return;
            if (std::strcmp(key, "contour_data") == 0)
                eachCounted(child, FileCap::CONTOURS, [&](const BinaryUiNode& contourValue) {
                    ContourData* contour = readContour(contourValue);
                    texture->addContourData(contour);
                    contour->release();
                });
        });
        return texture;
    }

    // The vertices of the first "vertex" child, last to first; a point without both
    // coordinates is left out.
    ContourData* readContour(const BinaryUiNode& value)
    {
        auto* contour = new ContourData();
        const BinaryUiNode* children = value.getChildren(&_loader);
        // Example: a "vertex" child with points p0, p1, p2 is stored as p2, p1, p0; any later
        // "vertex" child is ignored because of the break below.
        for (int i = 0; i < value.getChildCount(); ++i) {
            if (std::strcmp(children[i].getName(&_loader), "vertex") != 0)
                continue;
            const BinaryUiNode* points = children[i].getChildren(&_loader);
            for (int j = children[i].getChildCount() - 1; j >= 0; --j) {
                if (points[j].getChildCount() < 2)
                    continue;
                // Once the file's vertex cap is spent, the rest of this contour's points are
                // dropped.
                if (!_budget.take(FileCap::VERTICES))
                    break;
                const BinaryUiNode* coordinates = points[j].getChildren(&_loader);
                contour->addVertex(kaze::Vec2(number(coordinates[0]), number(coordinates[1])));
            }
            break;
        }
        return contour;
    }

    const BinaryUiLoader& _loader;
    DataReadContext& _context;
    kaze::FileReading& _reading;
    armaturereading::FileBudget _budget;
};

} // namespace

void armaturereading::readBinaryFile(const std::string& bytes, DataReadContext& context, kaze::FileReading& reading)
{
    BinaryUiLoader loader;
    // Input the loader cannot parse, or whose root is not an object, is refused before any record
    // is made.
    if (!loader.readData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size())) {
        reading.refuse("it is not a whole binary editor file");
        return;
    }
    const BinaryUiNode* root = loader.getRootNode();
    if (root->getType(&loader) != BinaryUiNode::TYPE_OBJECT) {
        reading.refuse("its root is not an object");
        return;
    }
    // The reader is temporary, so its budget counts only this file.
    BinaryReader(loader, context, reading).read(*root);
}

} // namespace kazestudio
