/*
 * Checks how the layout loader reads single leaf widgets (buttons, labels, text fields, images,
 * bars, sliders, atlases and bitmap fonts) from each form that allForms() yields. The fixture
 * writes a 16×8 red PNG in SetUp and keeps its folder. read() wraps the given options in a 10×10
 * root Layout, loads it as a file in that folder, and returns the child named "leaf" cast to the
 * requested class. Each test then compares the widget's state, splitting expectations on
 * Form::JSON where the JSON and binary readers differ in their defaults or in which keys they
 * honour.
 */
#include "editor-support/layouts/LayoutFiles.h"
#include "platform/freetype/KZFont.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ImageView.h"
#include "ui/LeafTestSupport.h"
#include "ui/LoadingBar.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "ui/TextBMFont.h"
#include "ui/TextField.h"

#include <filesystem>

using namespace layoutfiles;
using kaze::Color3B;
using kaze::Rect;
using kaze::Size;
using kaze::ui::Widget;
namespace ui = kaze::ui;

namespace {

using csb::flag;
using csb::number;
using csb::text;

class LeafReaderTest : public uitest::UiTest
{
protected:
    // The base SetUp runs first so the UI test environment exists before the image is written.
    void SetUp() override
    {
        uitest::UiTest::SetUp();
        const std::string png = leaftest::solidPng("leaf.png", 16, 8, leaftest::kRed);
        // The folder keeps a trailing slash so it joins directly with relative names such as
        // "leaf.png" and "fonts/a.ttf"; the tests build their expected resolved paths the same
        // way.
        folder = std::filesystem::path(png).parent_path().string() + "/";
    }

    // The one widget of that class and those options, read from a layout in the images' folder.
    template <class W>
    W* read(const char* className, std::vector<Node> options, Form form)
    {
        // The name goes after the caller's options, and it is how getChildByName finds the widget
        // below.
        options.push_back(text("name", "leaf"));
        // Loading as "leaf.json" in the image folder makes that folder the base for the resource
        // names in the options; the tests expect resolved names to start with it.
        Widget* root = load(layout(widget("Layout", {number("width", "10"), number("height", "10")},
                                          {widget(className, std::move(options))})),
                            form, folder + "leaf.json");
        // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
        // void; on a failed load or a wrong class the helper returns nullptr.
        EXPECT_NE(root, nullptr);
        auto* leaf = root ? dynamic_cast<W*>(root->getChildByName("leaf")) : nullptr;
        EXPECT_NE(leaf, nullptr) << className << " " << name(form);
        return leaf;
    }

    // The image folder with a trailing slash, set by SetUp for every test.
    std::string folder;
};

} // namespace

TEST_F(LeafReaderTest, ButtonsTakeNineSlicesOnlyWhenAskedAndTheTitlesLowBytes)
{
    // Cap insets x 1, y 2, width 3, height 4, which a sliced button reports back as Rect(1, 2, 3,
    // 4).
    const std::vector<Node> caps = {number("capInsetsX", "1"), number("capInsetsY", "2"), number("capInsetsWidth", "3"),
                                    number("capInsetsHeight", "4")};
    // A 30×20 size that counts because ignoreSize is false, plus a normal image so the button has
    // something to slice.
    const std::vector<Node> sized = {flag("ignoreSize", false), number("width", "30"), number("height", "20"),
                                     resource("normalData", "leaf.png")};
    for (const Form form : allForms()) {
        SCOPED_TRACE(name(form));
        std::vector<Node> options = sized;
        options.insert(options.end(), caps.begin(), caps.end());
        // The nine-slice flag is kept last so the second read can flip it in place through
        // options.back().
        options.push_back(flag("scale9Enable", false));
        ui::Button* plain = read<ui::Button>("Button", options, form);
        ASSERT_NE(plain, nullptr);
        // With slicing off, the insets given above are not applied, so the normal renderer reports
        // Rect::ZERO.
        EXPECT_TRUE(sameRect(plain->getCapInsetsNormalRenderer(), Rect::ZERO));
        EXPECT_TRUE(sameSize(plain->getContentSize(), Size(30, 20)));
        EXPECT_EQ(plain->getTitleColor(), Color3B::WHITE);

        // Replaces the false flag; the insets, the 30×20 size and the image stay as they were.
        options.back() = flag("scale9Enable", true);
        options.push_back(number("scale9Width", "50"));
        // 300 does not fit a colour byte: the reader keeps its low byte, 300 − 256 = 44, and green
        // and blue stay at the default 255.
        options.push_back(number("textColorR", "300"));
        ui::Button* sliced = read<ui::Button>("Button", options, form);
        ASSERT_NE(sliced, nullptr);
        EXPECT_TRUE(sameRect(sliced->getCapInsetsNormalRenderer(), Rect(1, 2, 3, 4)));
        EXPECT_EQ(sliced->getTitleColor(), Color3B(44, 255, 255));
        // JSON needs both nine-slice keys to size the button; a binary file sets the size it
        // kept after the common properties, 0 for the key it lacks.
        EXPECT_TRUE(sameSize(sliced->getContentSize(), form == Form::JSON ? Size(30, 20) : Size(50, 0)));
    }
}

