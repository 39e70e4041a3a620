/*
 * Checks what a Layout draws in a running engine by reading pixels back, and checks its settings
 * outside drawing. The clipping helper builds a layout on a given rectangle whose red child covers
 * the whole window, so any red seen outside that rectangle is a failed clip. Clipping tests
 * compare stateAfterFrame with a baseline taken from an empty frame, to show each frame leaves the
 * GL clipping state as it found it. Other tests cover background colour layers and images, the
 * parameters given to added children, cloning, and building a layout with no engine running.
 * pngFile writes solid images to a scratch folder for the image tests.
 */
#include "ui/Layout.h"

#include "2d/Sprite.h"
#include "extensions/Scale9Sprite.h"
#include "support/ImageFiles.h"
#include "support/LogCapture.h"
#include "support/TestFiles.h"
#include "ui/UiTestSupport.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace kaze;
using namespace kaze::ui;
using namespace uitest;
using Clip = Layout::ClippingType;

namespace {

// Colours are RGBA with full alpha and are compared through sameColor.
const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kBlue(0, 0, 255, 255);
const Color4B kBlack(0, 0, 0, 255);

class LayoutTest : public UiTest
{
protected:
    // A clipping layout of the given rectangle whose content covers the whole window in red.
    static Layout* clipping(Clip type, Rect rect, Vec2 anchor = Vec2::ZERO, Color4B fill = kRed)
    {
        Layout* layout = Layout::create();
        layout->setContentSize(rect.size);
        layout->setAnchorPoint(anchor);
        layout->setPosition(Vec2(rect.origin.x + anchor.x * rect.size.width, rect.origin.y + anchor.y * rect.size.height));
        layout->setClippingType(type);
        layout->setClippingEnabled(true);
        // The fill reaches from -1000 to 2000 on both axes, past any window edge, so only the clip
        // limits what shows.
        layout->addChild(colorSquare(fill, -1000, -1000, 3000, 3000));
        return layout;
    }

    // Pixel expectations at design points.
    void expectPixels(const std::vector<std::pair<Vec2, Color4B>>& expected)
    {
        for (const auto& [at, color] : expected) {
            // Design points are truncated to whole pixels before reading.
            const Color4B actual = pixel(static_cast<int>(at.x), static_cast<int>(at.y));
            EXPECT_TRUE(sameColor(actual, color))
                << "at (" << at.x << ", " << at.y << "): " << describe(actual) << ", expected " << describe(color);
        }
    }

    // A solid PNG in the test's scratch folder; its path.
    static std::string pngFile(const std::string& name, int width, int height, Color4B color)
    {
        const char* cache = std::getenv("XDG_CACHE_HOME");
        // XDG_CACHE_HOME is used when set, otherwise /tmp, with a ui-images folder created under
        // it if missing.
        const std::filesystem::path dir = std::filesystem::path(cache ? cache : "/tmp") / "ui-images";
        std::filesystem::create_directories(dir);
        imagefiles::Bytes rows;
        // Four bytes per pixel, with alpha forced to 255 whatever color.a holds; a 20 x 10 image
        // is 800 bytes.
        for (int i = 0; i < width * height; ++i)
            rows.insert(rows.end(), {color.r, color.g, color.b, 255});
        const imagefiles::Bytes png = imagefiles::encodePng(width, height, rows, imagefiles::PngOptions());
        const std::filesystem::path path = dir / name;
        // A file of the same name is overwritten, so each test's image matches what that test
        // asked for.
        test::writeFileBytes(path, std::string(png.begin(), png.end()));
        return path.string();
    }
};

} // namespace

