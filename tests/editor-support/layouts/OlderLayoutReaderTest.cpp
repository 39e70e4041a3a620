// The older layout files (no "version", or one of 249 and below): every editor class the older
// tree reader knows, each in a small file with the keys its reader reads, read back.
#include "2d/SpriteFrameCache.h"
#include "editor-support/layouts/LayoutFiles.h"
#include "renderer/TextureCache.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/LeafTestSupport.h"
#include "ui/LoadingBar.h"
#include "ui/ScrollView.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "ui/TextBMFont.h"
#include "ui/TextField.h"

#include <filesystem>
#include <functional>

using namespace layoutfiles;
using kaze::Color3B;
using kaze::Rect;
using kaze::Size;
using kaze::Vec2;
using kaze::ui::Widget;
namespace ui = kaze::ui;

namespace {

using csb::flag;
using csb::number;
using csb::text;

// Fixture for the older reader. Like the leaf tests, it writes a 16×8 red PNG and keeps its
// folder, but read() wraps the widget in a "Panel" root whose version entry is removed, so the
// older reader handles the whole file.
class OlderLayoutReaderTest : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        uitest::UiTest::SetUp();
        const std::string png = leaftest::solidPng("older.png", 16, 8, leaftest::kRed);
        // The trailing slash lets the folder join with relative names and match expected resolved
        // paths such as folder + "older.png".
        folder = std::filesystem::path(png).parent_path().string() + "/";
    }

    // The one widget of that class read from an older file in the images' folder, below a panel.
    Widget* read(const std::string& className, std::vector<Node> options)
    {
        // Added last so the widget can be found by name below the panel.
        options.push_back(text("name", "older"));
        Node root = layout(widget("Panel", {number("width", "10"), number("height", "10")},
                                  {widget(className, std::move(options))}));
        root.children.erase(root.children.begin()); // no "version": the older reader
        // Only the JSON form is used here; the file name places the layout in the image folder, so
        // relative names resolve there.
        Widget* panel = load(root, Form::JSON, folder + "older.json");
        EXPECT_NE(panel, nullptr);
        // Returns nullptr both when the panel fails to load and when no child named "older" was
        // made; the end of the test treats either as an unknown class.
        return panel ? dynamic_cast<Widget*>(panel->getChildByName("older")) : nullptr;
    }

    std::string folder;
};

} // namespace