TEST_F(LeafReaderTest, JsonLeavesTakeTheEditorsDefaults)
{
    // Only the name key is written, so every checked value comes from the reader's defaults for
    // missing keys.
    auto* button = read<ui::Button>("Button", {}, Form::JSON);
    EXPECT_EQ(button->getTitleFontName(), "微软雅黑");
    EXPECT_EQ(button->getTitleFontSize(), 14);
    auto* label = read<ui::Text>("Text", {}, Form::JSON);
    EXPECT_EQ(label->getString(), "Text Label");
    EXPECT_EQ(label->getFontSize(), 20);
    auto* field = read<ui::TextField>("TextField", {}, Form::JSON);
    EXPECT_EQ(field->getString(), "Text Tield");
    EXPECT_EQ(field->getFontSize(), 20);
    auto* font = read<ui::TextBMFont>("TextBMFont", {}, Form::JSON);
    EXPECT_EQ(font->getString(), "Text Label");
    auto* box = read<ui::CheckBox>("CheckBox", {flag("selectedState", true)}, Form::JSON);
    EXPECT_FALSE(box->getSelectedState()) << "the reader sets no selected state";
}

TEST_F(LeafReaderTest, NineSliceDefaultsDifferByForm)
{
    for (const Form form : allForms()) {
        SCOPED_TRACE(name(form));
        const bool json = form == Form::JSON;
        // Nine slicing is turned on with no cap inset or size keys, to expose each form's
        // defaults.
        auto* image = read<ui::ImageView>("ImageView", {resource("fileNameData", "leaf.png"), flag("scale9Enable", true)},
                                          form);
        ASSERT_NE(image, nullptr);
        // JSON falls back to insets of (0, 0, 1, 1), while binary leaves them zero.
        EXPECT_TRUE(sameRect(image->getCapInsets(), json ? Rect(0, 0, 1, 1) : Rect::ZERO));
        if (json) {
            // Only JSON is checked here: with slicing on and no size keys, it gives the image an
            // 80×80 content size.
            EXPECT_TRUE(sameSize(image->getContentSize(), Size(80, 80)));
        }

        auto* bar = read<ui::LoadingBar>("LoadingBar", {resource("textureData", "leaf.png"), flag("scale9Enable", true)},
                                         form);
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(sameRect(bar->getCapInsets(), json ? Rect(0, 0, 1, 1) : Rect::ZERO));

        auto* slider = read<ui::Slider>(
            "Slider", {flag("scale9Enable", true), flag("ignoreSize", false), resource("barFileNameData", "leaf.png")},
            form);
        ASSERT_NE(slider, nullptr);
        // JSON: the default length, 290; binary: the kept 0.
        EXPECT_FLOAT_EQ(slider->getContentSize().width, json ? 290.0f : 0.0f);
    }
}

