#include "FontTestSupport.h"

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "base/StringUtils.h"
#include "renderer/TextureAtlas.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

using kaze::Color4B;
using kaze::Label;
using kaze::Size;
using kaze::TextHAlignment;
using kaze::TextVAlignment;
using kaze::Vec2;

namespace {

// Cells of 8 x 16 points: one row of 'A' to 'D' in four colours, no other character.
const Color4B kLetterColours[] = {Color4B::RED, Color4B::GREEN, Color4B::BLUE, Color4B(255, 255, 0, 255)};

} // namespace

// Layout from character maps: every letter is a cell of known size with no offsets, so every
// position is an exact number of pixels (content scale 1).
class LabelLayoutTest : public FontTest
{
protected:
    Label* letters(const std::string& text)
    {
        const std::string file =
            writeCellPng("abcd.png", 32, 16, 8, 16, {std::begin(kLetterColours), std::end(kLetterColours)});
        Label* label = Label::create();
        EXPECT_TRUE(label->setCharMapWithFile(file, 8, 16, 'A'));
        label->setString(text);
        return label;
    }

    // Four CJK cells from U+4E00, and a space cell before them is not in the map.
    Label* ideographs(const std::u32string& text)
    {
        const std::string file = writeCellPng("cjk.png", 32, 16, 8, 16, {std::begin(kLetterColours), std::end(kLetterColours)});
        Label* label = Label::create();
        EXPECT_TRUE(label->setCharMapWithFile(file, 8, 16, 0x4E00));
        label->setString(utf8(text));
        return label;
    }

    // Letters and spaces: cells from ' ' to 'C' in one row, the space and the punctuation
    // between transparent, 'A' to 'C' in colour.
    Label* words(const std::string& text)
    {
        std::vector<Color4B> cells('A' - ' ', Color4B(0, 0, 0, 0));
        cells.insert(cells.end(), {Color4B::RED, Color4B::GREEN, Color4B::BLUE});
        const std::string file = writeCellPng("words.png", 8 * int(cells.size()), 16, 8, 16, cells);
        Label* label = Label::create();
        EXPECT_TRUE(label->setCharMapWithFile(file, 8, 16, ' '));
        label->setString(text);
        return label;
    }

    static std::string utf8(const std::u32string& text)
    {
        std::string out;
        for (char32_t c : text) {
            if (c < 0x80) {
                out += char(c);
            } else {
                out += char(0xE0 | (c >> 12));
                out += char(0x80 | ((c >> 6) & 0x3F));
                out += char(0x80 | (c & 0x3F));
            }
        }
        return out;
    }

    static std::vector<Vec2> positions(Label* label)
    {
        label->getContentSize();
        std::vector<Vec2> out;
        for (int i = 0; i < label->getLimitShowCount(); ++i) {
            if (label->getLettersInfo()[size_t(i)].def.validDefinition)
                out.push_back(label->getLettersInfo()[size_t(i)].position);
        }
        return out;
    }

    void draw(Label* label)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        label->visit(renderer.get(), kaze::Mat4::IDENTITY, 0);
        renderer->render();
    }

    static Color4B opaque(Color4B c) { return Color4B(c.r, c.g, c.b, 255); }
};

