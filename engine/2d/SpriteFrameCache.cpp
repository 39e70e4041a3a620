/*
 * Reads sprite-sheet property lists into named SpriteFrames held by the shared cache.
 * readSpriteSheetFrames turns the "frames" dictionary into records according to the metadata
 * format (0 to 3) and keeps the first error. addFrames builds each new frame on one texture and
 * maps its aliases. Loading by file resolves the texture path, refuses bad names or unloadable
 * textures through FileReading, and records the plist name so that a second load returns early;
 * removing by file forgets it. Lookups try frame names first, then aliases.
 */
#include "2d/SpriteFrameCache.h"

#include "2d/SpriteFrame.h"
#include "base/FileRefusal.h"
#include "base/internal/EngineServices.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "math/TextParsers.h"
#include "platform/FileUtils.h"
#include "platform/PathInsideFolder.h"
#include "renderer/TextureCache.h"

#include <cmath>

namespace kaze {

namespace {

SpriteFrameCache* s_sharedSpriteFrameCache = nullptr;

// A missing key reads as one shared empty value, so callers can check its type or convert it
// without testing for presence.
const Value& valueAt(const ValueMap& map, const char* key)
{
    static const Value none;
    auto it = map.find(key);
    return it == map.end() ? none : it->second;
}

// Keeps only the first message; a null target is ignored.
void setError(std::string* error, std::string message)
{
    if (error && error->empty())
        *error = std::move(message);
}

bool readFrame(const ValueMap& entry, int format, SpriteSheetFrame& frame, std::string* error)
{
    switch (format) {
    case 0:
        // Format 0 stores each number under its own key.
        frame.rect = Rect(valueAt(entry, "x").asFloat(), valueAt(entry, "y").asFloat(),
                          valueAt(entry, "width").asFloat(), valueAt(entry, "height").asFloat());
        frame.offset = Vec2(valueAt(entry, "offsetX").asFloat(), valueAt(entry, "offsetY").asFloat());
        // Some packers write the untrimmed size negated.
        frame.untrimmedSize = Size(static_cast<float>(std::abs(valueAt(entry, "originalWidth").asInt())),
                                   static_cast<float>(std::abs(valueAt(entry, "originalHeight").asInt())));
        return true;
    case 1:
    case 2:
        frame.rect = rectFromString(valueAt(entry, "frame").asString());
        // Only format 2 reads the rotated flag; format 1 frames are never rotated.
        frame.rotated = format == 2 && valueAt(entry, "rotated").asBool();
        frame.offset = pointFromString(valueAt(entry, "offset").asString());
        frame.untrimmedSize = sizeFromString(valueAt(entry, "sourceSize").asString());
        return true;
    case 3: {
        const Size size = sizeFromString(valueAt(entry, "spriteSize").asString());
        const Rect textureRect = rectFromString(valueAt(entry, "textureRect").asString());
        // The rectangle takes its origin from textureRect and its size from spriteSize.
        frame.rect = Rect(textureRect.origin.x, textureRect.origin.y, size.width, size.height);
        frame.rotated = valueAt(entry, "textureRotated").asBool();
        frame.offset = pointFromString(valueAt(entry, "spriteOffset").asString());
        frame.untrimmedSize = sizeFromString(valueAt(entry, "spriteSourceSize").asString());
        const Value& aliases = valueAt(entry, "aliases");
        if (aliases.getType() == Value::Type::NONE)
            return true;
        // One malformed alias rejects the whole frame, including its rectangle.
        if (aliases.getType() != Value::Type::VECTOR) {
            setError(error, "aliases of " + frame.name + " are not a list");
            return false;
        }
        for (const Value& alias : aliases.asValueVector()) {
            if (alias.getType() != Value::Type::STRING) {
                setError(error, "an alias of " + frame.name + " is not a string");
                return false;
            }
            frame.aliases.push_back(alias.asString());
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace

std::vector<SpriteSheetFrame> readSpriteSheetFrames(const ValueMap& dictionary, std::string* error)
{
    std::vector<SpriteSheetFrame> frames;
    const Value& framesValue = valueAt(dictionary, "frames");
    // Without a "frames" dictionary, the result is empty and carries an error.
    if (framesValue.getType() != Value::Type::MAP) {
        setError(error, "no \"frames\" dictionary");
        return frames;
    }
    // Sheets without metadata are read as format 0.
    int format = 0;
    const Value& metadata = valueAt(dictionary, "metadata");
    if (metadata.getType() == Value::Type::MAP)
        format = valueAt(metadata.asValueMap(), "format").asInt();
    if (format < 0 || format > 3) {
        setError(error, "unknown format " + std::to_string(format));
        return frames;
    }

    const ValueMap& entries = framesValue.asValueMap();
    frames.reserve(entries.size());
    for (const auto& [name, value] : entries) {
        // A bad entry is skipped with an error, but the other frames are still returned.
        if (value.getType() != Value::Type::MAP) {
            setError(error, "frame " + name + " is not a dictionary");
            continue;
        }
        SpriteSheetFrame frame;
        frame.name = name;
        if (readFrame(value.asValueMap(), format, frame, error))
            frames.push_back(std::move(frame));
    }
    return frames;
}

SpriteFrameCache* SpriteFrameCache::getInstance()
{
    // Created on first use.
    if (!s_sharedSpriteFrameCache)
        s_sharedSpriteFrameCache = new SpriteFrameCache();
    return s_sharedSpriteFrameCache;
}

void SpriteFrameCache::destroyInstance()
{
    safeRelease(s_sharedSpriteFrameCache);
}

SpriteFrameCache::SpriteFrameCache()
{
    _spriteFrames.reserve(20);
    _spriteFramesAliases.reserve(20);
}

void SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture)
{
    // The result of addFrames is not passed on; problems are only reported through the reading.
    FileReading reading("SpriteFrameCache", "a sprite-sheet dictionary");
    addFrames(dictionary, texture, reading);
}

bool SpriteFrameCache::addFrames(const ValueMap& dictionary, Texture2D* texture, FileReading& reading)
{
    std::string error;
    const std::vector<SpriteSheetFrame> frames = readSpriteSheetFrames(dictionary, &error);
    for (const SpriteSheetFrame& entry : frames) {
        // A name keeps the frame loaded first.
        if (_spriteFrames.at(entry.name))
            continue;
        for (const std::string& alias : entry.aliases)
            _spriteFramesAliases[alias] = Value(entry.name);
        // All frames of one sheet share the texture passed in.
        _spriteFrames.insert(entry.name, SpriteFrame::createWithTexture(texture, entry.rect, entry.rotated,
                                                                        entry.offset, entry.untrimmedSize));
    }
    // With three entries of which one is not a dictionary, two frames are added, the error is
    // reported as cut, and the call still succeeds.
    if (error.empty())
        return true;
    // Only a sheet refused whole gives no frames and an error.
    if (frames.empty())
        return reading.refuse(StringUtils::escapeForMessage(error));
    reading.cut(StringUtils::escapeForMessage(error) + ": left out");
    return true;
}

ValueMap SpriteFrameCache::readSheet(const std::string& fullPath, FileReading& reading)
{
    // The property list's own reading of the file hands its refusal to this one.
    ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(fullPath);
    if (dictionary.empty())
        reading.refuse("no \"frames\" dictionary");
    return dictionary;
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist)
{
    // Loaded sheets are recorded under the name passed in, not the full path.
    if (isPlistLoaded(plist))
        return;
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(plist);
    FileReading reading("SpriteFrameCache", fullPath);
    const ValueMap dictionary = readSheet(fullPath, reading);
    if (dictionary.empty())
        return;

    std::string texturePath;
    const Value& metadata = valueAt(dictionary, "metadata");
    if (metadata.getType() == Value::Type::MAP)
        texturePath = valueAt(metadata.asValueMap(), "textureFileName").asString();
    if (!texturePath.empty()) {
        // A texture name from the file is checked before any path is built from it.
        const std::string refusal = fileNameRefusal(texturePath);
        if (!refusal.empty()) {
            reading.refuse(refusal);
            return;
        }
        // The file utilities' lookup dictionary may rename the texture, as it may any file name.
        texturePath = files->fullPathFromRelativeFile(texturePath, plist);
    } else {
        // ui.plist goes with ui.png; a name without an extension gets ".png" appended.
        const size_t dot = plist.find_last_of('.');
        // The dot counts only after the last slash. For example, "a.b/ui" has no extension and
        // becomes "a.b/ui.png".
        const size_t slash = plist.find_last_of('/');
        const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
        texturePath = (hasExtension ? plist.substr(0, dot) : plist) + ".png";
    }

    TextureCache* cache = engineServices::textureCache("SpriteFrameCache");
    Texture2D* texture = cache ? cache->addImage(texturePath) : nullptr;
    if (!texture) {
        reading.refuse("its texture '" + StringUtils::escapeForMessage(texturePath) + "' cannot be loaded");
        return;
    }
    // The sheet is recorded as loaded only when addFrames succeeds, so a refused sheet can be
    // loaded again.
    if (addFrames(dictionary, texture, reading))
        _loadedFileNames.insert(plist);
}

void SpriteFrameCache::addSpriteFramesWithTextureFile(const std::string& plist, const std::string& textureFileName)
{
    // This reading only reports an unloadable texture; addSpriteFramesWithTexture makes its own.
    FileReading reading("SpriteFrameCache", FileUtils::getInstance()->fullPathForFilename(plist));
    TextureCache* cache = engineServices::textureCache("SpriteFrameCache");
    Texture2D* texture = cache ? cache->addImage(textureFileName) : nullptr;
    if (texture)
        addSpriteFramesWithTexture(plist, texture);
    else
        reading.refuse("its texture '" + StringUtils::escapeForMessage(textureFileName) + "' cannot be loaded");
}

void SpriteFrameCache::addSpriteFramesWithTexture(const std::string& plist, Texture2D* texture)
{
    if (isPlistLoaded(plist))
        return;
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
    FileReading reading("SpriteFrameCache", fullPath);
    // The metadata's texture name is not used; every frame gets the caller's texture.
    const ValueMap dictionary = readSheet(fullPath, reading);
    if (!dictionary.empty() && addFrames(dictionary, texture, reading))
        _loadedFileNames.insert(plist);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(plist);
    FileReading reading("SpriteFrameCache", fullPath);
    // The file is read again to learn which names to remove. An unreadable file leaves its
    // loaded-name record in place.
    const ValueMap dictionary = files->getValueMapFromFile(fullPath);
    if (dictionary.empty())
        return;
    removeSpriteFramesFromDictionary(dictionary);
    _loadedFileNames.erase(plist);
}

void SpriteFrameCache::removeSpriteFramesFromDictionary(const ValueMap& dictionary)
{
    const Value& frames = valueAt(dictionary, "frames");
    if (frames.getType() != Value::Type::MAP)
        return;
    std::vector<std::string> names;
    for (const auto& entry : frames.asValueMap()) {
        // Only names present in the cache are collected; their aliases stay mapped.
        if (_spriteFrames.at(entry.first))
            names.push_back(entry.first);
    }
    _spriteFrames.erase(names);
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const
{
    // A frame name wins over an alias of the same name.
    if (SpriteFrame* frame = _spriteFrames.at(name))
        return frame;
    auto alias = _spriteFramesAliases.find(name);
    if (alias == _spriteFramesAliases.end())
        return nullptr;
    const std::string key = alias->second.asString();
    // An alias whose target is empty or no longer cached gives null.
    return key.empty() ? nullptr : _spriteFrames.at(key);
}

} // namespace kaze