TEST_F(LeafReaderTest, PercentsAndLimitsKeepOrTakeTheirValuesByForm)
{
    for (const Form form : allForms()) {
        SCOPED_TRACE(name(form));
        const bool json = form == Form::JSON;
        // Direction 1 reads as RIGHT in both forms.
        auto* bar = read<ui::LoadingBar>("LoadingBar", {number("direction", "1")}, form);
        ASSERT_NE(bar, nullptr);
        // Without a "percent" key, JSON sets 100, while binary leaves whatever a freshly created
        // bar starts with.
        EXPECT_FLOAT_EQ(bar->getPercent(), json ? 100.0f : ui::LoadingBar::create()->getPercent());
        EXPECT_EQ(bar->getDirection(), ui::LoadingBar::Direction::RIGHT);
        EXPECT_FLOAT_EQ(read<ui::LoadingBar>("LoadingBar", {number("percent", "30")}, form)->getPercent(), 30.0f);
        EXPECT_EQ(read<ui::Slider>("Slider", {number("percent", "40")}, form)->getPercent(), 40);

        // The limit applies only when enabled; a binary file sets the length whatever the flag.
        auto* field = read<ui::TextField>(
            "TextField", {flag("maxLengthEnable", false), number("maxLength", "5"), flag("passwordEnable", false),
                          text("passwordStyleText", "#")},
            form);
        ASSERT_NE(field, nullptr);
        EXPECT_FALSE(field->isMaxLengthEnabled());
        EXPECT_FALSE(field->isPasswordEnabled());
        // Each equality holds exactly when the form is binary, because JSON skips both values
        // while their flags are false.
        EXPECT_EQ(field->getMaxLength() == 5, !json);
        EXPECT_EQ(field->getPasswordStyleText() == "#", !json);
        // Reads again with the limit enabled, plus a placeholder and a touch size, which both
        // forms must store.
        field = read<ui::TextField>("TextField",
                                    {flag("maxLengthEnable", true), number("maxLength", "5"), text("placeHolder", "name?"),
                                     number("touchSizeWidth", "60"), number("touchSizeHeight", "30")},
                                    form);
        EXPECT_TRUE(field->isMaxLengthEnabled());
        EXPECT_EQ(field->getMaxLength(), 5);
        EXPECT_EQ(field->getPlaceHolder(), "name?");
        EXPECT_TRUE(sameSize(field->getTouchSize(), Size(60, 30)));
    }
}

TEST_F(LeafReaderTest, TextFontsAreFilesOfTheLayoutsFolderOrSystemNames)
{
    std::string installed;
    int index = 0;
    // Needs an installed DejaVu Sans file to copy; the test stops here if there is none.
    ASSERT_TRUE(kaze::KZFont::installedFontFile("DejaVu Sans", installed, index));
    std::filesystem::create_directories(folder + "fonts");
    // The copy gives the layout folder a real font file under "fonts/", so the next read can
    // resolve it.
    std::filesystem::copy_file(installed, folder + "fonts/a.ttf", std::filesystem::copy_options::overwrite_existing);
    for (const Form form : allForms()) {
        SCOPED_TRACE(name(form));
        // A font name that exists under the layout folder is returned as the folder plus the name.
        EXPECT_EQ(read<ui::Text>("Text", {text("fontName", "fonts/a.ttf")}, form)->getFontName(), folder + "fonts/a.ttf");
        // A name with no file behind it is kept unchanged, for use as a system font name.
        EXPECT_EQ(read<ui::Text>("Text", {text("fontName", "fonts/none.ttf")}, form)->getFontName(), "fonts/none.ttf");
        auto* area = read<ui::Text>("Text",
                                    {text("text", "hello"), number("fontSize", "31"), number("areaWidth", "70"),
                                     number("areaHeight", "20"), number("hAlignment", "2")},
                                    form);
        EXPECT_EQ(area->getString(), "hello");
        EXPECT_EQ(area->getFontSize(), 31);
        EXPECT_TRUE(sameSize(area->getTextAreaSize(), Size(70, 20)));
        // hAlignment 2 reads as right alignment.
        EXPECT_EQ(area->getTextHorizontalAlignment(), kaze::TextHAlignment::RIGHT);
    }
}

