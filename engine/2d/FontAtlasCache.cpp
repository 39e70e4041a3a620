/*
 * Keeps a process-wide map from a key text to an atlas and hands out references to its entries.
 * Each getter builds a key from everything that shapes the atlas. findOrMake then returns the
 * stored atlas with one more reference, or creates the font and its atlas and stores that.
 * releaseFontAtlas takes references back and erases the entry with the last one. A failed creation
 * stores nothing, so the next request tries again.
 */
#include "2d/FontAtlasCache.h"

#include "2d/FontAtlas.h"
#include "2d/FontCharMap.h"
#include "2d/FontFNT.h"
#include "2d/FontFreeType.h"
#include "base/FileRefusal.h"
#include "base/internal/EngineServices.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"

#include <cstdio>
#include <unordered_map>

namespace kaze {

namespace {

// Each entry holds one reference of its atlas. Main thread only.
std::unordered_map<std::string, FontAtlas*>& atlasMap()
{
    static std::unordered_map<std::string, FontAtlas*> atlases;
    return atlases;
}

// A float in a key: the shortest text that reads back the same.
std::string keyNumber(float value)
{
    char text[32];
    // %.9g reads back as the same float, so equal offsets give equal keys: 0.1f becomes
    // 0.100000001.
    std::snprintf(text, sizeof text, "%.9g", double(value));
    return text;
}

// The stored atlas (one more reference for the caller), else the one `make` creates, stored
// under the key with its first reference, which the caller and the entry share.
template <class Make>
FontAtlas* findOrMake(const std::string& key, Make make)
{
    auto& atlases = atlasMap();
    auto found = atlases.find(key);
    if (found != atlases.end()) {
        found->second->retain();
        return found->second;
    }
    FontAtlas* atlas = make();
    if (atlas != nullptr)
        atlases.emplace(key, atlas);
    return atlas;
}

} // namespace

std::string FontAtlasCache::generateFontName(const std::string& fontFileName, int size, GlyphCollection glyphs,
                                             bool useDistanceField)
{
    static const char* const kCollections[] = {"_DYNAMIC_", "_NEHE_", "_ASCII_", "_CUSTOM_"};
    std::string name = fontFileName;
    // Values beyond the four named collections fall back to "_CUSTOM_".
    const auto collection = size_t(glyphs);
    name += collection < 4 ? kCollections[collection] : "_CUSTOM_";
    if (useDistanceField)
        name += "df";
    // For example, ("a.fnt", 0, CUSTOM, false) gives "a.fnt_CUSTOM_0".
    return name + std::to_string(size);
}

namespace {

bool usesDistanceField(const TTFConfig& config)
{
    // An outline turns the distance field off, whatever the config asks for.
    return config.distanceFieldEnabled && config.outlineSize <= 0;
}

int ttfSize(const TTFConfig& config)
{
    if (!usesDistanceField(config))
        return config.fontSize;
    // Every requested size maps to this one distance-field size, so all requested sizes of a font
    // share a single atlas.
    return int(float(FontFreeType::DistanceFieldFontSize) / engineServices::contentScaleFactor());
}

} // namespace

std::string FontAtlasCache::keyForTTF(const TTFConfig& config)
{
    // The collection in the key is always DYNAMIC, so configs that differ only in glyphs or custom
    // glyphs share an atlas: "a.ttf_DYNAMIC_24_outline_0".
    return generateFontName(config.fontFilePath, ttfSize(config), GlyphCollection::DYNAMIC, usesDistanceField(config))
           + "_outline_" + std::to_string(config.outlineSize);
}

std::string FontAtlasCache::keyForFNT(const std::string& fontFileName, const Vec2& imageOffset)
{
    return generateFontName(fontFileName, 0, GlyphCollection::CUSTOM, false) + "_offset_" + keyNumber(imageOffset.x)
           + "_" + keyNumber(imageOffset.y);
}

std::string FontAtlasCache::keyForCharMap(const std::string& name, int itemWidth, int itemHeight, int startChar)
{
    return generateFontName(name, 0, GlyphCollection::CUSTOM, false) + "_" + std::to_string(itemWidth) + "_"
           + std::to_string(itemHeight) + "_" + std::to_string(startChar);
}

FontAtlas* FontAtlasCache::getFontAtlasTTF(const TTFConfig& config)
{
    // The reading lives across both the lookup and any creation that follows inside findOrMake.
    FileReading reading("FontFreeType", FileUtils::getInstance()->fullPathForFilename(config.fontFilePath));
    return findOrMake(keyForTTF(config), [&]() -> FontAtlas* {
        FontFreeType* font = FontFreeType::create(config.fontFilePath, ttfSize(config), config.glyphs,
                                                  config.customGlyphs, usesDistanceField(config), config.outlineSize);
        return font ? font->createFontAtlas() : nullptr;
    });
}

FontAtlas* FontAtlasCache::getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset)
{
    // One reading for the font and its atlas: what either refuses or leaves out is said once.
    FileReading reading("FontFNT", FileUtils::getInstance()->fullPathForFilename(fontFileName));
    return findOrMake(keyForFNT(fontFileName, imageOffset), [&]() -> FontAtlas* {
        FontFNT* font = FontFNT::create(fontFileName, imageOffset);
        return font ? font->createFontAtlas() : nullptr;
    });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& plistFile)
{
    FileReading reading("FontCharMap", FileUtils::getInstance()->fullPathForFilename(plistFile));
    // Keyed by the property list alone, since the cell size and first character come from its
    // contents: "chars.plist_CUSTOM_0".
    return findOrMake(generateFontName(plistFile, 0, GlyphCollection::CUSTOM, false), [&]() -> FontAtlas* {
        FontCharMap* font = FontCharMap::create(plistFile);
        return font ? font->createFontAtlas() : nullptr;
    });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startChar)
{
    if (texture == nullptr)
        return nullptr;
    // The key tells textures apart by the texture's name number rather than by a file.
    const std::string name = "name:" + std::to_string(texture->getName());
    return findOrMake(keyForCharMap(name, itemWidth, itemHeight, startChar), [&]() -> FontAtlas* {
        FontCharMap* font = FontCharMap::create(texture, itemWidth, itemHeight, startChar);
        return font ? font->createFontAtlas() : nullptr;
    });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                               int startChar)
{
    FileReading reading("FontCharMap", FileUtils::getInstance()->fullPathForFilename(charMapFile));
    return findOrMake(keyForCharMap(charMapFile, itemWidth, itemHeight, startChar), [&]() -> FontAtlas* {
        FontCharMap* font = FontCharMap::create(charMapFile, itemWidth, itemHeight, startChar);
        return font ? font->createFontAtlas() : nullptr;
    });
}

bool FontAtlasCache::releaseFontAtlas(FontAtlas* atlas)
{
    if (atlas == nullptr)
        return false;
    auto& atlases = atlasMap();
    // A linear search, since the map is keyed by text and not by atlas.
    for (auto it = atlases.begin(); it != atlases.end(); ++it) {
        if (it->second != atlas)
            continue;
        // A count of 1 means the reference given back is the last one; the entry is erased before
        // release so that the map never holds a freed atlas.
        if (atlas->getReferenceCount() == 1)
            atlases.erase(it);
        atlas->release();
        return true;
    }
    return false;
}

size_t FontAtlasCache::getAtlasCount()
{
    return atlasMap().size();
}

} // namespace kaze
