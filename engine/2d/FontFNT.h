#pragma once

#include "2d/Font.h"
#include "base/Ref.h"
#include "math/Rect.h"
#include "math/Vec2.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>

namespace kaze {

class FileReading;

// One character of a bitmap font.
struct BMFontDef
{
    uint32_t charID = 0;
    // In pixels of the page image.
    Rect rect;
    int16_t xOffset = 0;
    int16_t yOffset = 0;
    int16_t xAdvance = 0;
};

struct BMFontPadding
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// A parsed .fnt file (the text or the binary "BMF" format): character rectangles, kerning
// pairs, the line height and the page image. Only one page is used.
class BMFontConfiguration : public Ref
{
public:
    // What one file may define: characters and kerning pairs past these counts are left out,
    // so that a file cannot make the reader keep more than it ever draws.
    static constexpr int32_t kMaxCharacters = 65536;
    static constexpr int32_t kMaxKerningPairs = 65536;

    // Autoreleased; null when the file is missing, empty or malformed.
    static BMFontConfiguration* create(const std::string& fntFile);

    // Parses .fnt bytes; the page image is resolved inside the folder of `fntFile`
    // (fileNameRefusal: a name leading elsewhere leaves the font without a page image). False
    // when the bytes are not a font: empty, text without content, or binary blocks that run
    // past the data. Whatever is refused or left out is said through the reading of `fntFile`
    // ("BMFontConfiguration"; inside the font's own reading of the file, by the font): one log
    // line naming the file and why, and lastFileRefusal.
    bool parse(const unsigned char* data, size_t size, const std::string& fntFile);

    const std::unordered_map<uint32_t, BMFontDef>& getFontDefDictionary() const { return _fontDefDictionary; }
    const std::set<uint32_t>& getCharacterSet() const { return _characterSet; }
    int32_t getCommonHeight() const { return _commonHeight; }
    const BMFontPadding& getPadding() const { return _padding; }
    const std::string& getAtlasName() const { return _atlasName; }
    // Why the font has no page image, when getAtlasName is empty.
    const std::string& getPageRefusal() const { return _pageRefusal; }
    // 0 when the pair has no kerning.
    int32_t getKerning(uint32_t first, uint32_t second) const;
    size_t getKerningCount() const { return _kerningDictionary.size(); }

private:
    bool parseText(const char* data, size_t size, const std::string& fntFile, FileReading& reading);
    bool parseBinary(const unsigned char* data, size_t size, const std::string& fntFile, FileReading& reading);
    // The page image's full path, when the name stays inside the font file's folder.
    void setPageImage(const std::string& name, const std::string& fntFile, FileReading& reading);
    // Up to the caps.
    void addCharacter(const BMFontDef& def, FileReading& reading);
    void addKerning(uint32_t first, uint32_t second, int32_t amount, FileReading& reading);

    // Whether the last page line or block named an image, whatever became of the name.
    bool _pageNamed = false;
    std::unordered_map<uint32_t, BMFontDef> _fontDefDictionary;
    int32_t _commonHeight = 0;
    BMFontPadding _padding;
    std::string _atlasName;
    std::string _pageRefusal = "it names no page image";
    std::unordered_map<uint64_t, int32_t> _kerningDictionary;
    std::set<uint32_t> _characterSet;
};

// The configuration of a .fnt file, parsed once per process and cached by its name; null
// when it cannot be parsed.
BMFontConfiguration* FNTConfigLoadFile(const std::string& fntFile);

// The Font of a bitmap font: a configuration and its page image.
class FontFNT : public Font
{
public:
    // Autoreleased; null when the file or its image cannot be loaded, said through the reading
    // of the file ("FontFNT"; an image that cannot be loaded says its own refusal too). The
    // image offset is in pixels.
    static FontFNT* create(const std::string& fntFile, const Vec2& imageOffset = Vec2::ZERO);
    // Lets every cached configuration go (the Director's purge).
    static void purgeCachedData();

    ~FontFNT() override;
    FontFNT(const FontFNT&) = delete;
    FontFNT& operator=(const FontFNT&) = delete;

    FontAtlas* createFontAtlas() override;
    // Entry i + 1 holds the kerning of (text[i], text[i + 1]), as for TrueType fonts.
    std::vector<int32_t> getHorizontalKerningForText(const std::u32string& text) const override;
    int getHorizontalKerningForChars(char32_t first, char32_t second) const;

    BMFontConfiguration* getConfiguration() const { return _configuration; }

private:
    FontFNT(BMFontConfiguration* configuration, std::string fntFile, const Vec2& imageOffset);

    BMFontConfiguration* _configuration;
    // The file's full path, for refusals.
    std::string _fntFile;
    // In points.
    Vec2 _imageOffset;
};

} // namespace kaze
