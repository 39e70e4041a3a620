/*
 * Tests for Label with TrueType, system, bitmap and character-map fonts, and for its outline and
 * glow effects. Each test builds labels from font files on disk, then checks the layout numbers,
 * the shader program in use, or the pixels drawn into the frame. The fixture's draw must run
 * before litPixels or pixel read the frame. programKey turns the label's program into a readable
 * name by comparing it with the programs registered under known names.
 */
#include "FontTestSupport.h"

#include "2d/FontAtlas.h"
#include "2d/Label.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"

#include <string>

using kaze::Color4B;
using kaze::Label;
using kaze::Size;
using kaze::TTFConfig;
using kaze::Vec2;

class LabelTest : public FontTest
{
protected:
    // The frame is cleared first so that only this node's output is lit, then the node is visited
    // with an identity transform and the renderer is flushed.
    void draw(kaze::Node* node)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        node->visit(renderer.get(), kaze::Mat4::IDENTITY, 0);
        renderer->render();
    }

    // Pixels of the frame brighter than the clear colour, inside a rectangle.
    int litPixels(int x0, int y0, int x1, int y1) const
    {
        // The frame is fetched once per call, not once per pixel.
        const std::vector<uint8_t> rows = framePixels();
        int lit = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                // y counts up from the bottom, so it maps to row kHeight - 1 - y of the buffer, at
                // four bytes per pixel; for example y = 0 reads the last row.
                const size_t at = (size_t(kHeight - 1 - y) * kWidth + size_t(x)) * 4;
                // A pixel counts when any colour channel is above 64. Alpha is ignored, so faint
                // antialiased edges below that level are not counted.
                if (rows[at] > 64 || rows[at + 1] > 64 || rows[at + 2] > 64)
                    ++lit;
            }
        }
        return lit;
    }

    static std::string programKey(Label* label)
    {
        // The label's program is compared by pointer with each named program, and the first match
        // wins.
        for (const char* key : {kaze::GLProgram::SHADER_NAME_LABEL_NORMAL, kaze::GLProgram::SHADER_NAME_LABEL_OUTLINE,
                                kaze::GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL,
                                kaze::GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW,
                                kaze::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR}) {
            if (label->getGLProgram() == program(key))
                return key;
        }
        // No match gives "?", so a failed expectation still prints a readable value.
        return "?";
    }
};

TEST_F(LabelTest, TrueTypeLabelsDrawTheirTextAndRefuseMissingFonts)
{
    // A font file that does not exist gives no label at all.
    EXPECT_EQ(Label::createWithTTF("x", (folder / "missing.ttf").string(), 20), nullptr);

    Label* label = Label::createWithTTF("Hello", dejaVuSans(), 24);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::TTF);
    EXPECT_EQ(label->getTTFConfig().fontSize, 24);
    EXPECT_EQ(programKey(label), kaze::GLProgram::SHADER_NAME_LABEL_NORMAL);
    const Size size = label->getContentSize();
    // The bounds are loose because glyph widths depend on the font.
    EXPECT_GT(size.width, 40);
    EXPECT_LT(size.width, 90);
    // A single line of text is exactly one line height tall.
    EXPECT_FLOAT_EQ(size.height, label->getCommonLineHeight());
    EXPECT_EQ(label->getDescription(), "<Label | Tag = -1, Label = 'Hello'>");

    label->setPosition(Vec2(160, 240));
    draw(label);
    // The rectangle spans 60 points either side of x = 160 and 40 above and below y = 240.
    const int lit = litPixels(100, 200, 220, 280);
    EXPECT_GT(lit, 100);
    // Equal counts mean no lit pixel lies anywhere outside that rectangle.
    EXPECT_EQ(litPixels(0, 0, kWidth, kHeight), lit) << "nothing outside the label's box";

    // A red text colour reaches the glyphs through the program's uniform.
    label->setTextColor(Color4B::RED);
    draw(label);
    bool red = false;
    // The scan stops at the first strongly red pixel, and the thresholds allow for blending at
    // glyph edges.
    for (int x = 100; x < 220 && !red; ++x) {
        for (int y = 220; y < 260 && !red; ++y) {
            const Color4B p = pixel(x, y);
            red = p.r > 200 && p.g < 40 && p.b < 40;
        }
    }
    EXPECT_TRUE(red);
}

