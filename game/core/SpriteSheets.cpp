#include "core/SpriteSheets.h"

#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "director/Director.h"
#include "platform/FileUtils.h"
#include "renderer/TextureCache.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

using namespace kaze;

namespace SpriteSheets {

namespace {

// The office, its floors' name plates, the header and the tab bar are drawn from the first
// five; the shop, the smoking room, the dialogs' pictures and the guide from the others.
const char* const kSheets[] = {"facility",      "character", "game",      "base",      "status",
                               "facilityLayer", "trouble",   "subFrame2", "subFrame1", "howTo"};
constexpr int kFirstScreenSheets = 5;
// Decoding threads: the first screen's sheets at once, on machines that have the cores.
constexpr unsigned kMostLoaders = 4;

std::string plistOf(const char* sheet)
{
    return std::string(sheet) + ".plist";
}

bool isIn(const char* sheet)
{
    return SpriteFrameCache::getInstance()->isPlistLoaded(plistOf(sheet));
}

[[noreturn]] void refuse(const char* sheet)
{
    throw std::runtime_error("the game's sprite sheet " + plistOf(sheet) + " with " + sheet
                             + ".png cannot be loaded: missing or damaged");
}

// What can be told before the image is decoded: both files are there and the property list
// lists frames.
void check(const char* sheet)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string plist = files->fullPathForFilename(plistOf(sheet));
    const std::string image = files->fullPathForFilename(std::string(sheet) + ".png");
    if (plist.empty() || image.empty() || !files->isFileExist(plist) || !files->isFileExist(image))
        refuse(sheet);
    const ValueMap sheetMap = files->getValueMapFromFile(plist);
    const auto frames = sheetMap.find("frames");
    if (frames == sheetMap.end() || frames->second.getType() != Value::Type::MAP || frames->second.asValueMap().empty())
        refuse(sheet);
}

// Its image comes from the texture cache, which waits for a decoding in progress instead of
// starting another.
void putIn(const char* sheet)
{
    if (isIn(sheet))
        return;
    SpriteFrameCache::getInstance()->addSpriteFramesWithTextureFile(plistOf(sheet), std::string(sheet) + ".png");
    if (!isIn(sheet))
        refuse(sheet);
}

} // namespace

void loadFirstScreen()
{
    for (const char* sheet : kSheets)
        if (!isIn(sheet))
            check(sheet);
    TextureCache* textures = Director::getInstance()->getTextureCache();
    textures->setLoaderThreadCount(static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, kMostLoaders)));
    for (const char* sheet : kSheets)
        if (!isIn(sheet))
            textures->addImageAsync(std::string(sheet) + ".png", nullptr);
    for (int i = 0; i < kFirstScreenSheets; ++i)
        putIn(kSheets[i]);
}

bool loadNext()
{
    for (const char* sheet : kSheets) {
        if (!isIn(sheet)) {
            putIn(sheet);
            return true;
        }
    }
    return false;
}

bool allLoaded()
{
    return std::all_of(std::begin(kSheets), std::end(kSheets), isIn);
}

void unloadAll()
{
    for (const char* sheet : kSheets)
        SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plistOf(sheet));
}

SpriteFrame* findFrame(const std::string& name)
{
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    SpriteFrame* frame = frames->getSpriteFrameByName(name);
    for (const char* sheet : kSheets) {
        if (frame != nullptr)
            break;
        if (!isIn(sheet)) {
            putIn(sheet);
            frame = frames->getSpriteFrameByName(name);
        }
    }
    return frame;
}

} // namespace SpriteSheets
