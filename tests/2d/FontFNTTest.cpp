/*
 * Tests reading bitmap fonts in the text and binary .fnt formats into a BMFontConfiguration and
 * turning them into atlases and FontFNT fonts. It also checks the single log line and the
 * lastFileRefusal record that a refusal or a cut leaves. A text font and a binary copy built from
 * small record helpers describe the same three characters and kerning pairs, so one set of
 * expectations checks both. Truncated, oversized, empty and misdirected variants of those bytes
 * drive the refusal tests. The fixture writes glyphs.png before each test so that fonts naming it
 * can load their page.
 */
#include "FontTestSupport.h"

#include "2d/FontAtlas.h"
#include "2d/FontAtlasCache.h"
#include "2d/FontFNT.h"

#include "base/FileRefusal.h"

#include <cstring>

using kaze::BMFontConfiguration;
using kaze::FontAtlas;
using kaze::FontAtlasCache;
using kaze::FontFNT;
using kaze::FontLetterDefinition;

namespace {

// 'A', 'V' and U+25771 (outside the BMP), with three kerning pairs, as AngelCode's tool writes
// them.
const char kTextFont[] =
    "info face=\"Test\" size=32 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
    "padding=1,2,3,4 spacing=1,1\r\n"
    "common lineHeight=37 base=29 scaleW=128 scaleH=64 pages=1 packed=0\r\n"
    "page id=0 file=\"glyphs.png\"\r\n"
    "chars count=3\r\n"
    "char id=65   x=64    y=32    width=20    height=24    xoffset=-1    yoffset=5     xadvance=19    page=0  chnl=15\r\n"
    "char id=86   x=0     y=0     width=18    height=24    xoffset=0     yoffset=5     xadvance=18    page=0  chnl=15\r\n"
    "char id=153457 x=20  y=0     width=30    height=30    xoffset=1     yoffset=2     xadvance=31    page=0  chnl=15\r\n"
    "kernings count=3\r\n"
    "kerning first=65  second=86  amount=-3\r\n"
    "kerning first=86  second=65  amount=-2\r\n"
    "kerning first=153457 second=65 amount=4";

using Bytes = kaze::imagefiles::Bytes;

// Appends one binary block: an id byte, a 4-byte little-endian size, then the data. When
// declaredSize is not negative it is written instead of the true size, so a block can claim more
// bytes than follow. For example, block(out, 7, three bytes) adds 1 + 4 + 3 = 8 bytes.
void block(Bytes& out, uint8_t id, const Bytes& data, int64_t declaredSize = -1)
{
    const size_t at = out.size();
    out.resize(at + 5);
    out[at] = id;
    kaze::imagefiles::putLE32(out, at + 1, uint32_t(declaredSize < 0 ? int64_t(data.size()) : declaredSize));
    kaze::imagefiles::append(out, data);
}

// Builds a 20-byte char record: the 32-bit id, then x, y, width, height, xoffset, yoffset and
// xadvance as 16-bit little-endian fields at bytes 4 to 17. The last two bytes stay zero. Masking
// stores negatives in two's complement, so -1 becomes 0xFFFF.
Bytes charRecord(uint32_t id, int x, int y, int w, int h, int xo, int yo, int xa)
{
    Bytes r(20, 0);
    kaze::imagefiles::putLE32(r, 0, id);
    const int values[] = {x, y, w, h, xo, yo, xa};
    for (int i = 0; i < 7; ++i)
        kaze::imagefiles::putLE16(r, 4 + 2 * size_t(i), uint32_t(values[i]) & 0xFFFF);
    return r;
}

// A 10-byte kerning record: two 32-bit ids followed by the 16-bit amount, so -3 is written as
// 0xFFFD.
Bytes kerningRecord(uint32_t first, uint32_t second, int amount)
{
    Bytes r(10, 0);
    kaze::imagefiles::putLE32(r, 0, first);
    kaze::imagefiles::putLE32(r, 4, second);
    kaze::imagefiles::putLE16(r, 8, uint32_t(amount) & 0xFFFF);
    return r;
}

// The same font in the binary format; `charsDeclared` overrides the chars block's size.
Bytes binaryFont(int64_t charsDeclared = -1, const std::string& page = "glyphs.png")
{
    // The "BMF" signature followed by format version 3.
    Bytes out = {'B', 'M', 'F', 3};
    // Size, bits, charset, stretch, antialiasing, then the padding, spacing, outline and name.
    block(out, 1, Bytes{32, 0, 0xC0, 0, 100, 0, 1, 1, 2, 3, 4, 1, 1, 0, 'T', 'e', 's', 't', 0});
    // Only the first 16-bit field of the common block is set: 37, matching lineHeight=37 in the
    // text font.
    Bytes common(15, 0);
    kaze::imagefiles::putLE16(common, 0, 37);
    block(out, 2, common);
    // The page name is written with its terminating zero byte.
    Bytes pageName(page.begin(), page.end());
    pageName.push_back(0);
    block(out, 3, pageName);
    block(out, 7, Bytes(3, 0xEE)); // unknown blocks are skipped
    Bytes kerning;
    for (const Bytes& r : {kerningRecord(65, 86, -3), kerningRecord(86, 65, -2), kerningRecord(153457, 65, 4)})
        kaze::imagefiles::append(kerning, r);
    // The kerning block comes before the chars block, so the chars block is last. Its three
    // records are then the final 3 × 20 = 60 bytes of the file, and the damaged variants below
    // count back from the end on that basis.
    block(out, 5, kerning);
    Bytes chars;
    for (const Bytes& r : {charRecord(65, 64, 32, 20, 24, -1, 5, 19), charRecord(86, 0, 0, 18, 24, 0, 5, 18),
                           charRecord(153457, 20, 0, 30, 30, 1, 2, 31)})
        kaze::imagefiles::append(chars, r);
    block(out, 4, chars, charsDeclared);
    return out;
}

} // namespace

class FontFNTTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        // A 128 by 64 image, the scaleW and scaleH the font declares.
        writeCellPng("glyphs.png", 128, 64, 16, 16, {kaze::Color4B::WHITE});
    }

    // Checks a parsed configuration against the font both formats describe. The atlas name is the
    // page name joined to the font file's folder.
    static void expectTestFont(const BMFontConfiguration& config, const std::string& folderPath)
    {
        EXPECT_EQ(config.getCommonHeight(), 37);
        EXPECT_EQ(config.getPadding().top, 1);
        EXPECT_EQ(config.getPadding().right, 2);
        EXPECT_EQ(config.getPadding().bottom, 3);
        EXPECT_EQ(config.getPadding().left, 4);
        EXPECT_EQ(config.getAtlasName(), folderPath + "/glyphs.png");
        EXPECT_EQ(config.getCharacterSet(), (std::set<uint32_t>{65, 86, 153457}));
        ASSERT_EQ(config.getFontDefDictionary().count(65), 1u);
        const kaze::BMFontDef& a = config.getFontDefDictionary().at(65);
        EXPECT_TRUE(a.rect.equals(kaze::Rect(64, 32, 20, 24)));
        EXPECT_EQ(a.xOffset, -1);
        EXPECT_EQ(a.yOffset, 5);
        EXPECT_EQ(a.xAdvance, 19);
        EXPECT_EQ(config.getKerningCount(), 3u);
        EXPECT_EQ(config.getKerning(65, 86), -3);
        EXPECT_EQ(config.getKerning(86, 65), -2);
        EXPECT_EQ(config.getKerning(153457, 65), 4);
        // Characters beyond 16 bits keep their own pairs.
        EXPECT_EQ(config.getKerning(153457 & 0xFFFF, 65), 0);
        EXPECT_EQ(config.getKerning(65, 65), 0);
    }

    static bool parse(BMFontConfiguration& config, const Bytes& bytes, const std::string& fnt)
    {
        return config.parse(bytes.data(), bytes.size(), fnt);
    }
};

TEST_F(FontFNTTest, TextAndBinaryFilesDescribeTheSameFont)
{
    const std::string text = writeFile("text.fnt", kTextFont);
    const Bytes binary = binaryFont();
    const std::string binaryFile = writeFile("binary.fnt", std::string(binary.begin(), binary.end()));
    // Both files go through the same load and the same checks.
    for (const std::string& file : {text, binaryFile}) {
        SCOPED_TRACE(file);
        BMFontConfiguration* config = kaze::FNTConfigLoadFile(file);
        ASSERT_NE(config, nullptr);
        expectTestFont(*config, folder.string());
        // Parsed once: the second request gets the same configuration.
        EXPECT_EQ(kaze::FNTConfigLoadFile(file), config);
    }
}