TEST_F(LabelTest, ChineseTextAndCharactersBeyondTheBMPLayOutOneLetterEach)
{
    // Money in the game's units: the last one, U+25771, lies outside the BMP.
    Label* label = Label::createWithTTF("12\xF0\xA5\x9D\xB1" "5\xE4\xB8\x87", installedFont("M PLUS 1"), 24);
    ASSERT_NE(label, nullptr);
    label->getContentSize();
    // The length counts code points, not bytes, so the four-byte sequence is one letter and the
    // text has five.
    EXPECT_EQ(label->getStringLength(), 5);
    const auto& letters = label->getLettersInfo();
    ASSERT_GE(letters.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(letters[size_t(i)].def.validDefinition) << i;
    EXPECT_EQ(letters[2].def.letterChar, U'\U00025771');
    // The letter after the character outside the BMP starts more than 10 points to its right, so
    // that character took real width.
    EXPECT_GT(letters[3].position.x, letters[2].position.x + 10);

    // Chinese in a narrow area wraps between any two characters.
    Label* wrapped = Label::createWithTTF("\xE6\x8A\x95\xE8\xB5\x84\xE6\x88\x90\xE5\x8A\x9F\xE4\xBA\x86", // 投资成功了
                                          installedFont("WenQuanYi Zen Hei"), 20, Size(50, 0));
    ASSERT_NE(wrapped, nullptr);
    EXPECT_EQ(wrapped->getStringNumLines(), 3);
    // The wrapped lines never exceed the 50-point width given at creation.
    EXPECT_LE(wrapped->getContentSize().width, 50);
}

TEST_F(LabelTest, DistanceFieldLabelsHideTheirFontScale)
{
    Label* label = Label::create();
    // The last TTFConfig argument turns on distance fields, which selects the distance-field
    // program.
    ASSERT_TRUE(label->setTTFConfig(TTFConfig(dejaVuSans(), 25, kaze::GlyphCollection::DYNAMIC, nullptr, true)));
    EXPECT_EQ(programKey(label), kaze::GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL);
    // Node's own scale holds the font scaling of 0.5, while Label's getter reports the scale the
    // user set. After setScale(2) the node scale is 2 × 0.5 = 1.
    EXPECT_FLOAT_EQ(label->Node::getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(label->getScaleX(), 1.0f);
    label->setScale(2);
    EXPECT_FLOAT_EQ(label->Node::getScaleY(), 1.0f);
    EXPECT_FLOAT_EQ(label->getScaleY(), 2.0f);
}

TEST_F(LabelTest, SystemFontLabelsDrawARasterisedText)
{
    // A label with no font set falls back to a system font and draws the text as one texture, so
    // it has no letter sprites.
    Label* label = Label::create();
    label->setString("Text");
    EXPECT_EQ(label->getSystemFontName(), "Helvetica");
    EXPECT_GT(label->getContentSize().width, 10);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
    EXPECT_EQ(label->getLetter(0), nullptr);
    label->setPosition(Vec2(160, 240));
    draw(label);
    EXPECT_GT(litPixels(120, 220, 200, 260), 20);

    // A TrueType label whose system font changes gives its atlas back and becomes one.
    Label* ttf = Label::createWithTTF("Text", dejaVuSans(), 20);
    ASSERT_NE(ttf, nullptr);
    // Changing the system font size on a TrueType label gives up its atlas. The following
    // getContentSize brings the label up to date before the checks.
    ttf->setSystemFontSize(30);
    ttf->getContentSize();
    EXPECT_EQ(ttf->getFontAtlas(), nullptr);
    EXPECT_EQ(ttf->getLabelType(), Label::LabelType::STRING_TEXTURE);
}

TEST_F(LabelTest, BitmapFontKerningMovesTheSecondLetterOfAPair)
{
    // Kerning -3 for A then V. A sits at 0 and advances 8, so V sits at 8 - 3 = 5. V advances 8,
    // so the second A sits at 13, and the width is 13 + 8 = 21.
    const std::string fnt = writeFile("k.fnt",
                                      "info face=\"k\" size=16\n"
                                      "common lineHeight=16 base=12 scaleW=32 scaleH=16 pages=1\n"
                                      "page id=0 file=\"k.png\"\n"
                                      "chars count=2\n"
                                      "char id=65 x=0 y=0 width=8 height=16 xoffset=0 yoffset=0 xadvance=8 page=0\n"
                                      "char id=86 x=8 y=0 width=8 height=16 xoffset=0 yoffset=0 xadvance=8 page=0\n"
                                      "kernings count=1\n"
                                      "kerning first=65 second=86 amount=-3\n");
    writeCellPng("k.png", 32, 16, 8, 16, {Color4B::RED, Color4B::GREEN});
    Label* label = Label::create();
    ASSERT_TRUE(label->setBMFontFilePath(fnt));
    EXPECT_EQ(label->getLabelType(), Label::LabelType::BMFONT);
    label->setString("AVA");
    EXPECT_TRUE(label->getContentSize().equals(Size(21, 16)));
    const auto& letters = label->getLettersInfo();
    EXPECT_EQ(letters[0].position, Vec2(0, 16));
    EXPECT_EQ(letters[1].position, Vec2(5, 16)) << "kern(A, V) moves V";
    EXPECT_EQ(letters[2].position, Vec2(13, 16));
}

TEST_F(LabelTest, DisablingAnOutlineKeepsTheFontOfLabelsThatAreNotTrueType)
{
    const std::string map = writeCellPng("map.png", 32, 16, 8, 16, {Color4B::RED, Color4B::GREEN});
    Label* label = Label::create();
    ASSERT_TRUE(label->setCharMapWithFile(map, 8, 16, 'A'));
    label->setString("AB");
    // Turning off the outline on a character-map label keeps its type, its atlas and its 16 x 16
    // size.
    label->enableOutline(Color4B::BLUE, 2);
    EXPECT_EQ(label->getLabelEffectType(), kaze::LabelEffect::OUTLINE);
    label->disableEffect();
    EXPECT_EQ(label->getLabelType(), Label::LabelType::CHARMAP);
    EXPECT_NE(label->getFontAtlas(), nullptr);
    EXPECT_TRUE(label->getContentSize().equals(Size(16, 16)));

    // A system-font label keeps its font name and size, and loses the stroke.
    Label* system = Label::create();
    system->setSystemFontName("DejaVu Sans");
    system->setSystemFontSize(30);
    system->setString("AB");
    // On a system-font label the outline appears as the stroke flag of its font definition.
    // getContentSize applies each change before the flag is read.
    system->enableOutline(Color4B::BLUE, 2);
    system->getContentSize();
    EXPECT_TRUE(system->getFontDefinition().stroke.strokeEnabled);
    system->disableEffect();
    system->getContentSize();
    EXPECT_EQ(system->getSystemFontName(), "DejaVu Sans");
    EXPECT_FLOAT_EQ(system->getSystemFontSize(), 30);
    EXPECT_FALSE(system->getFontDefinition().stroke.strokeEnabled);
}

TEST_F(LabelTest, OutlineAndGlowSwitchAtlasesAndPrograms)
{
    Label* label = Label::createWithTTF("Ab", dejaVuSans(), 20);
    ASSERT_NE(label, nullptr);

    // An outline of size 0 stores the colour but leaves the effect at NORMAL.
    label->enableOutline(Color4B::BLUE, 0);
    EXPECT_EQ(label->getLabelEffectType(), kaze::LabelEffect::NORMAL) << "size 0 only sets the colour";
    EXPECT_EQ(label->getEffectColor(), Color4B::BLUE);

    label->enableOutline(Color4B::BLUE, 2);
    EXPECT_EQ(label->getLabelEffectType(), kaze::LabelEffect::OUTLINE);
    EXPECT_EQ(label->getTTFConfig().outlineSize, 2);
    // The outline atlas is built as AI88, two channels per pixel, and turning the outline off goes
    // back to an A8 atlas.
    EXPECT_EQ(label->getFontAtlas()->getTexture(0)->getPixelFormat(), kaze::Texture2D::PixelFormat::AI88);
    EXPECT_EQ(programKey(label), kaze::GLProgram::SHADER_NAME_LABEL_OUTLINE);

    label->disableEffect();
    EXPECT_EQ(label->getTTFConfig().outlineSize, 0);
    EXPECT_EQ(label->getFontAtlas()->getTexture(0)->getPixelFormat(), kaze::Texture2D::PixelFormat::A8);
    EXPECT_EQ(programKey(label), kaze::GLProgram::SHADER_NAME_LABEL_NORMAL);

    // Glow switches the TrueType config to distance fields and uses the distance-field glow
    // program.
    label->enableGlow(Color4B::GREEN);
    EXPECT_EQ(label->getLabelEffectType(), kaze::LabelEffect::GLOW);
    EXPECT_TRUE(label->getTTFConfig().distanceFieldEnabled);
    EXPECT_EQ(programKey(label), kaze::GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW);

    // Glow is for TrueType labels only.
    const std::string map = writeCellPng("glow.png", 32, 16, 8, 16, {Color4B::RED});
    Label* charMap = Label::create();
    ASSERT_TRUE(charMap->setCharMapWithFile(map, 8, 16, 'A'));
    // On a character-map label the glow request is ignored: the effect stays NORMAL and the plain
    // position-texture-colour program stays.
    charMap->enableGlow(Color4B::GREEN);
    EXPECT_EQ(charMap->getLabelEffectType(), kaze::LabelEffect::NORMAL);
    EXPECT_EQ(programKey(charMap), kaze::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
}
