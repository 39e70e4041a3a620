/*
 * Builds one display node from a component description and attaches it to the owner. serialize
 * picks the node by resource type and class name. Type 1 gives a sprite from a plist sheet's
 * frames. Type 0 gives a sprite, tiled map, particle system, armature or GUI widget, depending on
 * the file. An armature also needs the name of the first armature in its JSON or binary file.
 * setNode keeps the node, onEnter and onExit add it to and remove it from the owner, and the
 * destructor releases it.
 */
#include "editor-support/components/ComRender.h"

#include "2d/ParticleSystemQuad.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "2d/TMXTiledMap.h"
#include "base/Data.h"
#include "base/FileRefusal.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "base/ObjectFactory.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/formats/BinaryUiLoader.h"
#include "editor-support/layouts/GUIReader.h"
#include "editor-support/formats/JsonAccessor.h"
#include "editor-support/components/SerializeSource.h"
#include "editor-support/components/internal/ComponentDescription.h"
#include "ui/Widget.h"
#include "platform/FileUtils.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace kazestudio {

namespace {

const kaze::ObjectFactory::TypeEntry g_comRenderEntry("ComRender", &ComRender::createInstance);

bool contains(const std::string& text, const char* part)
{
    // This matches the part anywhere in the text, not only at the end, so "a.png.bak" contains
    // ".png".
    return text.find(part) != std::string::npos;
}

// The text from the last '.' on, in upper case; the whole text, unchanged, without a '.'.
std::string suffixOf(const std::string& path)
{
    // For example, "hero.ExportJson" gives ".EXPORTJSON", and "a.b.csb" gives ".CSB", since only
    // the last dot counts.
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos)
        return path;
    std::string suffix = path.substr(dot);
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return suffix;
}

bool isJsonSuffix(const std::string& suffix)
{
    // Both sides are upper case, because suffixOf has already folded the case.
    return suffix == ".JSON" || suffix == ".EXPORTJSON";
}

// The value text of the child named `key`, or null.
const char* memberText(const BinaryUiNode& node, const BinaryUiLoader& loader, const char* key)
{
    const BinaryUiNode* children = node.getChildren(&loader);
    // A linear scan of the direct children; the first child with that name wins.
    for (int i = 0; i < node.getChildCount(); ++i) {
        if (std::strcmp(children[i].getName(&loader), key) == 0)
            return children[i].getValue(&loader);
    }
    return nullptr;
}

// The name of the first armature of a binary armature file; empty, refusing the reading, when
// it has none.
std::string firstArmatureNameOfBinary(const std::string& filePath, kaze::FileReading& reading)
{
    // The read is bounded by the loader's size limit. Null data returns empty here without a
    // further refusal.
    const kaze::Data data = kaze::FileUtils::getInstance()->readFileData(filePath, reading, BinaryUiLoader::MAX_FILE_SIZE);
    if (data.isNull())
        return std::string();
    // The header's first bytes are the writer's business: the loader's checks decide.
    BinaryUiLoader loader;
    if (!loader.readData(data.getBytes(), static_cast<size_t>(data.getSize()))) {
        reading.refuse("it is not a whole binary editor file");
        return std::string();
    }
    const BinaryUiNode* root = loader.getRootNode();
    if (root->getType(&loader) != BinaryUiNode::TYPE_OBJECT || root->getChildCount() == 0) {
        reading.refuse("its root is not an object with members");
        return std::string();
    }
    const BinaryUiNode* children = root->getChildren(&loader);
    // Only the first "armature_data" member that has children is looked at, and only its first
    // element's "name".
    for (int i = 0; i < root->getChildCount(); ++i) {
        if (std::strcmp(children[i].getName(&loader), "armature_data") != 0 || children[i].getChildCount() == 0)
            continue;
        const char* name = memberText(children[i].getChildren(&loader)[0], loader, "name");
        if (name != nullptr && name[0] != '\0')
            return name;
        // An empty or missing name stops the search: later "armature_data" members are not tried.
        break;
    }
    reading.refuse("it names no armature");
    return std::string();
}

} // namespace

