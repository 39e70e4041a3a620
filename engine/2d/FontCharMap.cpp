/*
 * Makes fixed-grid character-map fonts from a property list, an image file or a texture already
 * loaded, and turns one into an atlas. The file overloads check their input, refusing the file
 * reading with a reason, then load the image and hand it to the texture overload, which builds the
 * font silently. createFontAtlas lays one definition over each whole cell, row by row from the
 * first character, on the single texture.
 */
#include "2d/FontCharMap.h"

#include "2d/FontAtlas.h"
#include "base/FileRefusal.h"
#include "base/internal/EngineServices.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "platform/FileUtils.h"
#include "platform/PathInsideFolder.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace kaze {

namespace {

// The image through the engine's texture cache; null, refusing the reading with the reason,
// when there is no cache or it cannot be loaded (which the image's own reading says too, when
// it is another file than the reading's).
Texture2D* loadCharMapImage(const std::string& path, FileReading& reading)
{
    TextureCache* cache = engineServices::textureCache("FontCharMap");
    if (cache == nullptr) {
        reading.refuse("there is no texture cache to load its image into");
        return nullptr;
    }
    Texture2D* texture = cache->addImage(path);
    if (texture == nullptr)
        reading.refuse("its image '" + StringUtils::escapeForMessage(path) + "' cannot be loaded");
    return texture;
}

bool readInt(const ValueMap& dict, const char* key, int& out)
{
    auto found = dict.find(key);
    if (found == dict.end())
        return false;
    // Numbers and numeric strings are taken through asInt; any other type counts as missing.
    switch (found->second.getType()) {
    case Value::Type::INTEGER:
    case Value::Type::FLOAT:
    case Value::Type::DOUBLE:
    case Value::Type::STRING:
        out = found->second.asInt();
        return true;
    default:
        return false;
    }
}

} // namespace

bool CharMapPlist::read(const ValueMap& dict)
{
    auto name = dict.find("textureFilename");
    if (name == dict.end() || name->second.getType() != Value::Type::STRING)
        return false;
    textureFilename = name->second.asString();
    // Checked in order, so a missing itemWidth leaves the other fields unread; firstChar may be
    // any value.
    return readInt(dict, "itemWidth", itemWidth) && readInt(dict, "itemHeight", itemHeight)
           && readInt(dict, "firstChar", firstChar) && itemWidth > 0 && itemHeight > 0;
}

FontCharMap* FontCharMap::create(const std::string& plistFile)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(plistFile);
    FileReading reading("FontCharMap", path);
    // The property list's own reading of the file hands its refusal to this one.
    CharMapPlist plist;
    if (!plist.read(files->getValueMapFromFile(path))) {
        reading.refuse("it is not a character map (textureFilename, itemWidth and itemHeight above 0, firstChar)");
        return nullptr;
    }
    const float scale = engineServices::contentScaleFactor();
    // The property list gives pixels, and cells are kept in truncated points: 25 pixels at scale 2
    // give 12, while 1 pixel gives 0, which is refused.
    const auto width = int(unsigned(float(plist.itemWidth) / scale));
    const auto height = int(unsigned(float(plist.itemHeight) / scale));
    if (width <= 0 || height <= 0) {
        reading.refuse("cells of " + std::to_string(plist.itemWidth) + " x " + std::to_string(plist.itemHeight)
                       + " pixels are less than a point on this screen");
        return nullptr;
    }
    if (plist.textureFilename.empty()) {
        reading.refuse("it names no image");
        return nullptr;
    }
    const std::string nameRefusal = fileNameRefusal(plist.textureFilename);
    if (!nameRefusal.empty()) {
        reading.refuse(nameRefusal);
        return nullptr;
    }
    // The image name is taken relative to the property list's folder.
    Texture2D* texture = loadCharMapImage(folderOfPath(path) + plist.textureFilename, reading);
    return texture ? create(texture, width, height, plist.firstChar) : nullptr;
}

FontCharMap* FontCharMap::create(const std::string& charMapFile, int itemWidth, int itemHeight, int startChar)
{
    FileReading reading("FontCharMap", FileUtils::getInstance()->fullPathForFilename(charMapFile));
    // Sizes here are points as given, and they are checked before any image is loaded.
    if (itemWidth <= 0 || itemHeight <= 0) {
        reading.refuse("cells of " + std::to_string(itemWidth) + " x " + std::to_string(itemHeight)
                       + " points are no size");
        return nullptr;
    }
    Texture2D* texture = loadCharMapImage(charMapFile, reading);
    return texture ? create(texture, itemWidth, itemHeight, startChar) : nullptr;
}

FontCharMap* FontCharMap::create(Texture2D* texture, int itemWidth, int itemHeight, int startChar)
{
    // Refuses silently, since no reading is made for a texture.
    if (texture == nullptr || itemWidth <= 0 || itemHeight <= 0)
        return nullptr;
    auto* font = new FontCharMap(texture, itemWidth, itemHeight, startChar);
    // Autoreleased; an atlas made from it retains it.
    font->autorelease();
    return font;
}

FontCharMap::FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startChar)
    : _texture(texture)
    , _mapStartChar(startChar)
    , _itemWidth(itemWidth)
    , _itemHeight(itemHeight)
{
    _texture->retain();
}

FontCharMap::~FontCharMap()
{
    _texture->release();
}

std::vector<int32_t> FontCharMap::getHorizontalKerningForText(const std::u32string& text) const
{
    // No pairs are kerned, but one zero per character keeps the length the callers expect.
    return std::vector<int32_t>(text.size(), 0);
}

FontAtlas* FontCharMap::createFontAtlas()
{
    auto* atlas = new FontAtlas(this);
    const Size size = _texture->getContentSize();
    // Partial cells at the right and bottom edges are left out: a 100 x 64 texture of 16 x 16
    // cells holds 6 columns by 4 rows, which is 24 characters.
    const int rows = int(size.height / float(_itemHeight));
    const int columns = int(size.width / float(_itemWidth));
    atlas->setCommonLineHeight(float(_itemHeight));

    FontLetterDefinition letter;
    // One definition is reused for every cell; only the character and its place change, and the
    // offsets stay 0.
    letter.validDefinition = true;
    letter.width = float(_itemWidth);
    letter.height = float(_itemHeight);
    // The advance is in pixels, while the cell is in points.
    letter.xAdvance = int(float(_itemWidth) * engineServices::contentScaleFactor());
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Row-major: row 1, column 2 of that grid is the start character plus 8, at U 32, V
            // 16.
            letter.letterChar = char32_t(_mapStartChar + r * columns + c);
            letter.U = float(c * _itemWidth);
            letter.V = float(r * _itemHeight);
            atlas->addLetterDefinition(letter);
        }
    }
    // The font's texture is the only page, under slot 0; the atlas has no page data, so it renders
    // nothing later.
    atlas->addTexture(_texture, 0);
    return atlas;
}

} // namespace kaze
