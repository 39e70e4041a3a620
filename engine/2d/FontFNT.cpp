/*
 * Reads bitmap-font (.fnt) files into a BMFontConfiguration, in either the text format or the
 * binary format that begins with "BMF". From a configuration it builds the FontFNT and then its
 * FontAtlas. FNTConfigLoadFile parses each file name once and keeps the result in a process-wide
 * map, which purgeCachedData deletes. FontFNT::create takes its configuration from that map and
 * checks that the page image loads through the texture cache before making the font.
 * createFontAtlas runs the same checks again, then turns each character rectangle into a letter
 * definition on page 0, scaled from pixels to points.
 */
#include "2d/FontFNT.h"

#include "2d/FontAtlas.h"
#include "base/FileRefusal.h"
#include "base/internal/EngineServices.h"
#include "base/Log.h"
#include "base/Map.h"
#include "base/StringUtils.h"
#include "platform/FileUtils.h"
#include "platform/PathInsideFolder.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace kaze {

namespace {

// The page image through the engine's texture cache; null, refusing the font with the reason,
// when the font has none, there is no cache or the image cannot be loaded (which the image's own
// reading says too).
Texture2D* loadPageImage(const BMFontConfiguration& configuration, FileReading& reading)
{
    // An empty atlas name covers two cases: a font that named no page, and a name that
    // setPageImage refused. In both cases getPageRefusal holds the reason recorded there.
    const std::string& path = configuration.getAtlasName();
    if (path.empty()) {
        reading.refuse(configuration.getPageRefusal());
        return nullptr;
    }
    // The cache is fetched on each call rather than kept, so its absence is found only when an
    // image is actually needed.
    TextureCache* cache = engineServices::textureCache("FontFNT");
    if (cache == nullptr) {
        reading.refuse("there is no texture cache to load its page image into");
        return nullptr;
    }
    Texture2D* texture = cache->addImage(path);
    if (texture == nullptr)
        reading.refuse("its page image '" + StringUtils::escapeForMessage(path) + "' cannot be loaded");
    return texture;
}

std::string fntFullPath(const std::string& fntFile)
{
    return FileUtils::getInstance()->fullPathForFilename(fntFile);
}

// Returns a reference to the function-local pointer so FNTConfigLoadFile can create the map lazily
// and purgeCachedData can delete it and set it back to null. The pointer is null until the first
// successful parse and again after a purge.
Map<std::string, BMFontConfiguration*>*& configurationCache()
{
    static Map<std::string, BMFontConfiguration*>* cache = nullptr;
    return cache;
}

// Packs the pair into one 64-bit key, with the first id in the high half. For example, first 0x41
// and second 0x56 give 0x0000004100000056, so the pairs (A, V) and (V, A) are separate entries.
uint64_t kerningKey(uint32_t first, uint32_t second)
{
    return (uint64_t(first) << 32) | second;
}

// The text from `key` up to the next space, read with the scanf format; false when the line
// has no such key or the value does not read.
template <class T>
bool readValue(std::string_view line, const char* key, const char* format, T* value)
{
    // The first occurrence of the key is used, and the field runs to the next space or to the
    // line's end. sscanf must convert exactly one value. For "x=12 y=4" with key "x=", the field
    // is "x=12" and %f reads 12.
    const size_t at = line.find(key);
    if (at == std::string_view::npos)
        return false;
    const size_t end = line.find(' ', at);
    const std::string field(line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    return std::sscanf(field.c_str(), format, value) == 1;
}

bool startsWith(std::string_view line, std::string_view prefix)
{
    // substr clamps to the line's length, so a line shorter than the prefix simply compares
    // unequal.
    return line.substr(0, prefix.size()) == prefix;
}

uint16_t readU16(const unsigned char* p)
{
    // Little-endian: the bytes 0x34 then 0x12 give 0x1234.
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t readU32(const unsigned char* p)
{
    // Little-endian: the bytes 01 00 00 00 give 1.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

} // namespace

// ---- The configuration ----------------------------------------------------------------------

BMFontConfiguration* BMFontConfiguration::create(const std::string& fntFile)
{
    // The full path names the reading and is passed on to parse, so the page image is resolved
    // against the font file's own folder.
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(fntFile);
    FileReading reading("BMFontConfiguration", fullPath);
    const Data data = files->readFileData(fullPath, reading);
    if (data.isNull())
        return nullptr;
    auto* configuration = new BMFontConfiguration();
    if (!configuration->parse(data.getBytes(), size_t(data.getSize()), fullPath)) {
        // A configuration that fails to parse gets its creation reference released here instead of
        // being autoreleased.
        configuration->release();
        return nullptr;
    }
    configuration->autorelease();
    return configuration;
}

bool BMFontConfiguration::parse(const unsigned char* data, size_t size, const std::string& fntFile)
{
    FileReading reading("BMFontConfiguration", fntFile);
    if (data == nullptr || size == 0)
        return reading.refuse("it is empty");
    // Only the three bytes "BMF" select the binary reader. Anything else, including a file shorter
    // than three bytes, is read as text.
    const bool binary = size >= 3 && std::memcmp(data, "BMF", 3) == 0;
    // The text reader returns false only when it recognised no line at all. The binary reader
    // returns false after refusing with its own reason first.
    if (binary ? !parseBinary(data, size, fntFile, reading)
               : !parseText(reinterpret_cast<const char*>(data), size, fntFile, reading))
        return reading.refuse("it is not a bitmap font: no line of one");
    // A font without a page still parses successfully. The reason is stored so that the refusal
    // surfaces only when the page image is needed, in loadPageImage.
    if (!_pageNamed) {
        _pageRefusal = "it names no page image";
        reading.cut(_pageRefusal);
    }
    return true;
}

void BMFontConfiguration::setPageImage(const std::string& name, const std::string& fntFile, FileReading& reading)
{
    // Each page line or block overwrites the state left by the previous one, so only the last page
    // named counts.
    _pageNamed = !name.empty();
    _atlasName.clear();
    // An empty result means the name is acceptable. Otherwise the atlas name stays empty and the
    // reason is kept for loadPageImage.
    _pageRefusal = fileNameRefusal(name);
    if (!_pageRefusal.empty()) {
        reading.cut(_pageRefusal);
        return;
    }
    // The file utilities' lookup dictionary may rename the image, as it may any file name.
    if (_pageNamed)
        _atlasName = FileUtils::getInstance()->fullPathFromRelativeFile(name, fntFile);
}

void BMFontConfiguration::addCharacter(const BMFontDef& def, FileReading& reading)
{
    // The cap counts distinct ids. Once 65536 ids are held, a new id is dropped with a note, while
    // a repeated id still replaces its earlier definition.
    if (_fontDefDictionary.size() >= size_t(kMaxCharacters) && _fontDefDictionary.count(def.charID) == 0) {
        reading.cut("characters past the " + std::to_string(kMaxCharacters) + "th are left out");
        return;
    }
    _fontDefDictionary[def.charID] = def;
    // The set mirrors the dictionary's keys in sorted order. createFontAtlas requires both to be
    // non-empty.
    _characterSet.insert(def.charID);
}

void BMFontConfiguration::addKerning(uint32_t first, uint32_t second, int32_t amount, FileReading& reading)
{
    const uint64_t key = kerningKey(first, second);
    // Same rule as for characters: only new pairs past the cap are dropped; a repeated pair
    // overwrites its amount.
    if (_kerningDictionary.size() >= size_t(kMaxKerningPairs) && _kerningDictionary.count(key) == 0) {
        reading.cut("kerning pairs past the " + std::to_string(kMaxKerningPairs) + "th are left out");
        return;
    }
    _kerningDictionary[key] = amount;
}

int32_t BMFontConfiguration::getKerning(uint32_t first, uint32_t second) const
{
    auto found = _kerningDictionary.find(kerningKey(first, second));
    return found == _kerningDictionary.end() ? 0 : found->second;
}

bool BMFontConfiguration::parseText(const char* data, size_t size, const std::string& fntFile, FileReading& reading)
{
    const std::string_view text(data, size);
    bool content = false;
    size_t start = 0;
    // Using start <= size lets the loop visit a last line that has no newline. For "a\nb" it sees
    // "a" then "b". For "a\n" it sees "a" and then one empty line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;

        // The tests are ordered so that "chars c" comes before "char". Every "chars count" line
        // also starts with "char" and would otherwise be read as a character with id 0.
        if (startsWith(line, "info face")) {
            const size_t at = line.find("padding=");
            if (at != std::string_view::npos) {
                const size_t stop = line.find(' ', at);
                const std::string field(line.substr(at, stop == std::string_view::npos ? stop : stop - at));
                // The four padding numbers come in the order top, right, bottom, left. sscanf
                // stops at the first number it cannot read and leaves the rest of the fields as
                // they were.
                std::sscanf(field.c_str(), "padding=%d,%d,%d,%d", &_padding.top, &_padding.right, &_padding.bottom,
                            &_padding.left);
            }
            content = true;
        } else if (startsWith(line, "common lineHeight")) {
            // A missing or unreadable lineHeight leaves the height at 0, which createFontAtlas
            // refuses.
            readValue(line, "lineHeight=", "lineHeight=%d", &_commonHeight);
            content = true;
        } else if (startsWith(line, "page id")) {
            // The page name is the text between the first two double quotes. A line with fewer
            // than two quotes sets no page but still counts as content.
            const size_t open = line.find('"');
            const size_t close = open == std::string_view::npos ? open : line.find('"', open + 1);
            if (close != std::string_view::npos)
                setPageImage(std::string(line.substr(open + 1, close - open - 1)), fntFile, reading);
            content = true;
        } else if (startsWith(line, "chars c")) {
            content = true;
        } else if (startsWith(line, "char")) {
            // Any field missing from a char line keeps BMFontDef's zero. The rectangle is read as
            // floats, while the offsets and advance are read as 16-bit signed values.
            BMFontDef def;
            float x = 0, y = 0, width = 0, height = 0;
            readValue(line, "id=", "id=%u", &def.charID);
            readValue(line, "x=", "x=%f", &x);
            readValue(line, "y=", "y=%f", &y);
            readValue(line, "width=", "width=%f", &width);
            readValue(line, "height=", "height=%f", &height);
            readValue(line, "xoffset=", "xoffset=%hd", &def.xOffset);
            readValue(line, "yoffset=", "yoffset=%hd", &def.yOffset);
            readValue(line, "xadvance=", "xadvance=%hd", &def.xAdvance);
            def.rect = Rect(x, y, width, height);
            addCharacter(def, reading);
            content = true;
        } else if (startsWith(line, "kerning first")) {
            // The ids are read as int and converted to uint32_t, the key type that addKerning and
            // getKerning use.
            int first = 0, second = 0, amount = 0;
            readValue(line, "first=", "first=%d", &first);
            readValue(line, "second=", "second=%d", &second);
            readValue(line, "amount=", "amount=%d", &amount);
            addKerning(uint32_t(first), uint32_t(second), amount, reading);
            content = true;
        }
    }
    return content;
}

bool BMFontConfiguration::parseBinary(const unsigned char* data, size_t size, const std::string& fntFile,
                                      FileReading& reading)
{
    // Bytes 0 to 2 are "BMF". Byte 3 is skipped unread, and blocks start at byte 4.
    if (size < 4)
        return reading.refuse("it is cut short in its header");
    size_t at = 4;
    while (at < size) {
        // Every block declares its size; one that runs past the data is refused whole.
        if (size - at < 5)
            return reading.refuse("it is cut short in the header of a block at byte " + std::to_string(at));
        // Each block header is one id byte followed by a little-endian 32-bit size, five bytes in
        // all.
        const unsigned char id = data[at];
        const uint32_t blockSize = readU32(data + at + 1);
        at += 5;
        // The check is written as blockSize > size - at so the sum cannot wrap. For example, with
        // 10 bytes left, a declared size of 0xFFFFFFFF is refused.
        if (blockSize > size - at)
            return reading.refuse("block " + std::to_string(id) + " of " + std::to_string(blockSize)
                                  + " bytes runs past the end of the file");
        const unsigned char* block = data + at;
        at += blockSize;

        switch (id) {
        // Block 1 (info): the padding is taken from bytes 7 to 10, and only when the block is long
        // enough. A shorter block leaves the padding unchanged.
        case 1:
            if (blockSize >= 11) {
                _padding.top = block[7];
                _padding.right = block[8];
                _padding.bottom = block[9];
                _padding.left = block[10];
            }
            break;
        // Block 2 (common): the line height is the first two bytes.
        case 2:
            if (blockSize >= 2)
                _commonHeight = readU16(block);
            break;
        case 3: {
            // Block 3 (pages): the name runs to the first NUL byte, or takes the whole block when
            // there is none.
            const auto* end = static_cast<const unsigned char*>(std::memchr(block, 0, blockSize));
            setPageImage(std::string(reinterpret_cast<const char*>(block), end ? size_t(end - block) : blockSize), fntFile,
                         reading);
            break;
        }
        case 4:
            // Block 4 (chars) holds 20-byte records. A tail shorter than one record is noted and
            // skipped: a 45-byte block gives 2 characters and cuts 5 bytes.
            if (blockSize % 20 != 0)
                reading.cut("the last " + std::to_string(blockSize % 20)
                            + " bytes of the characters are not a whole character: left out");
            for (uint32_t i = 0; i + 20 <= blockSize; i += 20) {
                const unsigned char* record = block + i;
                BMFontDef def;
                def.charID = readU32(record);
                // Bytes 4 to 11 hold x, y, width and height in pixels. The offsets and the advance
                // are cast to signed, so 0xFFFF becomes -1.
                def.rect = Rect(readU16(record + 4), readU16(record + 6), readU16(record + 8), readU16(record + 10));
                def.xOffset = int16_t(readU16(record + 12));
                def.yOffset = int16_t(readU16(record + 14));
                def.xAdvance = int16_t(readU16(record + 16));
                addCharacter(def, reading);
            }
            break;
        case 5:
            if (blockSize % 10 != 0)
                reading.cut("the last " + std::to_string(blockSize % 10)
                            + " bytes of the kerning pairs are not a whole pair: left out");
            for (uint32_t i = 0; i + 10 <= blockSize; i += 10) {
                const unsigned char* record = block + i;
                // Block 5 (kerning) holds 10-byte records: two 32-bit ids followed by a signed
                // 16-bit amount.
                addKerning(readU32(record), readU32(record + 4), int16_t(readU16(record + 8)), reading);
            }
            break;
        // A block with an unknown id is stepped over using its declared size.
        default:
            break;
        }
    }
    return true;
}

BMFontConfiguration* FNTConfigLoadFile(const std::string& fntFile)
{
    // The cache is keyed by the name as given, not by its full path.
    auto*& cache = configurationCache();
    if (cache != nullptr) {
        if (BMFontConfiguration* cached = cache->at(fntFile))
            return cached;
    }
    // A failed parse is not cached, so a later call reads the file again.
    BMFontConfiguration* configuration = BMFontConfiguration::create(fntFile);
    if (configuration == nullptr)
        return nullptr;
    if (cache == nullptr)
        cache = new Map<std::string, BMFontConfiguration*>();
    cache->insert(fntFile, configuration);
    return configuration;
}

// ---- The font ---------------------------------------------------------------------------

FontFNT* FontFNT::create(const std::string& fntFile, const Vec2& imageOffset)
{
    // Messages use the full path, while the configuration is looked up by the name as given.
    FileReading reading("FontFNT", fntFullPath(fntFile));
    BMFontConfiguration* configuration = FNTConfigLoadFile(fntFile);
    // The page image is loaded here so that a font whose image is missing is refused up front.
    // createFontAtlas loads it again for the atlas.
    if (configuration == nullptr || loadPageImage(*configuration, reading) == nullptr)
        return nullptr;
    // The offset arrives in pixels and is stored in points. With a content scale of 2, an offset
    // of (10, 4) becomes (5, 2), matching how createFontAtlas divides the rectangles by the scale.
    auto* font = new FontFNT(configuration, reading.file(), imageOffset / engineServices::contentScaleFactor());
    font->autorelease();
    return font;
}

void FontFNT::purgeCachedData()
{
    auto*& cache = configurationCache();
    // Each font retained its configuration in its constructor, so live fonts keep theirs. The next
    // load starts a new map.
    delete cache;
    cache = nullptr;
}

FontFNT::FontFNT(BMFontConfiguration* configuration, std::string fntFile, const Vec2& imageOffset)
    : _configuration(configuration)
    , _fntFile(std::move(fntFile))
    , _imageOffset(imageOffset)
{
    // Held for the font's life so that a cache purge does not take the configuration away;
    // released in the destructor.
    _configuration->retain();
}

FontFNT::~FontFNT()
{
    _configuration->release();
}

int FontFNT::getHorizontalKerningForChars(char32_t first, char32_t second) const
{
    return _configuration->getKerning(uint32_t(first), uint32_t(second));
}

std::vector<int32_t> FontFNT::getHorizontalKerningForText(const std::u32string& text) const
{
    // Entry 0 is always 0, and with no kerning pairs the loop is skipped. For "AV" the result is
    // {0, kerning(A, V)}.
    std::vector<int32_t> kerning(text.size(), 0);
    if (_configuration->getKerningCount() == 0)
        return kerning;
    for (size_t i = 0; i + 1 < text.size(); ++i)
        kerning[i + 1] = getHorizontalKerningForChars(text[i], text[i + 1]);
    return kerning;
}

FontAtlas* FontFNT::createFontAtlas()
{
    FileReading reading("FontFNT", _fntFile);
    // addCharacter fills both containers together, so either one being empty means no character
    // was added.
    if (_configuration->getFontDefDictionary().empty() || _configuration->getCharacterSet().empty()) {
        reading.refuse("it defines no character");
        return nullptr;
    }
    if (_configuration->getCommonHeight() == 0) {
        reading.refuse("it gives no line height");
        return nullptr;
    }
    Texture2D* page = loadPageImage(*_configuration, reading);
    if (page == nullptr)
        return nullptr;
    // The atlas is made only after every check has passed, so a refusal leaves nothing to free.
    auto* atlas = new FontAtlas(this);
    atlas->setCommonLineHeight(float(_configuration->getCommonHeight()));
    const float scale = engineServices::contentScaleFactor();
    for (const auto& entry : _configuration->getFontDefDictionary()) {
        const BMFontDef& def = entry.second;
        FontLetterDefinition letter;
        letter.letterChar = char32_t(def.charID);
        // U and V are the pixel position divided by the content scale, plus the offset in points.
        // For example, x 64 at scale 2 with an offset of 5 gives a U of 37.
        letter.U = def.rect.origin.x / scale + _imageOffset.x;
        letter.V = def.rect.origin.y / scale + _imageOffset.y;
        letter.width = def.rect.size.width / scale;
        letter.height = def.rect.size.height / scale;
        // The offsets and the advance are copied without scaling.
        letter.offsetX = def.xOffset;
        letter.offsetY = def.yOffset;
        letter.xAdvance = def.xAdvance;
        // Every letter is placed on page 0, the one texture added below.
        letter.textureID = 0;
        letter.validDefinition = true;
        atlas->addLetterDefinition(letter);
    }
    atlas->addTexture(page, 0);
    return atlas;
}

} // namespace kaze
