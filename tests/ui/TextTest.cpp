/*
 * Checks the text widgets in the fixture's scene, mostly through the Label behind each one or
 * through drawn pixels. Text either takes its label's size or, with content adapting off, wraps
 * inside its own size. It also scales its label when pressed, keeps flips across refitting, and
 * lets its font name pick a TrueType file or a system font. TextAtlas maps each byte to a cell of
 * a char-map image counted from its start character. TextBMFont draws nothing until a bitmap font
 * file is set. Each widget's test also checks what a clone keeps.
 */
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "ui/TextBMFont.h"

#include "2d/Label.h"
#include "platform/freetype/KZFont.h"
#include "ui/LeafTestSupport.h"

#include <cmath>

using namespace kaze;
using namespace kaze::ui;
using namespace leaftest;

namespace {

class TextTest : public LeafTest
{
protected:
    // Every text gets the same system font at size 20 and sits at (160, 240), the point where the
    // press test's finger lands.
    Text* text(const std::string& string)
    {
        Text* t = Text::create();
        t->setFontName("DejaVu Sans");
        t->setFontSize(20);
        t->setString(string);
        t->setPosition(Vec2(160, 240));
        scene->addChild(t);
        return t;
    }

    // The static cast relies on each widget tested here keeping a Label as its virtual renderer.
    static Label* label(Widget* widget) { return static_cast<Label*>(widget->getVirtualRenderer()); }

    // EXPECT instead of ASSERT because gtest's fatal assertions work only in functions returning
    // void. The face index is not used.
    static std::string dejaVuSans()
    {
        std::string path;
        int index = 0;
        EXPECT_TRUE(KZFont::installedFontFile("DejaVu Sans", path, index));
        return path;
    }

    // A file beside the images.
    static std::string textFile(const std::string& name, const std::string& contents)
    {
        // The 1 x 1 image is written only for its path. For "red.fnt" the image is "red.fnt.png",
        // and cutting the four characters ".png" names the text file beside it.
        const std::string image = solidPng(name + ".png", 1, 1, kBlack);
        const std::string path = image.substr(0, image.size() - 4);
        test::writeFileBytes(path, contents);
        return path;
    }

    // A bitmap font with one character, "A", a 10 x 10 red square 12 points apart.
    static std::string redFont()
    {
        // The page image is written first, under the name the font's page line gives. Only a 10 x
        // 10 part is opaque red; the rest is transparent.
        pngFile("page.png", 16, 16, [](int x, int y) { return x < 10 && y < 10 ? kRed : Color4B(0, 0, 0, 0); });
        // In the char line, an advance of 12 against a glyph width of 10 leaves a two-point gap
        // between glyphs.
        return textFile("red.fnt", "info face=\"Red\" size=10 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 "
                                   "smooth=0 aa=1 padding=0,0,0,0 spacing=0,0\n"
                                   "common lineHeight=10 base=10 scaleW=16 scaleH=16 pages=1 packed=0\n"
                                   "page id=0 file=\"page.png\"\n"
                                   "chars count=1\n"
                                   "char id=65 x=0 y=0 width=10 height=10 xoffset=0 yoffset=0 xadvance=12 page=0 "
                                   "chnl=15\n");
    }
};

} // namespace

TEST_F(TextTest, TakesTheSizeOfItsTextOrWrapsInsideItsOwn)
{
    Text* t = text("Hi");
    EXPECT_EQ(t->getDescription(), "Label");
    EXPECT_FALSE(t->isTouchEnabled());
    const Size shortSize = t->getContentSize();
    EXPECT_GT(shortSize.width, 0.0f);
    EXPECT_TRUE(shortSize.equals(label(t)->getContentSize()));
    t->setString("Hi there");
    EXPECT_GT(t->getContentSize().width, shortSize.width) << "the size follows every setter";
    t->setFontSize(40);
    // The size doubled from 20 to 40, so a height beyond 1.5 times the old one shows the new size
    // reached the layout.
    EXPECT_GT(t->getContentSize().height, shortSize.height * 1.5f);

    // Off: the text wraps inside the widget's own size (lines are counted in a TrueType font).
    t->setFontName(dejaVuSans());
    t->setFontSize(20);
    t->setString("one two three four five six");
    // With content adapting off, the size sticks and becomes the text area. The label is then
    // centred in the widget at half of 80 x 120.
    t->ignoreContentAdaptWithSize(false);
    t->setContentSize(Size(80, 120));
    frames();
    EXPECT_TRUE(t->getTextAreaSize().equals(Size(80, 120)));
    EXPECT_GT(label(t)->getStringNumLines(), 1);
    EXPECT_TRUE(t->getContentSize().equals(Size(80, 120)));
    EXPECT_TRUE(label(t)->getPosition().equals(Vec2(40, 60)));

    // The text area takes whole points; each alignment keeps the other.
    t->setTextAreaSize(Size(99.9f, 50.5f));
    // Fractions are cut, not rounded: 99.9 becomes 99, where rounding would give 100.
    EXPECT_TRUE(t->getTextAreaSize().equals(Size(99, 50)));
    t->setTextHorizontalAlignment(TextHAlignment::RIGHT);
    t->setTextVerticalAlignment(TextVAlignment::BOTTOM);
    EXPECT_EQ(t->getTextHorizontalAlignment(), TextHAlignment::RIGHT);
    EXPECT_EQ(t->getTextVerticalAlignment(), TextVAlignment::BOTTOM);
    // Changing only the horizontal alignment leaves the bottom alignment set before.
    t->setTextHorizontalAlignment(TextHAlignment::CENTER);
    EXPECT_EQ(t->getTextVerticalAlignment(), TextVAlignment::BOTTOM);
}

