#include "2d/FontCharMap.h"

#include "2d/FontAtlas.h"
#include "base/internal/EngineServices.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "platform/FileUtils.h"
#include "platform/PathInsideFolder.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace kaze {

namespace {

Texture2D* loadImage(const std::string& path)
{
    TextureCache* cache = engineServices::textureCache("FontCharMap");
    if (cache == nullptr)
        return nullptr;
    Texture2D* texture = cache->addImage(path);
    if (texture == nullptr)
        log("FontCharMap: the image '%s' cannot be loaded", StringUtils::escapeForMessage(path).c_str());
    return texture;
}

bool readInt(const ValueMap& dict, const char* key, int& out)
{
    auto found = dict.find(key);
    if (found == dict.end())
        return false;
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
    return readInt(dict, "itemWidth", itemWidth) && readInt(dict, "itemHeight", itemHeight)
           && readInt(dict, "firstChar", firstChar) && itemWidth > 0 && itemHeight > 0;
}

FontCharMap* FontCharMap::create(const std::string& plistFile)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(plistFile);
    const std::string name = StringUtils::escapeForMessage(path);
    CharMapPlist plist;
    if (!plist.read(files->getValueMapFromFile(path))) {
        log("FontCharMap: %s is not a character map (textureFilename, itemWidth and itemHeight above 0, firstChar)",
            name.c_str());
        return nullptr;
    }
    const float scale = engineServices::contentScaleFactor();
    const auto width = int(unsigned(float(plist.itemWidth) / scale));
    const auto height = int(unsigned(float(plist.itemHeight) / scale));
    if (width <= 0 || height <= 0) {
        log("FontCharMap: %s: cells of %d x %d pixels are less than a point on this screen", name.c_str(),
            plist.itemWidth, plist.itemHeight);
        return nullptr;
    }
    const std::string image = pathInsideFolder(folderOfPath(path), plist.textureFilename, path);
    if (image.empty()) {
        if (plist.textureFilename.empty())
            log("FontCharMap: %s names no image", name.c_str());
        return nullptr;
    }
    Texture2D* texture = loadImage(image);
    return texture ? create(texture, width, height, plist.firstChar) : nullptr;
}

FontCharMap* FontCharMap::create(const std::string& charMapFile, int itemWidth, int itemHeight, int startChar)
{
    if (itemWidth <= 0 || itemHeight <= 0)
        return nullptr;
    Texture2D* texture = loadImage(charMapFile);
    return texture ? create(texture, itemWidth, itemHeight, startChar) : nullptr;
}

FontCharMap* FontCharMap::create(Texture2D* texture, int itemWidth, int itemHeight, int startChar)
{
    if (texture == nullptr || itemWidth <= 0 || itemHeight <= 0)
        return nullptr;
    auto* font = new FontCharMap(texture, itemWidth, itemHeight, startChar);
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
    return std::vector<int32_t>(text.size(), 0);
}

FontAtlas* FontCharMap::createFontAtlas()
{
    auto* atlas = new FontAtlas(this);
    const Size size = _texture->getContentSize();
    const int rows = int(size.height / float(_itemHeight));
    const int columns = int(size.width / float(_itemWidth));
    atlas->setCommonLineHeight(float(_itemHeight));

    FontLetterDefinition letter;
    letter.validDefinition = true;
    letter.width = float(_itemWidth);
    letter.height = float(_itemHeight);
    letter.xAdvance = int(float(_itemWidth) * engineServices::contentScaleFactor());
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            letter.letterChar = char32_t(_mapStartChar + r * columns + c);
            letter.U = float(c * _itemWidth);
            letter.V = float(r * _itemHeight);
            atlas->addLetterDefinition(letter);
        }
    }
    atlas->addTexture(_texture, 0);
    return atlas;
}

} // namespace kaze