TEST_F(LabelLayoutTest, LettersSitOnTheirLinesAtExactPixels)
{
    struct Case
    {
        const char* text;
        std::vector<Vec2> positions; // top-left corners of the letters with a glyph
        Size size;
        int lines;
    };
    const Case cases[] = {
        {"AB", {Vec2(0, 16), Vec2(8, 16)}, Size(16, 16), 1},
        {"AB\nC", {Vec2(0, 32), Vec2(8, 32), Vec2(0, 16)}, Size(16, 32), 2},
        // A trailing newline adds no line and no width.
        {"A\n", {Vec2(0, 16)}, Size(8, 16), 1},
        {"DCBA", {Vec2(0, 16), Vec2(8, 16), Vec2(16, 16), Vec2(24, 16)}, Size(32, 16), 1},
    };
    for (const Case& c : cases) {
        Label* label = letters(c.text);
        EXPECT_EQ(positions(label), c.positions) << c.text;
        EXPECT_TRUE(label->getContentSize().equals(c.size)) << c.text << ": " << label->getContentSize().width
                                                              << " x " << label->getContentSize().height;
        EXPECT_EQ(label->getStringNumLines(), c.lines) << c.text;
    }

    // Drawn with its bottom-left corner at (10, 20): every cell in its colour, nothing beside.
    Label* label = letters("AB\nDC");
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(Vec2(10, 20));
    draw(label);
    EXPECT_EQ(opaque(pixel(14, 44)), kLetterColours[0]);
    EXPECT_EQ(opaque(pixel(22, 44)), kLetterColours[1]);
    EXPECT_EQ(opaque(pixel(14, 28)), kLetterColours[3]);
    EXPECT_EQ(opaque(pixel(22, 28)), kLetterColours[2]);
    EXPECT_EQ(opaque(pixel(10, 20)), kLetterColours[3]) << "the first pixel of the last line";
    EXPECT_EQ(opaque(pixel(9, 28)), Color4B::BLACK);
    EXPECT_EQ(opaque(pixel(26, 28)), Color4B::BLACK);
    EXPECT_EQ(opaque(pixel(14, 52)), Color4B::BLACK);
    EXPECT_EQ(opaque(pixel(14, 19)), Color4B::BLACK);
}

TEST_F(LabelLayoutTest, MissingLettersAreLoggedAndTakeNoRoom)
{
    LogCapture log;
    Label* label = letters("AzB");
    EXPECT_EQ(positions(label), (std::vector<Vec2>{Vec2(0, 16), Vec2(8, 16)}));
    EXPECT_TRUE(log.contains("can't find letter definition in font file for letter: z"));
    EXPECT_EQ(label->getLetter(1), nullptr);
}

TEST_F(LabelLayoutTest, LatinTextWrapsBetweenWords)
{
    // "AA BB" fills 40 points exactly; "CC" goes to the next line and starts it at 0.
    Label* label = words("AA BB CC");
    label->setDimensions(40, 0);
    EXPECT_EQ(positions(label), (std::vector<Vec2>{Vec2(0, 32), Vec2(8, 32), Vec2(16, 32), Vec2(24, 32),
                                                   Vec2(32, 32), Vec2(0, 16), Vec2(8, 16)}));
    EXPECT_EQ(label->getStringNumLines(), 2);
    EXPECT_TRUE(label->getContentSize().equals(Size(40, 32)));

    // A word wider than the line is not broken.
    Label* wide = words("AAAAAAAA");
    wide->setDimensions(40, 0);
    EXPECT_EQ(wide->getStringNumLines(), 1);
    ASSERT_EQ(positions(wide).size(), 8u);
    EXPECT_EQ(positions(wide).back(), Vec2(56, 16));

    // After a word that stays on the first line, a word too wide for any line still starts the
    // second line once.
    Label* both = words("AB CCCCCCCC");
    both->setDimensions(40, 0);
    EXPECT_EQ(both->getStringNumLines(), 2);
    ASSERT_EQ(positions(both).size(), 10u);
    EXPECT_EQ(positions(both)[2], Vec2(0, 16));
    EXPECT_EQ(positions(both).back(), Vec2(56, 16));
}

TEST_F(LabelLayoutTest, CJKTextBreaksBeforeTheFirstLetterThatOverflows)
{
    // Five 8-point letters fit 40 points; the sixth starts the next line.
    Label* label = ideographs(U"\u4E00\u4E01\u4E02\u4E03\u4E00\u4E01");
    label->setDimensions(40, 0);
    EXPECT_EQ(label->getStringNumLines(), 2);
    const std::vector<Vec2> at = positions(label);
    ASSERT_EQ(at.size(), 6u);
    EXPECT_EQ(at[4], Vec2(32, 32));
    EXPECT_EQ(at[5], Vec2(0, 16));

    // Letters wider than the whole line each stay alone on a line of their own.
    Label* narrow = ideographs(U"\u4E00\u4E01\u4E02");
    narrow->setDimensions(5, 0);
    EXPECT_EQ(narrow->getStringNumLines(), 3);
    EXPECT_EQ(positions(narrow), (std::vector<Vec2>{Vec2(0, 48), Vec2(0, 32), Vec2(0, 16)}));
}