TEST_F(FontFNTTest, MalformedFilesAreRefusedWithoutReadingPastThem)
{
    const Bytes good = binaryFont();
    Bytes truncatedHeader = good;
    truncatedHeader.resize(good.size() - 60 + 3); // the chars block's header cut short
    Bytes longBlock = binaryFont(10000);          // declares more records than there are
    Bytes hugeBlock = binaryFont(0xFFFFFFF0);     // a size whose end wraps around
    for (Bytes* bytes : {&truncatedHeader, &longBlock, &hugeBlock}) {
        // The data is copied to a buffer of its exact size, so reading past it is caught.
        std::unique_ptr<unsigned char[]> exact(new unsigned char[bytes->size()]);
        std::memcpy(exact.get(), bytes->data(), bytes->size());
        auto* config = new BMFontConfiguration();
        EXPECT_FALSE(config->parse(exact.get(), bytes->size(), "a.fnt"));
        // The configuration is reference counted, so it is given up with release rather than
        // delete.
        config->release();
    }

    const struct
    {
        const char* name;
        std::string bytes;
        bool parses;
    } files[] = {
        {"empty.fnt", "", false},
        {"blank.fnt", "\n\n", false},
        {"header.fnt", "BMF\3", true}, // no blocks: an empty font
        {"noise.fnt", "hello there", false},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        auto* config = new BMFontConfiguration();
        EXPECT_EQ(config->parse(reinterpret_cast<const unsigned char*>(f.bytes.data()), f.bytes.size(), "a.fnt"),
                  f.parses);
        config->release();
        if (!f.parses) {
            // A file whose bytes fail to parse also makes FNTConfigLoadFile return null.
            EXPECT_EQ(kaze::FNTConfigLoadFile(writeFile(f.name, f.bytes)), nullptr);
        }
    }
    // A font without characters makes no atlas.
    EXPECT_EQ(FontAtlasCache::getFontAtlasFNT(writeFile("header.fnt", "BMF\3")), nullptr);
    EXPECT_EQ(FontAtlasCache::getFontAtlasFNT((folder / "missing.fnt").string()), nullptr);
}

TEST_F(FontFNTTest, DefinitionsArePointsOnAScaledScreenAndOffsetsStayPixels)
{
    setContentScale(2);
    const std::string file = writeFile("text.fnt", kTextFont);
    FontAtlas* atlas = FontAtlasCache::getFontAtlasFNT(file);
    FontAtlas* shifted = FontAtlasCache::getFontAtlasFNT(file, kaze::Vec2(8, 4));
    ASSERT_TRUE(atlas && shifted);
    EXPECT_NE(atlas, shifted);
    // The line height keeps the file's value, 37, at content scale 2.
    EXPECT_EQ(atlas->getCommonLineHeight(), 37);
    EXPECT_NE(atlas->getTexture(0), nullptr);
    // Both atlases share one texture: the offset only moves where the cells are read from.
    EXPECT_EQ(atlas->getTexture(0), shifted->getTexture(0));

    FontLetterDefinition a;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(U'A', a));
    EXPECT_TRUE(a.validDefinition);
    // 'A' is at pixel (64, 32), 20 by 24, in the file. At content scale 2 that becomes (32, 16),
    // 10 by 12 in points, while the offsets and the advance keep their pixel values -1, 5 and 19.
    EXPECT_EQ(a.U, 32);
    EXPECT_EQ(a.V, 16);
    EXPECT_EQ(a.width, 10);
    EXPECT_EQ(a.height, 12);
    EXPECT_EQ(a.offsetX, -1);
    EXPECT_EQ(a.offsetY, 5);
    EXPECT_EQ(a.xAdvance, 19);
    EXPECT_EQ(a.textureID, 0);

    // The image offset is in pixels too: (8, 4) moves the cells by (4, 2) points.
    ASSERT_TRUE(shifted->getLetterDefinitionForChar(U'A', a));
    EXPECT_EQ(a.U, 36);
    EXPECT_EQ(a.V, 18);

    FontLetterDefinition jo;
    // The character beyond 16 bits is found by its full code point, and U+5771, its low 16 bits,
    // is not.
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(U'\U00025771', jo));
    EXPECT_EQ(jo.xAdvance, 31);
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(U'\u5771', jo));

    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(atlas));
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(shifted));
}