TEST_F(LayoutTest, ClipsItsContentToItsRectangleWhateverItsAnchor)
{
    struct Case
    {
        const char* name;
        Clip type;
        Vec2 anchor;
    };
    const Case cases[] = {
        {"stencil", Clip::STENCIL, Vec2::ZERO},
        {"scissor", Clip::SCISSOR, Vec2::ZERO},
        {"stencil, centred anchor", Clip::STENCIL, Vec2(0.5f, 0.5f)},
        {"scissor, centred anchor", Clip::SCISSOR, Vec2(0.5f, 0.5f)},
        {"scissor, anchor at the top right", Clip::SCISSOR, Vec2(1, 1)},
    };
    frames();
    // The baseline is the state after a frame with no layout in it.
    const ClipState clean = stateAfterFrame;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout* layout = clipping(c.type, Rect(50, 60, 100, 80), c.anchor);
        scene->addChild(layout);
        frames();
        // The rectangle spans 50 to 150 and 60 to 140. Its first and last pixels are red, and the
        // pixel just outside each edge is black, for every anchor and clipping type.
        expectPixels({{Vec2(50, 60), kRed},
                      {Vec2(149, 139), kRed},
                      {Vec2(100, 100), kRed},
                      {Vec2(49, 100), kBlack},
                      {Vec2(150, 100), kBlack},
                      {Vec2(100, 59), kBlack},
                      {Vec2(100, 140), kBlack},
                      {Vec2(10, 10), kBlack}});
        EXPECT_TRUE(stateAfterFrame == clean);
        layout->removeFromParent();
    }
}

TEST_F(LayoutTest, NestedClippingShowsTheOverlapAndGivesTheStateBack)
{
    struct Case
    {
        const char* name;
        Clip outer;
        Clip inner;
    };
    const Case cases[] = {
        {"stencil in stencil", Clip::STENCIL, Clip::STENCIL},
        {"scissor in stencil", Clip::STENCIL, Clip::SCISSOR},
        {"stencil in scissor", Clip::SCISSOR, Clip::STENCIL},
        {"scissor in scissor", Clip::SCISSOR, Clip::SCISSOR},
    };
    frames();
    const ClipState clean = stateAfterFrame;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The outer layout shows green from (0, 0) to (200, 200); inside it the inner layout
        // shows red from (100, 100) to (300, 300); then, drawn after the inner one, a blue
        // square from (150, 0) to (400, 50) that only the outer layout clips.
        Layout* outer = clipping(c.outer, Rect(0, 0, 200, 200), Vec2::ZERO, kGreen);
        Layout* inner = clipping(c.inner, Rect(100, 100, 200, 200));
        outer->addChild(inner);
        LayerColor* after = colorSquare(kBlue, 150, 0, 250, 50);
        // Z order 5 draws the blue square after the inner layout, so it shows whether the inner
        // clip was undone before the rest of the outer layout's children.
        after->setLocalZOrder(5);
        outer->addChild(after);
        scene->addChild(outer);
        // Twice: the second frame must find the GL state as the first did.
        for (int frame = 0; frame < 2; ++frame) {
            SCOPED_TRACE(frame);
            frames();
            // Red shows only where the two layouts overlap, 100 to 200 on both axes. At (210, 150)
            // the inner layout reaches but the outer one does not, so it is black. Blue shows at x
            // 180, inside the outer layout, and is cut off at 220.
            expectPixels({{Vec2(150, 150), kRed},
                          {Vec2(199, 199), kRed},
                          {Vec2(100, 100), kRed},
                          {Vec2(50, 150), kGreen},
                          {Vec2(150, 99), kGreen},
                          {Vec2(250, 250), kBlack},
                          {Vec2(199, 150), kRed},
                          {Vec2(210, 150), kBlack},
                          {Vec2(180, 25), kBlue},
                          {Vec2(220, 25), kBlack}});
            EXPECT_TRUE(stateAfterFrame == clean);
        }
        outer->removeFromParent();
    }
}