TEST_F(LabelLayoutTest, WrappedLinesNeverStartWithClosingNorEndWithOpeningPunctuation)
{
    // A bitmap font of one 8 x 16 cell for every letter: 40 points hold five.
    std::string fnt = "info face=\"p\" size=16\ncommon lineHeight=16 base=12 scaleW=32 scaleH=16 pages=1\n"
                      "page id=0 file=\"p.png\"\n";
    const char32_t marks[] = {U'字', U'A', U'B', U'。', U'、', U'，', U'！', U'？', U'）', U'」', U'（', U'「',
                              U'2', U'万', U'円', U' '};
    fnt += "chars count=" + std::to_string(std::size(marks)) + "\n";
    for (char32_t c : marks)
        fnt += "char id=" + std::to_string(uint32_t(c))
            + " x=0 y=0 width=8 height=16 xoffset=0 yoffset=0 xadvance=8 page=0\n";
    const std::string font = writeFile("p.fnt", fnt);
    writeCellPng("p.png", 32, 16, 8, 16, {Color4B::RED});

    struct Case
    {
        const char* text;
        unsigned width;
        bool breakAnywhere;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"字字字字字字", 40, false, {"字字字字字", "字"}},
        // A closing mark takes the letter before it down to the next line.
        {"字字字字字。", 40, false, {"字字字字", "字。"}},
        {"字字字字字、", 40, false, {"字字字字", "字、"}},
        {"字字字字字，", 40, false, {"字字字字", "字，"}},
        {"字字字字字！", 40, false, {"字字字字", "字！"}},
        {"字字字字字？", 40, false, {"字字字字", "字？"}},
        {"字字字字字）", 40, false, {"字字字字", "字）"}},
        {"字字字字字」", 40, false, {"字字字字", "字」"}},
        {"字字字字」。", 40, false, {"字字字", "字」。"}},
        // One that fits ends its line.
        {"字字字字。字", 40, false, {"字字字字。", "字"}},
        // An opening mark goes down with what it opens, before CJK text or a Latin word.
        {"字字字字（字", 40, false, {"字字字字", "（字"}},
        {"字字字字「字", 40, false, {"字字字字", "「字"}},
        {"字字字（AB", 40, false, {"字字字", "（AB"}},
        // A Latin word is not cut to keep a mark off the start of a line: it goes down whole.
        {"字字字AB。", 40, false, {"字字字", "AB。"}},
        {"ABABA。", 40, true, {"ABAB", "A。"}},
        // A line too narrow for a letter and its mark keeps the letter alone.
        {"字。", 8, false, {"字", "。"}},
        // A figure keeps its units: it goes down whole, after a space or after CJK text.
        {"字字字 2万2円", 40, false, {"字字字", "2万2円"}},
        {"字字字2万2円", 40, false, {"字字字", "2万2円"}},
        {"字字字字字2円", 40, false, {"字字字字字", "2円"}},
        {"字字字字2円字", 40, false, {"字字字字", "2円字"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Label* label = Label::create();
        ASSERT_TRUE(label->setBMFontFilePath(font));
        label->setLineBreakWithoutSpace(c.breakAnywhere);
        label->setString(c.text);
        label->setDimensions(c.width, 0);
        label->getContentSize();
        // The letters line by line, from the top.
        std::vector<std::string> lines;
        float lineTop = -1;
        float right = 0;
        for (int i = 0; i < label->getLimitShowCount(); ++i) {
            const Label::LetterInfo& letter = label->getLettersInfo()[size_t(i)];
            if (!letter.def.validDefinition)
                continue;
            if (lines.empty() || letter.position.y != lineTop) {
                lines.emplace_back();
                lineTop = letter.position.y;
            }
            lines.back() += kaze::StringUtils::UTF32ToUTF8(std::u32string(1, letter.def.letterChar));
            right = std::max(right, letter.position.x + letter.contentSize.width);
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(label->getStringNumLines(), int(c.lines.size()));
        EXPECT_LE(right, float(std::max(c.width, 8u))) << "no line is wider than the label";
    }
}

TEST_F(LabelLayoutTest, LinesAlignInsideTheDimensions)
{
    struct Case
    {
        TextHAlignment h;
        TextVAlignment v;
        std::vector<Vec2> positions; // "AB\nC" in a 40 x 64 area
    };
    const Case cases[] = {
        {TextHAlignment::LEFT, TextVAlignment::TOP, {Vec2(0, 64), Vec2(8, 64), Vec2(0, 48)}},
        {TextHAlignment::RIGHT, TextVAlignment::TOP, {Vec2(24, 64), Vec2(32, 64), Vec2(32, 48)}},
        {TextHAlignment::CENTER, TextVAlignment::CENTER, {Vec2(12, 48), Vec2(20, 48), Vec2(16, 32)}},
        {TextHAlignment::LEFT, TextVAlignment::BOTTOM, {Vec2(0, 32), Vec2(8, 32), Vec2(0, 16)}},
    };
    for (const Case& c : cases) {
        Label* label = letters("AB\nC");
        label->setDimensions(40, 64);
        label->setAlignment(c.h, c.v);
        EXPECT_EQ(positions(label), c.positions) << int(c.h) << ", " << int(c.v);
        EXPECT_TRUE(label->getContentSize().equals(Size(40, 64)));
    }
}

TEST_F(LabelLayoutTest, TextIsCutToTheWholeLinesThatFitTheHeight)
{
    Label* label = letters("A\nB\nC");
    label->setDimensions(0, 40);
    EXPECT_EQ(positions(label), (std::vector<Vec2>{Vec2(0, 40), Vec2(0, 24)}));
    EXPECT_EQ(label->getLimitShowCount(), 4) << "the third line is not recorded";
    EXPECT_TRUE(label->getContentSize().equals(Size(8, 40)));
    EXPECT_EQ(label->getLetter(4), nullptr);
}

TEST_F(LabelLayoutTest, ChangedTextIsLaidOutAgainOnlyWhenItDiffers)
{
    Label* label = letters("AB");
    EXPECT_TRUE(label->getContentSize().equals(Size(16, 16)));
    label->setString("ABCD");
    EXPECT_TRUE(label->getContentSize().equals(Size(32, 16)));
    EXPECT_EQ(label->getTextureAtlas()->getTotalQuads(), 4);

    // An empty text lays nothing out: the old letters and size stay.
    label->setString("");
    EXPECT_TRUE(label->getContentSize().equals(Size(32, 16)));
}

TEST_F(LabelLayoutTest, LetterSpritesMoveTheirQuadsAndSurviveNewText)
{
    Label* label = letters("ABC");
    label->setAnchorPoint(Vec2::ZERO);
    kaze::Sprite* b = label->getLetter(1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(label->getLetter(1), b);
    EXPECT_EQ(b->getPosition(), Vec2(12, 8));
    EXPECT_EQ(label->getLetter(7), nullptr);

    b->setPosition(Vec2(100, 200));
    draw(label);
    EXPECT_EQ(opaque(pixel(100, 200)), kLetterColours[1]);
    EXPECT_EQ(opaque(pixel(12, 8)), Color4B::BLACK);
    EXPECT_EQ(opaque(pixel(4, 8)), kLetterColours[0]);

    // A new text keeps the sprite of a letter still there, over its new glyph; the sprite of a
    // letter beyond the text goes.
    kaze::Sprite* c = label->getLetter(2);
    ASSERT_NE(c, nullptr);
    label->setString("DD");
    draw(label);
    EXPECT_EQ(opaque(pixel(100, 200)), kLetterColours[3]);
    EXPECT_EQ(label->getChildByTag(2), nullptr);
    EXPECT_EQ(label->getLetter(1), b);
}