TEST_F(FontFNTTest, KerningMovesTheSecondLetterOfAPairAsInTrueTypeFonts)
{
    FontFNT* font = FontFNT::create(writeFile("text.fnt", kTextFont));
    ASSERT_NE(font, nullptr);
    // Each entry is the kerning applied before that letter, so the first is 0. Then the pair A,V
    // gives -3 and V,A gives -2.
    EXPECT_EQ(font->getHorizontalKerningForText(U"AVA"), (std::vector<int32_t>{0, -3, -2}));
    EXPECT_EQ(font->getHorizontalKerningForText(U"\U00025771A"), (std::vector<int32_t>{0, 4}));
    // A letter pair with no kerning entry gives 0, and empty text gives an empty list.
    EXPECT_EQ(font->getHorizontalKerningForText(U"AA"), (std::vector<int32_t>{0, 0}));
    EXPECT_TRUE(font->getHorizontalKerningForText(U"").empty());
}

TEST_F(FontFNTTest, AFontWithoutItsImageIsNotMade)
{
    std::string text = kTextFont;
    // Ten characters are the length of "glyphs.png". Pointing the page at an image that does not
    // exist stops both the font and the atlas from being made.
    text.replace(text.find("glyphs.png"), 10, "nothing.png");
    EXPECT_EQ(FontFNT::create(writeFile("noimage.fnt", text)), nullptr);
    EXPECT_EQ(FontAtlasCache::getFontAtlasFNT(writeFile("noimage2.fnt", text)), nullptr);
}

// Whatever a font file names as its page, no image outside the font's folder is opened for it.
TEST_F(FontFNTTest, PageNamesStayInsideTheFontsFolder)
{
    std::filesystem::create_directories(folder / "fonts" / "sub");
    writeCellPng("fonts/glyphs.png", 128, 64, 16, 16, {kaze::Color4B::WHITE});
    const std::string outside = writeCellPng("outside.png", 128, 64, 16, 16, {kaze::Color4B::RED});
    // Each case pairs a page name with whether it stays inside fonts/. The added name climbs into
    // sub and back out, so it stays inside.
    std::vector<kaze::test::NameInFolder> cases = kaze::test::namesAroundAFolder("glyphs.png", "outside.png", outside);
    cases.push_back({"./sub/.././glyphs.png", true});
    int file = 0;
    for (const auto& c : cases) {
        std::string text = kTextFont;
        text.replace(text.find("glyphs.png"), 10, c.name);
        const Bytes binary = binaryFont(-1, c.name);
        // Each name is tried in a text font and in a binary font whose page block carries the same
        // name.
        for (const std::string& bytes : {text, std::string(binary.begin(), binary.end())}) {
            SCOPED_TRACE(c.name + (bytes == text ? " (text)" : " (binary)"));
            const std::string fnt = writeFile("fonts/font" + std::to_string(++file) + ".fnt", bytes);
            LogCapture log;
            EXPECT_EQ(FontFNT::create(fnt) != nullptr, c.inside);
            // The page left out makes no font: one line, the font's refusal.
            EXPECT_EQ(log.count("FontFNT: " + fnt + " is refused: the file name '"), c.inside ? 0u : 1u) << log.text();
            EXPECT_EQ(log.count(fnt), c.inside ? 0u : 1u) << log.text();
            // Whatever the outcome, the image outside the folder never reaches the texture cache.
            EXPECT_EQ(textureCache->getTextureForKey(outside), nullptr);
        }
    }
}

// Every refusal, and every part of a file that is left out, is said once, naming the file.
TEST_F(FontFNTTest, WhatIsRefusedOrLeftOutIsLoggedOnceWithTheFile)
{
    Bytes partChar = binaryFont();
    // The three extra bytes make the chars block 63 bytes long. Its 32-bit size starts 60 + 3 + 4
    // bytes before the new end, and adding 3 to its low byte makes it declare 63. That leaves 3
    // bytes, too few for a fourth 20-byte record.
    partChar.insert(partChar.end(), {0, 0, 0}); // three bytes more in the last block, the chars
    partChar[partChar.size() - 60 - 3 - 4] += 3;
    std::string noPage = kTextFont;
    // Erases from "page id" up to "chars count", removing the whole page line.
    noPage.erase(noPage.find("page id"), noPage.find("chars count") - noPage.find("page id"));
    const struct
    {
        const char* what;
        std::string bytes;
        bool parses;
        const char* said;
    } cases[] = {
        {"a block running past the end", [] { const Bytes b = binaryFont(10000); return std::string(b.begin(), b.end()); }(),
         false, "block 4 of 10000 bytes runs past the end of the file"},
        {"a header cut short", "BMF", false, "is cut short in its header"},
        {"text without a line of a font", "hello there", false, "is not a bitmap font: no line of one"},
        {"an empty file", "", false, "is empty"},
        {"part of a character", std::string(partChar.begin(), partChar.end()), true,
         "the last 3 bytes of the characters are not a whole character: left out"},
        {"no page", noPage, true, "names no page image"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        auto* config = new BMFontConfiguration();
        EXPECT_EQ(config->parse(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), "fonts/a.fnt"),
                  c.parses);
        config->release();
        // Each case names the file once in the log and gives its reason once.
        EXPECT_EQ(log.count(std::string("fonts/a.fnt")), 1u) << log.text();
        EXPECT_EQ(log.count(c.said), 1u) << log.text();
    }
    // A file that is not there is said as such.
    LogCapture log;
    EXPECT_EQ(kaze::FNTConfigLoadFile((folder / "missing.fnt").string()), nullptr);
    EXPECT_EQ(log.count("missing.fnt is refused: there is no such file"), 1u) << log.text();
}