ComRender* ComRender::create()
{
    auto* component = new ComRender();
    if (!component->init()) {
        delete component;
        return nullptr;
    }
    component->autorelease();
    return component;
}

kaze::Ref* ComRender::createInstance()
{
    return create();
}

ComRender::ComRender()
{
    _name = "KZComRender";
}

ComRender::~ComRender()
{
    // This releases whichever node setNode held last, if any.
    kaze::safeRelease(_render);
}

void ComRender::onEnter()
{
    // The node joins the owner only on entering, so a component that is never entered never shows
    // it.
    if (_owner && _render)
        _owner->addChild(_render);
}

void ComRender::onExit()
{
    // The removal passes true for cleanup. The component keeps its own hold on _render, so it can
    // be added again on the next onEnter.
    if (_owner && _render)
        _owner->removeChild(_render, true);
}

void ComRender::setNode(kaze::Node* node)
{
    // This replaces any node held before; only the last one set is added on entering and released
    // in the destructor.
    kaze::safeAssign(_render, node);
}

bool ComRender::readJson(const std::string& fileName, rapidjson::Document& document)
{
    kaze::FileReading reading("ComRender", fileName);
    return readComponentJsonFile(fileName, document, reading);
}

bool ComRender::serialize(void* source)
{
    ComponentDescription description;
    // A description needs a path or a plist file; which of the two matters depends on the resource
    // type below.
    std::string why = readComponentDescription(static_cast<const SerializeSource*>(source), 4, description);
    if (why.empty() && !description.hasPath && !description.hasPlist)
        why = "its file data has neither a path nor a plist file";
    std::string filePath;
    std::string plistPath;
    // Paths are resolved only for a usable description. Either resolution may set why, and the
    // refusal after the thread check then says it.
    if (why.empty()) {
        setName(description.name.empty() ? description.className : description.name);
        filePath = componentFilePath(description.path, why);
        plistPath = componentFilePath(description.plist, why);
    }
    // Named by the file the node is made of, as the readers of that file name it, so that their
    // refusal of it is this one; by the name the description gives when it leads out.
    const bool fromSheet = description.resourceType == 1;
    const std::string& madeOf = fromSheet ? plistPath : filePath;
    const std::string& named = fromSheet ? description.plist : description.path;
    kaze::FileReading reading("ComRender", componentReadingName(description, madeOf.empty() ? named : madeOf));
    // Node creation touches the scene and caches, so it is refused on any thread but the main one.
    if (!reading.requireMainThread())
        return false;
    if (!why.empty())
        return reading.refuse(why);

    const std::string& className = description.className;
    kaze::Node* node = nullptr;

    if (fromSheet) {
        if (className != "KZSprite")
            return reading.refuse("a sprite frame (resource type 1) makes only a KZSprite, not a "
                                  + kaze::StringUtils::escapeForMessage(className));
        if (!contains(plistPath, ".plist"))
            return reading.refuse("its plist file is not a .plist file");
        // The texture sits beside the plist under the same name: "sheets/hero.plist" gives
        // "sheets/hero.png", cut at the first ".plist".
        const std::string texture = plistPath.substr(0, plistPath.find(".plist")) + ".png";
        kaze::SpriteFrameCache::getInstance()->addSpriteFramesWithTextureFile(plistPath, texture);
        // The resolved path of the description is used as the frame's name in the cache that the
        // line above filled.
        node = kaze::Sprite::createWithSpriteFrameName(filePath);
    } else if (description.resourceType == 0) {
        // The upper-case suffix is computed once for the armature and GUI checks, which compare
        // whole suffixes; the other classes only check for a part.
        const std::string suffix = suffixOf(filePath);
        if (className == "KZSprite" && (contains(filePath, ".png") || contains(filePath, ".pvr.kzz"))) {
            node = kaze::Sprite::createWithFile(filePath);
        } else if (className == "KZTMXTiledMap" && contains(filePath, ".tmx")) {
            node = kaze::TMXTiledMap::create(filePath);
        } else if (className == "KZParticleSystemQuad" && contains(filePath, ".plist")) {
            node = kaze::ParticleSystemQuad::create(filePath);
            // A particle system is placed at the origin of its parent.
            if (node)
                node->setPosition(kaze::Vec2(0.0f, 0.0f));
        } else if (className == "KZArmature" && (isJsonSuffix(suffix) || suffix == ".CSB")) {
            std::string armatureName;
            if (isJsonSuffix(suffix)) {
                rapidjson::Document document;
                {
                    // A reading of its own, so that its reason, said in the line below, reaches
                    // the component's reading as one said already.
                    kaze::FileReading json("ComRender", filePath);
                    if (!readComponentJsonFile(filePath, document, json)) {
                        kaze::log("read json file[%s] error!",
                                  kaze::StringUtils::escapeForMessage(filePath).c_str());
                        // The JSON reading's reason becomes the component's refusal without being
                        // logged a second time.
                        reading.refuseSaid(json.refusal().reason);
                    }
                }
                if (reading.refused())
                    return false;
                // The name comes from the first element of "armature_data"; a missing array or
                // element leaves it null and the file is refused.
                const char* name = JsonAccessor::getInstance()->getStringValue(
                    JsonAccessor::getInstance()->getArrayElement(document, "armature_data", 0), "name", nullptr);
                armatureName = name != nullptr ? name : "";
                if (armatureName.empty())
                    return reading.refuse("it names no armature");
            } else {
                // The binary file is opened by its full path; the helper has already refused the
                // reading when it returns empty.
                armatureName = firstArmatureNameOfBinary(kaze::FileUtils::getInstance()->fullPathForFilename(filePath),
                                                         reading);
                if (armatureName.empty())
                    return false;
            }
            // The file is registered with the data manager before the armature is made by name.
            ArmatureDataManager::getInstance()->addArmatureFileInfo(filePath);
            Armature* armature = Armature::create(armatureName);
            if (armature) {
                // The movement to play comes from "selectedactionname" in JSON form or from the
                // binary text at index 6. It is played only when non-empty and the armature has an
                // animation.
                const char* movement =
                    description.fromJson
                        ? JsonAccessor::getInstance()->getStringValue(*static_cast<const SerializeSource*>(source)->json,
                                                                      "selectedactionname", nullptr)
                        : description.binaryText(6);
                if (movement != nullptr && movement[0] != '\0' && armature->getAnimation())
                    armature->getAnimation()->play(movement, -1, -1);
            }
            // A null armature falls through to the generic refusal below.
            node = armature;
        } else if (className == "GUIComponent" && (isJsonSuffix(suffix) || suffix == ".CSB")) {
            GUIReader* layouts = GUIReader::getInstance();
            // A ".CSB" suffix selects the binary loader; ".JSON" and ".EXPORTJSON" select the JSON
            // loader.
            node = suffix == ".CSB" ? layouts->loadWidgetFromBinaryFile(filePath) : layouts->loadWidgetFromJsonFile(filePath);
        } else {
            // This is reached when the class name is unknown or its file lacks the expected
            // extension, for example a KZSprite naming a ".tmx".
            return reading.refuse(kaze::StringUtils::escapeForMessage(className)
                                  + " with this file makes no node (the class and the file's kind do not match)");
        }
    } else {
        return reading.refuse("its resource type is " + std::to_string(description.resourceType)
                              + ", neither 0 (a file) nor 1 (a sprite frame)");
    }

    // Every branch that ran but made nothing ends here with one refusal naming the class.
    if (node == nullptr)
        return reading.refuse("no " + kaze::StringUtils::escapeForMessage(className) + " could be made of it");
    // The node is held now but joins the owner only when the component is entered.
    setNode(node);
    return true;
}

} // namespace kazestudio