TEST_F(LayoutTest, ClippingRectIsCutToTheEnclosingClippingLayout)
{
    struct Case
    {
        const char* name;
        Rect inner;
        Rect expected;
    };
    // The enclosing layout clips to (100, 100, 100, 100).
    const Case cases[] = {
        {"inside", Rect(120, 130, 20, 30), Rect(120, 130, 20, 30)},
        {"covering its left edge", Rect(50, 120, 100, 20), Rect(100, 120, 50, 20)},
        {"sticking out below", Rect(120, 80, 20, 50), Rect(120, 100, 20, 30)},
        {"sticking out right and above", Rect(150, 150, 100, 100), Rect(150, 150, 50, 50)},
        {"outside", Rect(300, 300, 10, 10), Rect(300, 300, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout* outer = clipping(Clip::SCISSOR, Rect(100, 100, 100, 100));
        // Placed with a centred anchor, in the outer layout's space.
        Layout* inner = clipping(Clip::SCISSOR, Rect(c.inner.origin.x - 100, c.inner.origin.y - 100,
                                                     c.inner.size.width, c.inner.size.height),
                                 Vec2(0.5f, 0.5f));
        outer->addChild(inner);
        scene->addChild(outer);
        // Read straight after adding, with no frame run. For example, Rect(50, 120, 100, 20) is
        // cut at the outer left edge 100, giving (100, 120, 50, 20).
        const Rect r = inner->getClippingRect();
        EXPECT_FLOAT_EQ(r.origin.x, c.expected.origin.x);
        EXPECT_FLOAT_EQ(r.origin.y, c.expected.origin.y);
        EXPECT_FLOAT_EQ(r.size.width, c.expected.size.width);
        EXPECT_FLOAT_EQ(r.size.height, c.expected.size.height);
        outer->removeFromParent();
    }
}

TEST_F(LayoutTest, ScissorFollowsALayoutThatMovesOrWhoseParentMoves)
{
    Node* holder = Node::create();
    Layout* layout = clipping(Clip::SCISSOR, Rect(0, 0, 50, 50));
    holder->addChild(layout);
    scene->addChild(holder);
    frames();
    // The layout spans 0 to 50 on both axes.
    expectPixels({{Vec2(25, 25), kRed}, {Vec2(125, 25), kBlack}});

    layout->setPosition(Vec2(100, 0));
    frames();
    // The scissor moves with the layout, to 100 to 150 across.
    expectPixels({{Vec2(25, 25), kBlack}, {Vec2(125, 25), kRed}});

    holder->setPosition(Vec2(0, 100));
    frames();
    // Moving the holder moves the layout with it, to 100 to 150 on both axes, so the scissor
    // follows a parent's move as well as the layout's own.
    expectPixels({{Vec2(125, 25), kBlack}, {Vec2(125, 125), kRed}});
}

TEST_F(LayoutTest, NinthNestedStencilLayoutLogsOnceAndDrawsWithinTheOthers)
{
    LogCapture log;
    frames();
    const ClipState clean = stateAfterFrame;
    // Nine layouts, each 10 points smaller on every side than the one around it; the ninth
    // holds a red square over the whole window.
    Layout* outermost = nullptr;
    Layout* parent = nullptr;
    // Each layout sits 10 from its parent's corner and is 20 smaller. Level k spans 10 + 10k to
    // 310 - 10k in window space, so the eighth layout (k = 7) spans 80 to 240 and the ninth would
    // span 90 to 230.
    for (int level = 0; level < 9; ++level) {
        const float inset = 10.0f * static_cast<float>(level);
        Layout* layout = Layout::create();
        layout->setContentSize(Size(300 - 2 * inset, 300 - 2 * inset));
        layout->setPosition(level == 0 ? Vec2(10, 10) : Vec2(10, 10));
        layout->setClippingEnabled(true);
        if (parent)
            parent->addChild(layout);
        else
            outermost = layout;
        parent = layout;
    }
    parent->addChild(colorSquare(kRed, -1000, -1000, 3000, 3000));
    scene->addChild(outermost);
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        frames();
        // The eighth layout covers (80, 80) to (240, 240); the ninth would cut 10 more.
        expectPixels({{Vec2(85, 85), kRed}, {Vec2(235, 160), kRed}, {Vec2(160, 160), kRed}, {Vec2(75, 160), kBlack},
                      {Vec2(245, 160), kBlack}});
        EXPECT_TRUE(stateAfterFrame == clean);
    }
    EXPECT_TRUE(log.contains("stencil bits are taken"));
    // Once: the second frame said nothing more.
    LogCapture later;
    frames();
    // Only one message is logged; later frames with the same nine layouts add none.
    EXPECT_FALSE(later.contains("stencil bits are taken"));
}

TEST_F(LayoutTest, SwitchingTheClippingTypeKeepsClippingOn)
{
    Layout* layout = clipping(Clip::STENCIL, Rect(50, 60, 100, 80));
    scene->addChild(layout);
    // Changing the type while clipping is on keeps clipping on under the new type, so 160, past
    // the 150 edge, is black.
    layout->setClippingType(Clip::SCISSOR);
    EXPECT_TRUE(layout->isClippingEnabled());
    EXPECT_EQ(layout->getClippingType(), Clip::SCISSOR);
    frames();
    expectPixels({{Vec2(100, 100), kRed}, {Vec2(160, 100), kBlack}});
    layout->setClippingEnabled(false);
    // Changing the type while clipping is off leaves it off, and red then shows everywhere, 160
    // included.
    layout->setClippingType(Clip::STENCIL);
    EXPECT_FALSE(layout->isClippingEnabled());
    frames();
    expectPixels({{Vec2(160, 100), kRed}});
}

TEST_F(LayoutTest, BackGroundColourLayersFollowTheType)
{
    Layout* layout = Layout::create();
    layout->setContentSize(Size(100, 100));
    layout->setPosition(Vec2(10, 10));
    layout->setBackGroundColor(Color3B(255, 0, 0));
    layout->setBackGroundGradientColor(Color3B(0, 0, 255), Color3B(0, 0, 255));
    scene->addChild(layout);

    // The colours are set before the type and are used when the layer is made. The layer covers 10
    // to 110, so 150 is black.
    layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    frames();
    expectPixels({{Vec2(50, 50), kRed}, {Vec2(150, 50), kBlack}});

    layout->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    frames();
    expectPixels({{Vec2(50, 50), kBlue}});
    // The gradient layer replaces the solid one rather than sitting beside it.
    EXPECT_EQ(layout->getProtectedChildren().size(), 1);

    // Back to solid: the layer is made again with the stored colour and opacity.
    layout->setBackGroundColorOpacity(0);
    // The new solid layer takes the stored opacity 0, so nothing shows.
    layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    frames();
    expectPixels({{Vec2(50, 50), kBlack}});
    layout->setBackGroundColorOpacity(255);
    layout->setBackGroundColor(Color3B(0, 255, 0));
    frames();
    expectPixels({{Vec2(50, 50), kGreen}});

    // The layer grows with the layout.
    layout->setContentSize(Size(200, 100));
    frames();
    // At 200 wide the layer now reaches 210, so 150 is green.
    expectPixels({{Vec2(150, 50), kGreen}});

    layout->setBackGroundColorType(Layout::BackGroundColorType::NONE);
    frames();
    expectPixels({{Vec2(50, 50), kBlack}});
    // NONE removes the layer, leaving no protected child.
    EXPECT_EQ(layout->getProtectedChildren().size(), 0);
}

TEST_F(LayoutTest, BackGroundImageLoadsCentredAndSurvivesTheScale9Switch)
{
    const std::string file = pngFile("bg.png", 20, 10, kRed);
    Layout* layout = Layout::create();
    layout->setContentSize(Size(100, 60));
    scene->addChild(layout);

    layout->setBackGroundImage("");
    // An empty name loads nothing and makes no renderer.
    EXPECT_EQ(layout->getBackGroundImageRenderer(), nullptr);
    EXPECT_EQ(layout->getBackGroundImageFileName(), "");

    layout->setBackGroundImageColor(Color3B(0, 255, 0));
    // The colour set before the image tints the sprite once it loads. Red multiplied by a green
    // tint has no colour left, so it shows black.
    layout->setBackGroundImage(file);
    Node* renderer = layout->getBackGroundImageRenderer();
    ASSERT_NE(dynamic_cast<Sprite*>(renderer), nullptr);
    EXPECT_TRUE(layout->getBackGroundImageTextureSize().equals(Size(20, 10)));
    EXPECT_TRUE(renderer->getPosition().equals(Vec2(50, 30)));
    frames();
    // Red tinted green shows black; the image sits in the middle.
    expectPixels({{Vec2(50, 30), kBlack}});
    layout->setBackGroundImageColor(Color3B::WHITE);
    frames();
    // The 20-wide image, centred at 50, spans 40 to 60, so 35 is black.
    expectPixels({{Vec2(50, 30), kRed}, {Vec2(35, 30), kBlack}});

    layout->setBackGroundImage(""); // changes nothing
    EXPECT_EQ(layout->getBackGroundImageFileName(), file);

    layout->setBackGroundImageCapInsets(Rect(2, 2, 2, 2));
    // The scale-9 renderer is sized to the whole layout, 100 x 60, and needs no frame to take that
    // size.
    layout->setBackGroundImageScale9Enabled(true);
    auto* nine = dynamic_cast<extension::Scale9Sprite*>(layout->getBackGroundImageRenderer());
    ASSERT_NE(nine, nullptr);
    EXPECT_TRUE(nine->getContentSize().equals(Size(100, 60)));
    frames();
    // Stretched over the whole layout.
    expectPixels({{Vec2(3, 3), kRed}, {Vec2(97, 57), kRed}, {Vec2(102, 30), kBlack}});
    layout->setContentSize(Size(120, 60));
    EXPECT_TRUE(nine->getContentSize().equals(Size(120, 60)));
    // A new content size resizes the nine-slice renderer and moves it to the new centre, (60, 30).
    EXPECT_TRUE(nine->getPosition().equals(Vec2(60, 30)));
}

TEST_F(LayoutTest, AddedWidgetsGetAParameterOfTheLayoutsKind)
{
    Layout* layout = Layout::create();
    Widget* plain = Widget::create();
    layout->addChild(plain);
    // An absolute layout gives its children no parameter.
    EXPECT_EQ(plain->getLayoutParameter(), nullptr); // absolute: none

    layout->setLayoutType(Layout::Type::VERTICAL);
    ASSERT_NE(plain->getLayoutParameter(), nullptr);
    EXPECT_EQ(plain->getLayoutParameter()->getLayoutType(), LayoutParameter::Type::LINEAR);

    // A widget with a relative parameter keeps it and gains a linear one, which is current.
    Widget* relative = Widget::create();
    RelativeLayoutParameter* own = RelativeLayoutParameter::create();
    relative->setLayoutParameter(own);
    layout->addChildWithName(relative, 0, "relative");
    // The relative parameter set earlier is kept under its own kind, and a new linear one becomes
    // current.
    EXPECT_EQ(relative->getLayoutParameter()->getLayoutType(), LayoutParameter::Type::LINEAR);
    EXPECT_EQ(relative->getLayoutParameterOfType(LayoutParameter::Type::RELATIVE), own);

    // A current parameter of the layout's kind stays; a change of kind gives every widget a new
    // parameter of the new kind, in place of the one it kept of that kind.
    auto* linear = static_cast<LinearLayoutParameter*>(plain->getLayoutParameter());
    linear->setMargin(Margin(0, 9, 0, 0));
    layout->setLayoutType(Layout::Type::HORIZONTAL);
    // Vertical to horizontal stays within the linear kind, so the same parameter stays, margin
    // included.
    EXPECT_EQ(plain->getLayoutParameter(), linear);
    own->setMargin(Margin(5, 0, 0, 0));
    layout->setLayoutType(Layout::Type::RELATIVE);
    ASSERT_NE(relative->getLayoutParameter(), nullptr);
    EXPECT_NE(relative->getLayoutParameter(), own);
    EXPECT_EQ(relative->getLayoutParameter()->getLayoutType(), LayoutParameter::Type::RELATIVE);
    // The new relative parameter starts with an empty margin; own's margin of 5 is not carried
    // over.
    EXPECT_TRUE(relative->getLayoutParameter()->getMargin().equals(Margin()));
    EXPECT_EQ(relative->getLayoutParameterOfType(LayoutParameter::Type::RELATIVE), relative->getLayoutParameter());
    layout->setLayoutType(Layout::Type::VERTICAL);
    ASSERT_NE(plain->getLayoutParameter(), nullptr);
    EXPECT_NE(plain->getLayoutParameter(), linear);
    EXPECT_EQ(plain->getLayoutParameter()->getLayoutType(), LayoutParameter::Type::LINEAR);
    // Back to vertical, plain gets a new linear parameter in place of linear, with its 9 top
    // margin dropped.
    EXPECT_TRUE(plain->getLayoutParameter()->getMargin().equals(Margin()));

    // The forms without a tag keep the child's own z order and tag.
    Widget* tagged = Widget::create();
    tagged->setTag(42);
    tagged->setLocalZOrder(3);
    layout->addChild(tagged);
    EXPECT_EQ(tagged->getTag(), 42);
    EXPECT_EQ(tagged->getLocalZOrder(), 3);
    layout->addChildAtZ(Widget::create(), 1);
}

TEST_F(LayoutTest, CloneCopiesTheBackGroundClippingAndFocusSettings)
{
    const std::string file = pngFile("clone.png", 8, 8, kRed);
    Layout* model = Layout::create();
    model->setContentSize(Size(100, 60));
    model->setBackGroundImageScale9Enabled(true);
    // The image is loaded after scale-9 is turned on, and the insets, colour and opacity follow
    // it. The copy's renderer must carry all of them.
    model->setBackGroundImage(file);
    model->setBackGroundImageCapInsets(Rect(1, 1, 2, 2));
    model->setBackGroundImageColor(Color3B(1, 2, 3));
    model->setBackGroundImageOpacity(40);
    model->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    model->setBackGroundGradientColor(Color3B(4, 5, 6), Color3B(7, 8, 9));
    model->setBackGroundColorOpacity(77);
    model->setBackGroundColorVector(Vec2(1, 0));
    model->setLayoutType(Layout::Type::HORIZONTAL);
    model->setClippingType(Clip::SCISSOR);
    model->setClippingEnabled(true);
    model->setLoopFocus(true);
    model->setPassFocusToChild(false);
    model->addChild(Widget::create());

    auto* copy = dynamic_cast<Layout*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isBackGroundImageScale9Enabled());
    EXPECT_EQ(copy->getBackGroundImageFileName(), file);
    EXPECT_TRUE(copy->getBackGroundImageCapInsets().equals(Rect(1, 1, 2, 2)));
    EXPECT_TRUE(copy->getBackGroundImageColor() == Color3B(1, 2, 3));
    EXPECT_EQ(copy->getBackGroundImageOpacity(), 40);
    ASSERT_NE(copy->getBackGroundImageRenderer(), nullptr);
    EXPECT_TRUE(copy->getBackGroundImageRenderer()->getColor() == Color3B(1, 2, 3));
    EXPECT_EQ(copy->getBackGroundImageRenderer()->getOpacity(), 40);
    EXPECT_EQ(copy->getBackGroundColorType(), Layout::BackGroundColorType::GRADIENT);
    EXPECT_TRUE(copy->getBackGroundStartColor() == Color3B(4, 5, 6));
    EXPECT_TRUE(copy->getBackGroundEndColor() == Color3B(7, 8, 9));
    EXPECT_EQ(copy->getBackGroundColorOpacity(), 77);
    EXPECT_TRUE(copy->getBackGroundColorVector().equals(Vec2(1, 0)));
    EXPECT_EQ(copy->getLayoutType(), Layout::Type::HORIZONTAL);
    EXPECT_TRUE(copy->isClippingEnabled());
    EXPECT_EQ(copy->getClippingType(), Clip::SCISSOR);
    EXPECT_TRUE(copy->isLoopFocus());
    EXPECT_FALSE(copy->isPassFocusToChild());
    // The clone copies the model's one child too.
    EXPECT_EQ(copy->getChildrenCount(), 1);
}

// A loader may build a layout before any engine runs (a tool, a fuzzer): its colour
// backgrounds, which start at the window's size, are left out with a word instead of used.
TEST(LayoutWithoutEngine, ColourBackgroundsAreLeftOutAndSaidSo)
{
    for (const auto type : {Layout::BackGroundColorType::SOLID, Layout::BackGroundColorType::GRADIENT}) {
        // Each type gets a fresh capture, so the count of exactly 1 means the warning is said once
        // per type. The colour and opacity set after it add no further message.
        LogCapture log;
        Layout* layout = Layout::create();
        ASSERT_NE(layout, nullptr);
        layout->setContentSize(Size(100, 100));
        layout->setBackGroundColorType(type);
        layout->setBackGroundColor(Color3B(255, 0, 0));
        layout->setBackGroundColorOpacity(100);
        EXPECT_EQ(layout->getProtectedChildren().size(), 0);
        EXPECT_EQ(log.count("background needs the engine running"), 1u);
        // With no layer made, switching back to NONE still takes.
        layout->setBackGroundColorType(Layout::BackGroundColorType::NONE);
        EXPECT_EQ(layout->getBackGroundColorType(), Layout::BackGroundColorType::NONE);
    }
}
