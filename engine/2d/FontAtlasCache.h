#pragma once

#include "2d/Font.h"
#include "math/Vec2.h"

#include <string>

namespace kaze {

class FontAtlas;
class Texture2D;

// Shares one atlas between every label that asks for the same font, size and effect. Each
// getter hands its caller one reference, given back through releaseFontAtlas; the entry goes
// when the last user lets go. Main thread only.
class FontAtlasCache
{
public:
    // File name, then "_DYNAMIC_", "_NEHE_", "_ASCII_" or "_CUSTOM_", then "df" with a distance
    // field, then the size: "a.ttf_DYNAMIC_24".
    static std::string generateFontName(const std::string& fontFileName, int size, GlyphCollection glyphs,
                                        bool useDistanceField);

    // The keys the getters store their atlases under. Everything that shapes an atlas is in its
    // key: the size (50 / content scale with a distance field, which an outline turns off) and
    // outline of a TrueType font, the image offset of a bitmap font, the cell size and first
    // character of a character map.
    static std::string keyForTTF(const TTFConfig& config);
    static std::string keyForFNT(const std::string& fontFileName, const Vec2& imageOffset);
    static std::string keyForCharMap(const std::string& name, int itemWidth, int itemHeight, int startChar);

    // Null (nothing stored) when the font or its atlas cannot be made.
    static FontAtlas* getFontAtlasTTF(const TTFConfig& config);
    static FontAtlas* getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset = Vec2::ZERO);
    static FontAtlas* getFontAtlasCharMap(const std::string& plistFile);
    static FontAtlas* getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startChar);
    static FontAtlas* getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                          int startChar);

    // Gives back one reference; the entry is erased with the last one. False for null or an
    // atlas the cache does not hold.
    static bool releaseFontAtlas(FontAtlas* atlas);

    // Atlases the cache holds now.
    static size_t getAtlasCount();
};

} // namespace kaze