TEST_F(LeafReaderTest, CharacterMapsAndBitmapFontsComeOnlyFromFiles)
{
    // A 40×10 white sheet: with items 4 wide and 10 high it holds 40 / 4 = 10 glyphs, starting at
    // '0'.
    leaftest::pngFile("digits.png", 40, 10, [](int, int) { return leaftest::kWhite; });
    // A one-glyph bitmap font for character 65, 'A', whose page is the leaf.png written in SetUp.
    kaze::test::writeFileBytes(folder + "one.fnt",
                               "info face=\"One\" size=10 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=0 "
                               "aa=1 padding=0,0,0,0 spacing=0,0\ncommon lineHeight=10 base=10 scaleW=16 scaleH=8 "
                               "pages=1 packed=0\npage id=0 file=\"leaf.png\"\nchars count=1\nchar id=65 x=0 y=0 "
                               "width=8 height=8 xoffset=0 yoffset=0 xadvance=9 page=0 chnl=15\n");
    for (const Form form : allForms()) {
        // Resource types 0, 1 and 2: only type 0 loads a file, so types 1 and 2 leave the atlas
        // string and the font file empty.
        for (const int type : {0, 1, 2}) {
            SCOPED_TRACE(std::string(name(form)) + " type " + std::to_string(type));
            auto* atlas = read<ui::TextAtlas>("TextAtlas",
                                              {resource("charMapFileData", "digits.png", type), text("stringValue", "123"),
                                               number("itemWidth", "4"), number("itemHeight", "10"),
                                               text("startCharMap", "0")},
                                              form);
            ASSERT_NE(atlas, nullptr);
            EXPECT_EQ(atlas->getStringValue(), type == 0 ? "123" : "");
            auto* font = read<ui::TextBMFont>("TextBMFont", {resource("fileNameData", "one.fnt", type), text("text", "A")},
                                              form);
            ASSERT_NE(font, nullptr);
            EXPECT_EQ(font->getFntFile(), type == 0 ? folder + "one.fnt" : "");
            // The text key is applied whatever the resource type, even when no font file is set.
            EXPECT_EQ(font->getString(), "A");
        }
    }
}

TEST_F(LeafReaderTest, LeafImagesLoadFromTheLayoutsFolderInEveryForm)
{
    for (const Form form : allForms()) {
        SCOPED_TRACE(name(form));
        auto* box = read<ui::CheckBox>("CheckBox", {resource("backGroundBoxData", "leaf.png")}, form);
        // 16×8 is the size of leaf.png from SetUp, so a matching renderer size shows the image was
        // found through the layout folder.
        EXPECT_TRUE(sameSize(box->getVirtualRendererSize(), Size(16, 8)));
        auto* image = read<ui::ImageView>("ImageView", {resource("fileNameData", "leaf.png")}, form);
        EXPECT_TRUE(sameSize(image->getVirtualRendererSize(), Size(16, 8)));
        // An unknown resource type names nothing.
        image = read<ui::ImageView>("ImageView", {resource("fileNameData", "leaf.png", 2)}, form);
        EXPECT_TRUE(sameSize(image->getVirtualRendererSize(), Size::ZERO));
        // A button takes both its normal image and its title text in every form.
        auto* button = read<ui::Button>("Button", {resource("normalData", "leaf.png"), text("text", "go")}, form);
        EXPECT_TRUE(sameSize(button->getVirtualRendererSize(), Size(16, 8)));
        EXPECT_EQ(button->getTitleText(), "go");
    }
}