// A bitmap font that cannot be made is refused in one line naming the file and why, kept for
// the caller; what a font leaves out (past its caps) is one line too, and the font is made.
TEST_F(FontFNTTest, FontsThatCannotBeMadeOrAreCutAreOneLineNamingTheFile)
{
    std::string many = kTextFont;
    // Adds kMaxCharacters + 2 characters with ids from 1000000 up, on top of the font's three, so
    // more characters than the cap allows are given.
    for (uint32_t id = 0; id < uint32_t(BMFontConfiguration::kMaxCharacters) + 2; ++id)
        many += "\nchar id=" + std::to_string(1000000 + id) + " x=0 y=0 width=1 height=1 xadvance=1";
    std::string outside = kTextFont;
    outside.replace(outside.find("glyphs.png"), 10, "../glyphs.png");
    std::string noLineHeight = kTextFont;
    // Thirteen characters are the length of "lineHeight=37".
    noLineHeight.replace(noLineHeight.find("lineHeight=37"), 13, "lineHeight=0");
    const Bytes runningPast = binaryFont(10000);
    const struct
    {
        const char* what;
        std::string name;
        const char* bytes; // null: not written
        std::string content;
        bool made;
        std::string reason;
    } cases[] = {
        {"a missing file", "missing.fnt", nullptr, "", false, "there is no such file"},
        {"an empty file", "empty.fnt", "", "", false, "it is empty"},
        {"a damaged binary file", "past.fnt", "", std::string(runningPast.begin(), runningPast.end()), false,
         "block 4 of 10000 bytes runs past the end of the file"},
        {"characters past the cap", "many.fnt", "", many, true, "characters past the 65536th are left out"},
        {"a page leading out of its folder", "outside.fnt", "", outside, false,
         "the file name '../glyphs.png' is refused: it leads out of the file's folder"},
        {"no line height", "flat.fnt", "", noLineHeight, false, "it gives no line height"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = (folder / c.name).string();
        // Only cases with bytes write a file. The missing-file case reads a path that was never
        // written.
        if (c.bytes != nullptr)
            writeFile(c.name, c.content);
        LogCapture log;
        FontAtlas* atlas = FontAtlasCache::getFontAtlasFNT(path);
        EXPECT_EQ(atlas != nullptr, c.made);
        // A font that is made logs its path, a colon and what was cut; a refused font logs "is
        // refused:" and the reason.
        EXPECT_EQ(log.count("FontFNT: " + path + (c.made ? ": " : " is refused: ") + c.reason), 1u) << log.text();
        EXPECT_EQ(log.count(path), 1u) << log.text();
        // lastFileRefusal records the reader, file and reason for every case, including the font
        // that was made with characters left out.
        EXPECT_EQ(kaze::lastFileRefusal().reader, "FontFNT");
        EXPECT_EQ(kaze::lastFileRefusal().file, path);
        EXPECT_EQ(kaze::lastFileRefusal().reason, c.reason);
        if (atlas != nullptr) {
            // Only the capped font is made, and its dictionary holds exactly kMaxCharacters
            // entries.
            EXPECT_EQ(kaze::FNTConfigLoadFile(path)->getFontDefDictionary().size(),
                      size_t(BMFontConfiguration::kMaxCharacters));
            FontAtlasCache::releaseFontAtlas(atlas);
        }
    }
}