TEST_F(OlderLayoutReaderTest, EveryKnownClassReadsTheKeysOfItsKind)
{
    // A sheet frame for the widgets whose files say "useMergedTexture".
    kaze::Texture2D* texture = director->getTextureCache()->addImage(folder + "older.png");
    // The PNG goes into the texture cache first because the sheet below needs a texture to cut its
    // frame from.
    ASSERT_NE(texture, nullptr);
    // A one-frame sheet: "older-frame" is the 6×4 corner of the 16×8 image, which is the size the
    // TextButton case expects when its file uses merged textures.
    kaze::SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(
        kaze::ValueMap{{"frames", kaze::Value(kaze::ValueMap{{"older-frame", kaze::Value(kaze::ValueMap{
                                                                                 {"frame", kaze::Value("{{0,0},{6,4}}")},
                                                                                 {"offset", kaze::Value("{0,0}")},
                                                                                 {"sourceSize", kaze::Value("{6,4}")}})}})},
                       {"metadata", kaze::Value(kaze::ValueMap{{"format", kaze::Value(2)}})}},
        texture);
    // The atlas reads a file named digits.png; a copy of the 16×8 image is enough for items 4 wide
    // and 8 high.
    std::filesystem::copy_file(folder + "older.png", folder + "digits.png", std::filesystem::copy_options::overwrite_existing);
    // A bitmap font with the single character 65, 'A', on the older.png page.
    kaze::test::writeFileBytes(folder + "older.fnt",
                               "info face=\"Older\" size=8 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=0 "
                               "aa=1 padding=0,0,0,0 spacing=0,0\ncommon lineHeight=8 base=8 scaleW=16 scaleH=8 "
                               "pages=1 packed=0\npage id=0 file=\"older.png\"\nchars count=1\nchar id=65 x=0 y=0 "
                               "width=8 height=8 xoffset=0 yoffset=0 xadvance=9 page=0 chnl=15\n");
    // Insets x 1, y 2, width 3, height 4, shared by the button, image view and panel cases.
    const std::vector<Node> caps = {number("capInsetsX", "1"), number("capInsetsY", "2"), number("capInsetsWidth", "3"),
                                    number("capInsetsHeight", "4")};
    // Takes the options by value, appends the extra keys and returns the joined list, so the
    // shared vectors are never changed.
    auto with = [](std::vector<Node> options, const std::vector<Node>& more) {
        options.insert(options.end(), more.begin(), more.end());
        return options;
    };

    // Each case names an older class, lists the keys its reader reads, and checks the widget; the
    // loop below adds the common keys and checks those for every case.
    const struct
    {
        const char* className;
        std::vector<Node> options;
        std::function<void(Widget*)> check;
    } cases[] = {
        {"Button",
         with({flag("ignoreSize", false), flag("scale9Enable", true), text("normal", "older.png"), text("pressed", "older.png"),
               number("scale9Width", "50"), number("scale9Height", "30"), text("text", "go"), number("textColorR", "10"),
               number("textColorG", "20"), number("textColorB", "30"), number("fontSize", "17"), text("fontName", "Arial")},
              caps),
         [](Widget* w) {
             // An ASSERT inside a check ends only the lambda, so the common checks after it still
             // run for that case.
             auto* button = dynamic_cast<ui::Button*>(w);
             ASSERT_NE(button, nullptr);
             EXPECT_TRUE(button->isScale9Enabled());
             // The virtual renderer keeps the image's 16×8, while the content size is the 50×30
             // from the nine-slice keys.
             EXPECT_TRUE(sameSize(button->getVirtualRendererSize(), Size(16, 8)));
             EXPECT_TRUE(sameRect(button->getCapInsetsNormalRenderer(), Rect(1, 2, 3, 4)));
             EXPECT_TRUE(sameSize(button->getContentSize(), Size(50, 30)));
             EXPECT_EQ(button->getTitleText(), "go");
             // The title colour takes all three given components: 10, 20, 30.
             EXPECT_EQ(button->getTitleColor(), Color3B(10, 20, 30));
             EXPECT_EQ(button->getTitleFontSize(), 17);
             EXPECT_EQ(button->getTitleFontName(), "Arial");
         }},
        // The older name, with its images as frames of a loaded sheet; no nine slices, no title colour.
        {"TextButton",
         {flag("useMergedTexture", true), text("normal", "older-frame"), text("text", "ok"), number("scale9Width", "50")},
         [](Widget* w) {
             auto* button = dynamic_cast<ui::Button*>(w);
             ASSERT_NE(button, nullptr);
             // This class takes no nine-slice flag, so scale9Width changes nothing.
             EXPECT_FALSE(button->isScale9Enabled());
             // 6×4 is the sheet frame's size, which shows "normal" was taken as a frame name
             // rather than a file.
             EXPECT_TRUE(sameSize(button->getVirtualRendererSize(), Size(6, 4)));
             EXPECT_EQ(button->getTitleText(), "ok");
             EXPECT_EQ(button->getTitleColor(), Color3B::WHITE);
         }},
        {"CheckBox",
         {text("backGroundBox", "older.png"), text("frontCross", "older.png"), flag("selectedState", true)},
         [](Widget* w) {
             auto* box = dynamic_cast<ui::CheckBox*>(w);
             ASSERT_NE(box, nullptr);
             EXPECT_TRUE(sameSize(box->getVirtualRendererSize(), Size(16, 8)));
             // The older reader applies selectedState, which the JSON leaf reader ignores.
             EXPECT_TRUE(box->getSelectedState());
         }},
        {"Label",
         {flag("touchScaleEnable", true), text("text", "hello"), number("fontSize", "31"), text("fontName", "Arial"),
          number("areaWidth", "70"), number("areaHeight", "20"), number("hAlignment", "2"), number("vAlignment", "1")},
         [](Widget* w) {
             auto* label = dynamic_cast<ui::Text*>(w);
             ASSERT_NE(label, nullptr);
             // touchScaleEnable maps to the label's touch-scale setting.
             EXPECT_TRUE(label->isTouchScaleChangeEnabled());
             EXPECT_EQ(label->getString(), "hello");
             EXPECT_EQ(label->getFontSize(), 31);
             EXPECT_EQ(label->getFontName(), "Arial");
             EXPECT_TRUE(sameSize(label->getTextAreaSize(), Size(70, 20)));
             // hAlignment 2 reads as RIGHT and vAlignment 1 as CENTER.
             EXPECT_EQ(label->getTextHorizontalAlignment(), kaze::TextHAlignment::RIGHT);
             EXPECT_EQ(label->getTextVerticalAlignment(), kaze::TextVAlignment::CENTER);
         }},
        // Without "areaHeight" there is no text area.
        {"TextArea",
         {text("text", "area"), number("areaWidth", "70")},
         [](Widget* w) {
             auto* label = dynamic_cast<ui::Text*>(w);
             ASSERT_NE(label, nullptr);
             EXPECT_EQ(label->getString(), "area");
             // The area size is compared with a new Text's rather than a fixed size, so the check
             // holds whatever that default is.
             EXPECT_TRUE(sameSize(label->getTextAreaSize(), ui::Text::create()->getTextAreaSize()));
         }},
        {"LabelAtlas",
         {text("stringValue", "123"), text("charMapFile", "digits.png"), number("itemWidth", "4"), number("itemHeight", "8"),
          text("startCharMap", "0")},
         [this](Widget* w) {
             auto* atlas = dynamic_cast<ui::TextAtlas*>(w);
             ASSERT_NE(atlas, nullptr);
             EXPECT_EQ(atlas->getStringValue(), "123");
             // The char map name comes back resolved against the layout folder.
             EXPECT_EQ(atlas->getCharMapFileName(), folder + "digits.png");
             EXPECT_EQ(atlas->getItemWidth(), 4);
             EXPECT_EQ(atlas->getItemHeight(), 8);
             EXPECT_EQ(atlas->getStartCharMap(), "0");
         }},
        {"LabelBMFont",
         {text("fileName", "older.fnt"), text("text", "A")},
         [this](Widget* w) {
             auto* label = dynamic_cast<ui::TextBMFont*>(w);
             ASSERT_NE(label, nullptr);
             EXPECT_EQ(label->getFntFile(), folder + "older.fnt");
             EXPECT_EQ(label->getString(), "A");
         }},
        {"LoadingBar",
         {text("texture", "older.png"), number("direction", "1"), number("percent", "30")},
         [](Widget* w) {
             auto* bar = dynamic_cast<ui::LoadingBar*>(w);
             ASSERT_NE(bar, nullptr);
             // The bar shows the 16×8 texture, with direction 1 read as RIGHT and a percent of 30.
             EXPECT_TRUE(sameSize(bar->getVirtualRendererSize(), Size(16, 8)));
             EXPECT_EQ(bar->getDirection(), ui::LoadingBar::Direction::RIGHT);
             EXPECT_FLOAT_EQ(bar->getPercent(), 30.0f);
         }},
        {"Slider",
         {flag("ignoreSize", false), flag("barTextureScale9Enable", true), text("barFileName", "older.png"),
          number("length", "120"), text("ballNormal", "older.png"), number("percent", "40"),
          text("progressBarFileName", "older.png")},
         [](Widget* w) {
             auto* slider = dynamic_cast<ui::Slider*>(w);
             ASSERT_NE(slider, nullptr);
             EXPECT_TRUE(slider->isScale9Enabled());
             // With ignoreSize false and the bar sliced, "length" sets the content width to 120.
             EXPECT_FLOAT_EQ(slider->getContentSize().width, 120.0f);
             EXPECT_EQ(slider->getPercent(), 40);
         }},
        {"TextField",
         {text("placeHolder", "name?"), text("text", "abc"), number("fontSize", "22"), text("fontName", "Arial"),
          number("touchSizeWidth", "60"), number("touchSizeHeight", "30"), flag("maxLengthEnable", true),
          number("maxLength", "5"), flag("passwordEnable", true), text("passwordStyleText", "#")},
         [](Widget* w) {
             auto* field = dynamic_cast<ui::TextField*>(w);
             ASSERT_NE(field, nullptr);
             EXPECT_EQ(field->getPlaceHolder(), "name?");
             EXPECT_EQ(field->getString(), "abc");
             EXPECT_EQ(field->getFontSize(), 22);
             EXPECT_EQ(field->getFontName(), "Arial");
             EXPECT_TRUE(sameSize(field->getTouchSize(), Size(60, 30)));
             // Both the limit and the password style are applied, since both flags are on.
             EXPECT_TRUE(field->isMaxLengthEnabled());
             EXPECT_EQ(field->getMaxLength(), 5);
             EXPECT_TRUE(field->isPasswordEnabled());
             EXPECT_EQ(field->getPasswordStyleText(), "#");
         }},
        {"ImageView",
         with({text("fileName", "older.png"), flag("scale9Enable", true), number("scale9Width", "40"),
               number("scale9Height", "20")},
              caps),
         [](Widget* w) {
             auto* image = dynamic_cast<ui::ImageView*>(w);
             ASSERT_NE(image, nullptr);
             EXPECT_TRUE(image->isScale9Enabled());
             EXPECT_TRUE(sameSize(image->getVirtualRendererSize(), Size(16, 8)));
             // The content size comes from scale9Width and scale9Height, 40×20, while the image
             // stays 16×8.
             EXPECT_TRUE(sameSize(image->getContentSize(), Size(40, 20)));
             EXPECT_TRUE(sameRect(image->getCapInsets(), Rect(1, 2, 3, 4)));
         }},
        {"Panel",
         with({flag("clipAble", true), flag("backGroundScale9Enable", true), number("bgColorR", "1"), number("bgColorG", "2"),
               number("bgColorB", "3"), number("bgStartColorR", "4"), number("bgStartColorG", "5"),
               number("bgStartColorB", "6"), number("bgEndColorR", "7"), number("bgEndColorG", "8"),
               number("bgEndColorB", "9"), number("vectorX", "0.5"), number("vectorY", "-1"),
               number("bgColorOpacity", "200"), number("colorType", "2"), text("backGroundImage", "older.png")},
              caps),
         [this](Widget* w) {
             // "Panel" reads to a Layout, here with every background key set.
             auto* panel = dynamic_cast<ui::Layout*>(w);
             ASSERT_NE(panel, nullptr);
             EXPECT_TRUE(panel->isClippingEnabled());
             EXPECT_TRUE(panel->isBackGroundImageScale9Enabled());
             EXPECT_EQ(panel->getBackGroundColor(), Color3B(1, 2, 3));
             EXPECT_EQ(panel->getBackGroundStartColor(), Color3B(4, 5, 6));
             EXPECT_EQ(panel->getBackGroundEndColor(), Color3B(7, 8, 9));
             // vectorX and vectorY become the gradient direction (0.5, −1).
             EXPECT_TRUE(panel->getBackGroundColorVector().equals(Vec2(0.5f, -1.0f)));
             EXPECT_EQ(panel->getBackGroundColorOpacity(), 200);
             // colorType 2 reads as GRADIENT.
             EXPECT_EQ(panel->getBackGroundColorType(), ui::Layout::BackGroundColorType::GRADIENT);
             EXPECT_EQ(panel->getBackGroundImageFileName(), folder + "older.png");
             // A background image renderer exists once backGroundImage names a file in the folder.
             EXPECT_NE(panel->getBackGroundImageRenderer(), nullptr);
             EXPECT_TRUE(sameRect(panel->getBackGroundImageCapInsets(), Rect(1, 2, 3, 4)));
         }},
        // A scroll view clips whatever "clipAble" says; "direction" is a number cut to an int.
        {"ScrollView",
         {flag("clipAble", false), number("colorType", "1"), number("bgColorG", "90"), number("innerWidth", "300"),
          number("innerHeight", "400"), number("direction", "2.7"), flag("bounceEnable", true)},
         [](Widget* w) {
             auto* scroll = dynamic_cast<ui::ScrollView*>(w);
             ASSERT_NE(scroll, nullptr);
             EXPECT_EQ(scroll->isClippingEnabled(), ui::ScrollView::create()->isClippingEnabled());
             EXPECT_EQ(scroll->getBackGroundColorType(), ui::Layout::BackGroundColorType::SOLID);
             // Only green is given, and red and blue read as 0, unlike the widget colour checked
             // below, whose missing parts stay 255.
             EXPECT_EQ(scroll->getBackGroundColor(), Color3B(0, 90, 0));
             EXPECT_TRUE(sameSize(scroll->getInnerContainerSize(), Size(300, 400)));
             // 2.7 is cut to 2, which reads as HORIZONTAL.
             EXPECT_EQ(scroll->getDirection(), ui::ScrollView::Direction::HORIZONTAL);
             EXPECT_TRUE(scroll->isBounceEnabled());
         }},
        {"DragPanel",
         {number("innerWidth", "300"), number("innerHeight", "400"), number("direction", "1")},
         [](Widget* w) {
             auto* scroll = dynamic_cast<ui::ScrollView*>(w);
             ASSERT_NE(scroll, nullptr);
             // Direction 1 reads as VERTICAL, and bounce stays off when there is no "bounceEnable"
             // key.
             EXPECT_EQ(scroll->getDirection(), ui::ScrollView::Direction::VERTICAL);
             EXPECT_FALSE(scroll->isBounceEnabled());
         }},
    };
    // What every class reads before and after its own keys.
    const std::vector<Node> common = {number("tag", "7"),       number("actiontag", "9"),   flag("touchAble", true),
                                      number("x", "5"),         number("y", "6"),           number("scaleX", "2"),
                                      number("rotation", "30"), flag("visible", false),     number("ZOrder", "3"),
                                      number("opacity", "128"), number("colorR", "100"),    number("anchorPointY", "0.25"),
                                      flag("flipX", true)};
    // Each case's own keys come first and the common keys after, so every class is checked for the
    // same shared properties.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        // The local named read hides the member function, hence this->read; the call after the
        // loop sees the member again.
        Widget* read = this->read(c.className, with(c.options, common));
        ASSERT_NE(read, nullptr);
        c.check(read);
        EXPECT_EQ(read->getTag(), 7);
        EXPECT_EQ(read->getActionTag(), 9);
        EXPECT_TRUE(read->isTouchEnabled());
        EXPECT_TRUE(read->getPosition().equals(Vec2(5, 6)));
        EXPECT_FLOAT_EQ(read->getScaleX(), 2.0f);
        // Only scaleX is given, so scaleY stays at 1.
        EXPECT_FLOAT_EQ(read->getScaleY(), 1.0f);
        EXPECT_FLOAT_EQ(read->getRotation(), 30.0f);
        EXPECT_FALSE(read->isVisible());
        EXPECT_EQ(read->getLocalZOrder(), 3);
        EXPECT_EQ(read->getOpacity(), 128);
        // Only colorR is given, so green and blue keep 255.
        EXPECT_EQ(read->getColor(), Color3B(100, 255, 255));
        EXPECT_FLOAT_EQ(read->getAnchorPoint().y, 0.25f);
        EXPECT_TRUE(read->isFlippedX());
        // flipY is not given and stays off.
        EXPECT_FALSE(read->isFlippedY());
    }
    // The current class names are unknown to the older reader.
    for (const char* current : {"Layout", "Text", "TextAtlas", "TextBMFont", "ListView", "PageView"}) {
        // Each current name must give nullptr, whether the panel load fails or no child is made.
        EXPECT_EQ(read(current, {}), nullptr) << current;
    }
}