TEST_F(TextTest, PressedTextGrowsByHalfOfItsScaleAndFlipsMirrorIt)
{
    struct Case
    {
        const char* name;
        bool touchScale;
        bool flipped;
        float pressedScale;
        float normalScale;
    };
    // Pressed, the scale grows by half of itself: 1 becomes 1.5, and a flipped -1 becomes -1.5, so
    // the flip survives the press. With touch-scale off the press leaves 1.
    const Case cases[] = {
        {"touch-scale off", false, false, 1.0f, 1.0f},
        {"touch-scale on", true, false, 1.5f, 1.0f},
        {"touch-scale on, flipped", true, true, -1.5f, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Text* t = text("Press");
        t->setTouchEnabled(true);
        t->setTouchScaleChangeEnabled(c.touchScale);
        // Flipping both axes makes both scales negative, so one expected value serves X and Y.
        t->setFlippedX(c.flipped);
        t->setFlippedY(c.flipped);
        frames();
        press(160, 240);
        EXPECT_FLOAT_EQ(label(t)->getScaleX(), c.pressedScale);
        EXPECT_FLOAT_EQ(label(t)->getScaleY(), c.pressedScale);
        release(160, 240);
        EXPECT_FLOAT_EQ(label(t)->getScaleX(), c.normalScale);
        // Removed so the next case's press at the same point reaches only its own text.
        t->removeFromParent();
    }
}

TEST_F(TextTest, AFlipSurvivesTheNextFitting)
{
    Text* t = text("Mirror");
    t->setFlippedX(true);
    EXPECT_FLOAT_EQ(label(t)->getScaleX(), -1.0f);
    // Only X is flipped, so after the refit X is still -1 and Y stays 1.
    t->setString("Mirrored"); // fitted again before the next frame
    frames();
    EXPECT_FLOAT_EQ(label(t)->getScaleX(), -1.0f);
    EXPECT_FLOAT_EQ(label(t)->getScaleY(), 1.0f);

    t->ignoreContentAdaptWithSize(false);
    t->setContentSize(Size(200, 50));
    frames();
    EXPECT_FLOAT_EQ(label(t)->getScaleX(), -1.0f);
    t->setFlippedX(false);
    EXPECT_FLOAT_EQ(label(t)->getScaleX(), 1.0f);
}

TEST_F(TextTest, FontNameChoosesATrueTypeFileOrASystemFont)
{
    Text* t = text("Font");
    EXPECT_EQ(label(t)->getSystemFontName(), "DejaVu Sans");
    EXPECT_FLOAT_EQ(label(t)->getSystemFontSize(), 20.0f);

    const std::string file = dejaVuSans();
    t->setFontName(file);
    EXPECT_EQ(t->getFontName(), file);
    // A name that is a font file path makes a TrueType label at the stored size. Later sizes go
    // into its TTF configuration and leave the system font size at 20.
    EXPECT_EQ(label(t)->getLabelType(), Label::LabelType::TTF);
    EXPECT_EQ(label(t)->getTTFConfig().fontSize, 20) << "keeps the stored size";
    t->setFontSize(31);
    EXPECT_EQ(label(t)->getTTFConfig().fontSize, 31);
    EXPECT_FLOAT_EQ(label(t)->getSystemFontSize(), 20.0f) << "not the system font's";

    auto* copy = dynamic_cast<Text*>(t->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getString(), "Font");
    EXPECT_EQ(copy->getFontName(), file);
    EXPECT_EQ(copy->getFontSize(), 31);
    EXPECT_EQ(label(copy)->getLabelType(), Label::LabelType::TTF);
    // Equal content sizes show the clone was laid out with the same font, size and string.
    EXPECT_TRUE(copy->getContentSize().equals(t->getContentSize()));
}

TEST_F(TextTest, CloneKeepsTheAreaAlignmentAndTouchScale)
{
    Text* t = text("Area");
    t->setTextAreaSize(Size(120, 40));
    t->setTextHorizontalAlignment(TextHAlignment::RIGHT);
    t->setTextVerticalAlignment(TextVAlignment::CENTER);
    t->setTouchScaleChangeEnabled(true);
    auto* copy = dynamic_cast<Text*>(t->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->getTextAreaSize().equals(Size(120, 40)));
    EXPECT_EQ(copy->getTextHorizontalAlignment(), TextHAlignment::RIGHT);
    EXPECT_EQ(copy->getTextVerticalAlignment(), TextVAlignment::CENTER);
    EXPECT_TRUE(copy->isTouchScaleChangeEnabled());
    EXPECT_EQ(label(copy)->getSystemFontName(), "DejaVu Sans");
}

TEST_F(TextTest, CharMapCellsStartAtTheStartCharacter)
{
    // Four cells of 10 x 10: red, green, blue, yellow.
    const std::string map = stripesPng("map.png", 40, 10, {kRed, kGreen, kBlue, kYellow});
    struct Case
    {
        const char* name;
        const char* string;
        const char* start;
        Color4B left, right;
    };
    // A byte's cell is its code minus the first byte of the start text. Worked: with start "0",
    // "3" is cell 3 (yellow) and "1" is cell 1 (green).
    const Case cases[] = {
        {"start '.' (46): '/' is the second cell", "/0", ".", kGreen, kBlue},
        {"start '0'", "31", "0", kYellow, kGreen},
        {"only the first byte of the start text counts", "10", "0xyz", kGreen, kRed},
        {"empty start: character 0 is the first cell", "\x02\x03", "", kBlue, kYellow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextAtlas* atlas = TextAtlas::create();
        atlas->setProperty(c.string, map, 10, 10, c.start);
        atlas->setPosition(Vec2(100, 100));
        scene->addChild(atlas);
        // Two characters in 10 x 10 cells make 20 x 10.
        EXPECT_TRUE(atlas->getContentSize().equals(Size(20, 10)));
        // Centred at (100, 100), the cells span x 90..100 and 100..110 and y 95..105. So (95, 100)
        // and (105, 100) each hit one cell, and (100, 107) lies above both, on the background.
        expectFrame({{Vec2(95, 100), c.left}, {Vec2(105, 100), c.right}, {Vec2(100, 107), kBlack}});
        atlas->removeFromParent();
    }

    // Stretched to its own size with ignore-size off; a clone shows the same cells.
    TextAtlas* atlas = TextAtlas::create();
    atlas->setProperty("/0", map, 10, 10, ".");
    atlas->ignoreContentAdaptWithSize(false);
    atlas->setContentSize(Size(80, 20));
    atlas->setPosition(Vec2(100, 100));
    scene->addChild(atlas);
    // Stretched to 80 x 20 around (100, 100), the cells cover x 60..100 and 100..140 and y
    // 90..110. Points near the corners therefore still fall on green and blue.
    expectFrame({{Vec2(65, 108), kGreen}, {Vec2(135, 92), kBlue}});
    auto* copy = dynamic_cast<TextAtlas*>(atlas->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getStringValue(), "/0");
    EXPECT_EQ(copy->getStartCharMap(), ".");
    EXPECT_EQ(copy->getItemWidth(), 10);
    copy->setPosition(Vec2(200, 300));
    scene->addChild(copy);
    // The clone keeps the stretched 80 x 20: placed at (200, 300), its cells span 160..200 and
    // 200..240.
    expectFrame({{Vec2(170, 300), kGreen}, {Vec2(230, 300), kBlue}});
}

TEST_F(TextTest, BitmapFontTextShowsOnlyOnceTheFontArrives)
{
    TextBMFont* t = TextBMFont::create();
    t->setPosition(Vec2(100, 100));
    scene->addChild(t);
    t->setString("AA");
    EXPECT_EQ(t->getString(), "AA");
    // The widget keeps the string but, with no font set, the label gets nothing. The size is zero
    // and the spot stays black.
    EXPECT_TRUE(label(t)->getString().empty()) << "nothing shown before the font";
    EXPECT_TRUE(t->getContentSize().equals(Size::ZERO));
    expectFrame({{Vec2(100, 100), kBlack}});

    const std::string font = redFont();
    // Setting the font hands the kept string to the label.
    t->setFntFile(font);
    EXPECT_EQ(label(t)->getString(), "AA");
    EXPECT_FLOAT_EQ(t->getContentSize().width, 24.0f) << "two advances of 12";
    // The two squares: 88..98 and 100..110.
    expectFrame({{Vec2(93, 100), kRed}, {Vec2(105, 100), kRed}, {Vec2(99, 100), kBlack}});

    t->setFntFile(""); // keeps the font
    EXPECT_EQ(t->getFntFile(), font);
    t->setString("A");
    // One "A" is one advance of 12.
    EXPECT_FLOAT_EQ(t->getContentSize().width, 12.0f);

    auto* copy = dynamic_cast<TextBMFont*>(t->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getFntFile(), font);
    EXPECT_EQ(label(copy)->getString(), "A");
    copy->setPosition(Vec2(200, 300));
    scene->addChild(copy);
    // The clone's "A" is 12 wide and centred at 200, so it spans 194..206, and its red square,
    // 194..204, covers x = 200.
    expectFrame({{Vec2(200, 300), kRed}});
}
