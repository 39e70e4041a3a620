#pragma once

#include "2d/Font.h"
#include "base/Value.h"

#include <string>

namespace kaze {

class Texture2D;

// What a character-map plist says: the image (relative to the plist's folder), the cell size
// in pixels and the character of the first cell.
struct CharMapPlist
{
    std::string textureFilename;
    int itemWidth = 0;
    int itemHeight = 0;
    int firstChar = 0;

    // False when a key is missing or has the wrong kind, or a cell size is not above 0.
    bool read(const ValueMap& dict);
};

// The Font of an image cut into equal cells, one per character code in order from a first
// character, row by row from the top-left.
class FontCharMap : public Font
{
public:
    // Autoreleased; null when the plist is unusable or its image cannot be loaded, said through
    // the reading of the plist ("FontCharMap"): one log line naming it and why, and
    // lastFileRefusal (an image that cannot be loaded says its own refusal too).
    static FontCharMap* create(const std::string& plistFile);
    // Item size in points. Null when the image cannot be loaded or a size is not above 0, said
    // through the reading of the image file ("FontCharMap").
    static FontCharMap* create(const std::string& charMapFile, int itemWidth, int itemHeight, int startChar);
    static FontCharMap* create(Texture2D* texture, int itemWidth, int itemHeight, int startChar);

    ~FontCharMap() override;
    FontCharMap(const FontCharMap&) = delete;
    FontCharMap& operator=(const FontCharMap&) = delete;

    FontAtlas* createFontAtlas() override;
    // All zeros: character maps have no kerning.
    std::vector<int32_t> getHorizontalKerningForText(const std::u32string& text) const override;

    Texture2D* getTexture() const { return _texture; }
    int getItemWidth() const { return _itemWidth; }
    int getItemHeight() const { return _itemHeight; }
    int getStartChar() const { return _mapStartChar; }

private:
    FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startChar);

    // Retained for the font's life.
    Texture2D* _texture;
    int _mapStartChar;
    int _itemWidth;
    int _itemHeight;
};

} // namespace kaze
