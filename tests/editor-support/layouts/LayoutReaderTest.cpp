/*
 * Checks the layout readers through what GUIReader and WidgetPropertiesReader answer: version
 * texts, the reader names of classes, and widget trees built with the csb node helpers and read
 * back through layoutfiles::load. Most tests loop over allForms() with SCOPED_TRACE, so a failure
 * names its form, and find widgets by name with the depth-first child() search. Tests that change
 * shared singletons put them back before they end, because the next test sees the same instances:
 * custom class registrations, object factory types, search paths and the sprite frame cache. Tests
 * that build very large trees clear the current autorelease pool after each form, so one form's
 * widgets are gone before the next form loads.
 */
#include "2d/SpriteFrameCache.h"
#include "base/ObjectFactory.h"
#include "editor-support/layouts/LayoutFiles.h"
#include "base/AutoreleasePool.h"
#include "base/FileRefusal.h"
#include "editor-support/layouts/ActionManagerEx.h"
#include "editor-support/layouts/GUIReader.h"
#include "editor-support/layouts/WidgetPropertiesReader.h"
#include "platform/FileUtils.h"
#include "support/LogCapture.h"
#include "support/TestFiles.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/LayoutParameter.h"
#include "ui/LeafTestSupport.h"
#include "ui/ListView.h"
#include "ui/PageView.h"
#include "ui/ScrollView.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"

#include <rapidjson/document.h>

#include <filesystem>

using kaze::Color3B;
using kaze::Size;
using kaze::Vec2;
namespace ui = kaze::ui;
using namespace layoutfiles;
using Node = csb::Node;
using kaze::ui::Widget;
using kazestudio::GUIReader;
using kazestudio::WidgetPropertiesReader;

namespace {

using csb::flag;
using csb::number;
using csb::text;

// Width and height are appended after the caller's options. std::to_string on a float gives six
// decimals, so 10 becomes the number text "10.000000".
Node sized(const std::string& className, float width, float height, std::vector<Node> options = {},
           std::vector<Node> children = {})
{
    options.push_back(number("width", std::to_string(width)));
    options.push_back(number("height", std::to_string(height)));
    return widget(className, std::move(options), std::move(children));
}

// The first widget of that name below `parent`, depth first.
Widget* child(kaze::Node* parent, const std::string& name)
{
    // Pre-order search: each child is checked, then its whole subtree, before the next sibling.
    // Nodes that are not widgets are still descended into. Returns null when no widget matches.
    for (kaze::Node* node : parent->getChildren()) {
        auto* widget = dynamic_cast<Widget*>(node);
        if (widget && widget->getName() == name)
            return widget;
        if (Widget* found = child(node, name))
            return found;
    }
    return nullptr;
}

class LayoutReaderTest : public uitest::UiTest
{
};

} // namespace

TEST(LayoutVersionTest, VersionTextsGiveTheirNumbers)
{
    const struct
    {
        const char* text;
        int number;
    } cases[] = {
        {"0.2.5.0", 250}, {"0.2.4.0", 240}, {"1.2.0.0", 1200}, {"1.0.0.0", 1000},
        {"1.0.00", 0},    {"", 0},          {"1.2.3.4.5", 1234},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GUIReader::versionNumber(c.text), c.number) << c.text;
}

// Older class names map onto the newer readers, for example "TextButton" to ButtonReader and
// "LabelAtlas" to TextAtlasReader. "DragPanel" still maps to a reader name, but findReader finds
// no reader registered under that name. TextFieldReader is registered.
TEST(LayoutVersionTest, ClassNamesFindTheirReaders)
{
    const struct
    {
        const char* className;
        const char* reader;
    } cases[] = {
        {"Panel", "LayoutReader"},         {"LabelBMFont", "TextBMFontReader"}, {"TextButton", "ButtonReader"},
        {"Label", "TextReader"},           {"TextArea", "TextReader"},          {"LabelAtlas", "TextAtlasReader"},
        {"Widget", "WidgetReader"},        {"DragPanel", "DragPanelReader"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WidgetPropertiesReader::readerNameForClass(c.className), c.reader) << c.className;
    EXPECT_EQ(WidgetPropertiesReader::findReader("DragPanelReader"), nullptr);
    EXPECT_NE(WidgetPropertiesReader::findReader("TextFieldReader"), nullptr);
}

// readerNameForWidget walks up the widget's class to the nearest class that has a reader. A local
// ListView subclass therefore gets ListViewReader, and a null widget gets an empty name.
TEST_F(LayoutReaderTest, WidgetsGetTheReaderOfTheirNearestKnownClass)
{
    class CustomList : public ui::ListView
    {
    };
    auto* custom = new CustomList();
    custom->init();
    custom->autorelease();
    EXPECT_EQ(WidgetPropertiesReader::readerNameForWidget(custom), "ListViewReader");
    EXPECT_EQ(WidgetPropertiesReader::readerNameForWidget(ui::PageView::create()), "PageViewReader");
    EXPECT_EQ(WidgetPropertiesReader::readerNameForWidget(ui::Button::create()), "ButtonReader");
    EXPECT_EQ(WidgetPropertiesReader::readerNameForWidget(Widget::create()), "WidgetReader");
    EXPECT_EQ(WidgetPropertiesReader::readerNameForWidget(nullptr), "");
}

// Versions at or below 0.2.4.x, and "1.0.00" (whose number is 0), go to the older reader. That
// reader knows "Panel" but not "Layout", and it has no binary form. A file with no version member
// is read the same way as version 0.
TEST_F(LayoutReaderTest, TheVersionChoosesTheTreeReader)
{
    // Only the newer reader knows the class name "Layout"; both know "Panel".
    const struct
    {
        const char* version; // null: no "version" member
        const char* className;
        bool jsonWidget;
        bool binaryWidget;
    } cases[] = {
        {"0.2.5.0", "Layout", true, true},   {"1.0.0.0", "Layout", true, true},
        {"0.2.4.0", "Layout", false, false}, {"1.0.00", "Layout", false, false},
        {"1.0.00", "Panel", true, false},    {nullptr, "Panel", true, false},
        {nullptr, "Layout", false, false},
    };
    for (const auto& c : cases) {
        // An empty version is only a placeholder here: layout() always puts the version member
        // first, so erasing the first child removes it.
        Node root = layout(sized(c.className, 10, 10), {}, c.version ? c.version : "");
        if (!c.version)
            root.children.erase(root.children.begin());
        for (const Form form : allForms()) {
            const bool expected = form == Form::JSON ? c.jsonWidget : c.binaryWidget;
            Widget* read = load(root, form);
            EXPECT_EQ(read != nullptr, expected) << (c.version ? c.version : "none") << " " << c.className << " "
                                                 << name(form);
            if (read) {
                // Both "Layout" and "Panel" come back as a ui::Layout.
                EXPECT_NE(dynamic_cast<ui::Layout*>(read), nullptr);
            }
        }
    }
}

// The file path is the folder part of the name, with its trailing slash kept; a bare file name
// gives an empty path.
TEST_F(LayoutReaderTest, TheFilePathIsTheFoldersOfTheName)
{
    const Node root = layout(sized("Layout", 10, 10));
    load(root, Form::JSON, "ui/main.json");
    EXPECT_EQ(GUIReader::getInstance()->getFilePath(), "ui/");
    load(root, Form::JSON, "main.json");
    EXPECT_EQ(GUIReader::getInstance()->getFilePath(), "");
}

TEST_F(LayoutReaderTest, CommonPropertiesReadTheSameInEveryForm)
{
    // Three children: a named ImageView that sets every common key; an unnamed ImageView with only
    // x and a type 0 layout parameter; and a Layout with a type 2 (relative) parameter that names
    // "image".
    const Node tree = sized(
        "Layout", 200, 100, {}, 
        {widget("ImageView",
                {text("name", "image"), number("tag", "7"), number("actiontag", "9"), flag("touchAble", true),
                 number("x", "12"), number("y", "34"), number("scaleX", "2"), number("scaleY", "0.5"),
                 number("rotation", "30"), flag("visible", false), number("ZOrder", "3"), number("opacity", "128"),
                 number("colorR", "10"), number("colorG", "20"), number("colorB", "30"), number("anchorPointY", "0"),
                 flag("flipX", true), flag("ignoreSize", false), number("width", "40"), number("height", "50"),
                 csb::object("layoutParameter", "layoutParameter",
                             {number("type", "1"), number("gravity", "2"), number("marginLeft", "4"),
                              number("marginTop", "5"), number("marginRight", "6"), number("marginDown", "7")})}),
         widget("ImageView", {number("x", "1"), csb::object("layoutParameter", "layoutParameter", {number("type", "0")})}),
         widget("Layout",
                {text("name", "relative"), csb::object("layoutParameter", "layoutParameter",
                                                       {number("type", "2"), text("relativeName", "me"),
                                                        text("relativeToName", "image"), number("align", "3")})})});
    for (const Form form : allForms()) {
        SCOPED_TRACE(name(form));
        Widget* root = load(layout(tree), form);
        ASSERT_NE(root, nullptr);
        Widget* image = child(root, "image");
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getTag(), 7);
        EXPECT_EQ(image->getActionTag(), 9);
        EXPECT_TRUE(image->isTouchEnabled());
        EXPECT_EQ(image->getPosition(), Vec2(12, 34));
        EXPECT_FLOAT_EQ(image->getScaleX(), 2.0f);
        EXPECT_FLOAT_EQ(image->getScaleY(), 0.5f);
        EXPECT_FLOAT_EQ(image->getRotation(), 30.0f);
        EXPECT_FALSE(image->isVisible());
        EXPECT_EQ(image->getLocalZOrder(), 3);
        EXPECT_EQ(image->getOpacity(), 128);
        EXPECT_EQ(image->getColor(), Color3B(10, 20, 30));
        // Only one anchor component given: the other is kept.
        EXPECT_EQ(image->getAnchorPoint(), Vec2(0.5f, 0.0f));
        EXPECT_TRUE(image->isFlippedX());
        EXPECT_FALSE(image->isFlippedY());
        EXPECT_TRUE(sameSize(image->getContentSize(), Size(40, 50)));
        // Layout parameter type 1 gives a linear parameter. Gravity 2 reads as TOP, and marginDown
        // becomes the margin's bottom.
        auto* linear = dynamic_cast<ui::LinearLayoutParameter*>(image->getLayoutParameter());
        ASSERT_NE(linear, nullptr);
        EXPECT_EQ(linear->getGravity(), ui::LinearLayoutParameter::Gravity::TOP);
        const ui::Margin& margin = linear->getMargin();
        EXPECT_EQ(std::vector<float>({margin.left, margin.top, margin.right, margin.bottom}),
                  std::vector<float>({4, 5, 6, 7}));

        // Defaults: no name is "default", colour white, opacity and anchor as the widget had.
        Widget* plain = nullptr;
        // The second ImageView has no name, so it is found by its position: x is 1 and y keeps its
        // default of 0.
        for (kaze::Node* node : root->getChildren()) {
            if (node->getPosition() == Vec2(1, 0))
                plain = static_cast<Widget*>(node);
        }
        ASSERT_NE(plain, nullptr);
        // Only JSON gives a nameless widget the name "default".
        if (form == Form::JSON) {
            EXPECT_EQ(plain->getName(), "default") << "a binary node without a name keeps the widget's";
        }
        EXPECT_EQ(plain->getColor(), Color3B::WHITE);
        EXPECT_EQ(plain->getOpacity(), 255);
        EXPECT_EQ(plain->getAnchorPoint(), Vec2(0.5f, 0.5f));
        EXPECT_TRUE(plain->isVisible());
        // Type 0 sets no parameter.
        const auto* none = dynamic_cast<ui::LinearLayoutParameter*>(plain->getLayoutParameter());
        // The parameter may be missing or may have no gravity; either passes.
        EXPECT_TRUE(!none || none->getGravity() == ui::LinearLayoutParameter::Gravity::NONE);

        auto* relative = dynamic_cast<ui::RelativeLayoutParameter*>(child(root, "relative")->getLayoutParameter());
        ASSERT_NE(relative, nullptr);
        EXPECT_EQ(relative->getRelativeName(), "me");
        EXPECT_EQ(relative->getRelativeToWidgetName(), "image");
    }
}

// Only the texts "1" and "01" make the flag true. The empty name checks that an empty binary name
// also reads as "default".
TEST_F(LayoutReaderTest, BinaryFlagsAreTrueOnlyForTheTextOne)
{
    // A binary value's text is what counts; JSON's literal true is true.
    const struct
    {
        const char* text;
        bool visible;
    } cases[] = {{"1", true}, {"01", true}, {"true", false}, {"0", false}, {"2", false}};
    for (const auto& c : cases) {
        Node visible = flag("visible", true);
        visible.text = c.text;
        Widget* root = load(layout(sized("Layout", 10, 10, {visible, text("name", "")})), Form::BINARY);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->isVisible(), c.visible) << c.text;
        EXPECT_EQ(root->getName(), "default") << "an empty name";
    }
}

// The first container sets adaptScreen, so it takes the 320 x 480 window size. The second gives
// explicit sizes and no flag, so it must keep 30 x 40 and zero percents.
TEST_F(LayoutReaderTest, EveryWidgetStartsFromItsOwnSizeAndScreenFlag)
{
    // The second container leaves the size flag and the percents out: it must not take the first
    // one's window size or percents, in the binary form as in JSON.
    const Node tree = sized("Layout", 300, 300, {},
                            {widget("Layout", {text("name", "first"), flag("adaptScreen", true),
                                               number("sizePercentX", "0.5"), number("positionPercentY", "0.25")}),
                             sized("Layout", 30, 40, {text("name", "second")}),
                             widget("ImageView", {text("name", "leaf"), flag("ignoreSize", false),
                                                  flag("adaptScreen", true), number("width", "50"),
                                                  number("height", "60")})});
    for (const Form form : allForms()) {
        SCOPED_TRACE(name(form));
        Widget* root = load(layout(tree), form);
        ASSERT_NE(root, nullptr);
        EXPECT_TRUE(sameSize(child(root, "first")->getContentSize(), Size(320, 480)));
        Widget* second = child(root, "second");
        EXPECT_TRUE(sameSize(second->getContentSize(), Size(30, 40)));
        EXPECT_EQ(second->getSizePercent(), Vec2::ZERO);
        EXPECT_EQ(second->getPositionPercent(), Vec2::ZERO);
        // Only the binary forms are checked for the leaf: its reader ignores adaptScreen there, so
        // the ImageView keeps 50 x 60.
        if (form != Form::JSON) {
            EXPECT_TRUE(sameSize(child(root, "leaf")->getContentSize(), Size(50, 60))) << "leaf readers skip the screen flag";
        }
    }
}

// The expected positions show the parent's kind at work. Under a 100 x 40 button, a child at (10,
// 20) lands at (60, 40), which adds half the button's size. A percent position (0.1, 0.2) becomes
// (0.6, 0.7). Under a plain Layout, (10, 20) stays as it is. PageView children become pages and
// ListView children become items.
TEST_F(LayoutReaderTest, ChildrenArePlacedByTheirParentsKind)
{
    const Node tree = sized(
        "Layout", 300, 300, {},
        {widget("Button", {text("name", "button"), flag("ignoreSize", false), number("width", "100"),
                           number("height", "40")},
                {widget("ImageView", {text("name", "underButton"), number("x", "10"), number("y", "20")}),
                 widget("ImageView", {text("name", "percent"), number("positionType", "1"),
                                      number("positionPercentX", "0.1"), number("positionPercentY", "0.2")})}),
         widget("Layout", {text("name", "plain")},
                {widget("ImageView", {text("name", "underLayout"), number("x", "10"), number("y", "20")})}),
         sized("PageView", 100, 100, {text("name", "pages")}, {sized("Layout", 100, 100), sized("Layout", 100, 100)}),
         sized("ListView", 100, 100, {text("name", "list")},
               {sized("Button", 10, 10), sized("Text", 10, 10), sized("Layout", 10, 10)})});
    for (const Form form : allForms()) {
        SCOPED_TRACE(name(form));
        Widget* root = load(layout(tree), form);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(child(root, "underButton")->getPosition(), Vec2(60, 40));
        EXPECT_EQ(child(root, "percent")->getPositionPercent(), Vec2(0.6f, 0.7f));
        EXPECT_EQ(child(root, "underLayout")->getPosition(), Vec2(10, 20));
        auto* pages = dynamic_cast<ui::PageView*>(child(root, "pages"));
        ASSERT_NE(pages, nullptr);
        EXPECT_EQ(pages->getPages().size(), 2);
        auto* list = dynamic_cast<ui::ListView*>(child(root, "list"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->getItems().size(), 3);
    }
}

// Nothing makes class "Widget", so it is left out with its child "inner", just like the child of
// "NoSuchWidget". The sibling with a known class is kept.
TEST_F(LayoutReaderTest, UnknownClassesAndTheirChildrenAreLeftOut)
{
    const Node tree = sized("Layout", 100, 100, {},
                            {widget("Widget", {text("name", "plain")}, {sized("Layout", 5, 5, {text("name", "inner")})}),
                             widget("NoSuchWidget", {}, {sized("Layout", 5, 5, {text("name", "orphan")})}),
                             sized("Layout", 5, 5, {text("name", "kept")})});
    for (const Form form : allForms()) {
        SCOPED_TRACE(name(form));
        Widget* root = load(layout(tree), form);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(child(root, "orphan"), nullptr);
        EXPECT_EQ(child(root, "inner"), nullptr) << "no widget class answers \"Widget\"";
        EXPECT_NE(child(root, "kept"), nullptr);
    }
}

// A game's own widget class: a button that the layout's "customProperty" text configures.
class ScoreButton : public ui::Button
{
public:
    // Factory function registered with the ObjectFactory under "ScoreButton". It creates the
    // button, calls init, then autoreleases it, and returns it as a Ref*.
    static kaze::Ref* make()
    {
        auto* button = new ScoreButton();
        button->init();
        button->autorelease();
        return button;
    }
};

// Records what the hook is handed.
class ScoreParser : public kaze::Ref
{
public:
    // Records the class name and the widget for each call. It also records "points" when the
    // document is an object holding an int "points", and -1 otherwise, which covers the null
    // document that unparsable text gives.
    void apply(const std::string& className, Widget* widget, const rapidjson::Value& document)
    {
        calls.push_back({className, widget, document.IsObject() && document.HasMember("points") && document["points"].IsInt()
                                                ? document["points"].GetInt()
                                                : -1});
    }
    struct Call
    {
        std::string className;
        Widget* widget;
        int points;
    };
    std::vector<Call> calls;
};

TEST_F(LayoutReaderTest, CustomClassesGetTheirNearestReaderThenTheirHook)
{
    kaze::ObjectFactory::getInstance()->registerType({"ScoreButton", &ScoreButton::make});
    ScoreParser parser;
    // The member function pointer is cast to the callback type that registerCustomClass takes; the
    // parser object is passed with it as the target.
    const auto hook = static_cast<GUIReader::CustomPropertiesCallback>(&ScoreParser::apply);
    const Node tree = sized("Layout", 100, 100, {},
                            {widget("ScoreButton", {text("name", "score"), text("customProperty", "{\"points\": 7}")}),
                             widget("ScoreButton", {text("name", "broken"), text("customProperty", "{points")}),
                             widget("Button", {text("name", "plain"), text("customProperty", "{\"points\": 1}")})});
    for (const Form form : allForms()) {
        SCOPED_TRACE(name(form));
        parser.calls.clear();
        // Without a registration the widgets are read as their nearest class, and no hook runs.
        Widget* unhooked = load(layout(tree), form);
        ASSERT_NE(unhooked, nullptr);
        ASSERT_NE(dynamic_cast<ScoreButton*>(child(unhooked, "score")), nullptr);

        GUIReader::getInstance()->registerCustomClass("ScoreButton", &parser, hook);
        Widget* root = load(layout(tree), form);
        // The registration is removed right after the load, so the next form's first load again
        // runs without a hook.
        GUIReader::getInstance()->registerCustomClass("ScoreButton", nullptr, nullptr);
        ASSERT_NE(root, nullptr);
        // The button's reader named them; the hook saw each custom widget once, with its
        // document, or a null one where the text does not parse; a known class has no hook.
        ASSERT_EQ(parser.calls.size(), 2u);
        EXPECT_EQ(parser.calls[0].className, "ScoreButton");
        EXPECT_EQ(parser.calls[0].widget, child(root, "score"));
        EXPECT_EQ(parser.calls[0].points, 7);
        EXPECT_EQ(parser.calls[1].widget, child(root, "broken"));
        EXPECT_EQ(parser.calls[1].points, -1);
    }
    kaze::ObjectFactory::getInstance()->unregisterType("ScoreButton");
}

// A root widget with no width or height takes the file's design size, and getFileDesignSize
// answers that size by the file's name.
TEST_F(LayoutReaderTest, ARootOfNoSizeTakesTheDesignSize)
{
    const std::vector<Node> design = {number("designWidth", "200"), number("designHeight", "150")};
    for (const Form form : allForms()) {
        SCOPED_TRACE(name(form));
        // Design size given before the tree.
        Node root = layout(widget("Layout", {}));
        // Inserting at position 1 puts the design members after the version and before widgetTree.
        root.children.insert(root.children.begin() + 1, design.begin(), design.end());
        Widget* read = load(root, form, "design.json");
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(sameSize(read->getContentSize(), Size(200, 150)));
        EXPECT_TRUE(sameSize(GUIReader::getInstance()->getFileDesignSize("design.json"), Size(200, 150)));

        // A root with a size keeps it.
        root = layout(sized("Layout", 30, 20));
        root.children.insert(root.children.begin() + 1, design.begin(), design.end());
        EXPECT_TRUE(sameSize(load(root, form, "design.json")->getContentSize(), Size(30, 20)));

        // Design width 0: the window's size is recorded.
        root = layout(sized("Layout", 30, 20), {number("designWidth", "0"), number("designHeight", "150")});
        load(root, form, "window.json");
        EXPECT_TRUE(sameSize(GUIReader::getInstance()->getFileDesignSize("window.json"), Size(320, 480)));
    }
    // After the tree, a binary file's design size comes too late for it.
    Widget* late = load(layout(widget("Layout", {}), design), Form::BINARY, "late.csb");
    ASSERT_NE(late, nullptr);
    EXPECT_TRUE(sameSize(late->getContentSize(), Size::ZERO));
    EXPECT_TRUE(sameSize(GUIReader::getInstance()->getFileDesignSize("late.csb"), Size(320, 480)));
}

TEST_F(LayoutReaderTest, FileNamesStayInsideTheLayoutsFolder)
{
    const std::string png = leaftest::solidPng("inside.png", 8, 6, leaftest::kRed);
    const std::filesystem::path folder = std::filesystem::path(png).parent_path();
    std::filesystem::create_directories(folder / "sub");
    // A real outside.png is placed in the parent folder, so a name that leads there would find a
    // file; it must be refused, not simply missing.
    std::filesystem::copy_file(png, folder.parent_path() / "outside.png", std::filesystem::copy_options::overwrite_existing);
    for (const kaze::test::NameInFolder& c :
         kaze::test::namesAroundAFolder("inside.png", "outside.png", (folder.parent_path() / "outside.png").string())) {
        for (const Form form : allForms()) {
            SCOPED_TRACE(c.name + " " + name(form));
            LogCapture log;
            Widget* root = load(layout(sized("Layout", 50, 50, {},
                                             {widget("ImageView", {text("name", "image"),
                                                                   resource("fileNameData", c.name)})})),
                                form, (folder / "main.json").string());
            ASSERT_NE(root, nullptr);
            // A refused name leaves the image empty and writes a log line with "refused"; a name
            // inside the folder shows the 8 x 6 image.
            EXPECT_TRUE(sameSize(child(root, "image")->getVirtualRendererSize(), c.inside ? Size(8, 6) : Size::ZERO));
            EXPECT_EQ(log.contains("refused"), !c.inside);
        }
    }
}

namespace {

// The search paths set to one folder while it lives, then given back.
class SearchPathsSetTo
{
public:
    // The old paths are saved in the initializer, before setSearchPaths replaces them. The
    // destructor puts them back, and copying is deleted so the restore happens only once.
    explicit SearchPathsSetTo(const std::string& root)
        : _saved(kaze::FileUtils::getInstance()->getSearchPaths())
    {
        kaze::FileUtils::getInstance()->setSearchPaths({root});
    }
    ~SearchPathsSetTo() { kaze::FileUtils::getInstance()->setSearchPaths(_saved); }
    SearchPathsSetTo(const SearchPathsSetTo&) = delete;
    SearchPathsSetTo& operator=(const SearchPathsSetTo&) = delete;

private:
    std::vector<std::string> _saved;
};

} // namespace

TEST_F(LayoutReaderTest, SpriteSheetsComeFromTheLayoutsFolderInJsonAndByTheirStoredNamesInBinary)
{
    // A resource root holding ui/sheet.plist with its image, and a copy of both beside the root.
    const std::filesystem::path base = std::filesystem::path(std::getenv("XDG_CACHE_HOME")) / "layout-sheets";
    const std::string root = (base / "res").string() + "/";
    std::filesystem::create_directories(root + "ui/sub");
    const std::string png = leaftest::solidPng("sheet.png", 4, 4, leaftest::kRed);
    const kaze::ValueMap sheet = {
        {"frames", kaze::Value(kaze::ValueMap{{"sheet-frame", kaze::Value(kaze::ValueMap{
                                                                  {"frame", kaze::Value("{{0,0},{4,4}}")},
                                                                  {"offset", kaze::Value("{0,0}")},
                                                                  {"sourceSize", kaze::Value("{4,4}")}})}})},
        {"metadata", kaze::Value(kaze::ValueMap{{"format", kaze::Value(2)}, {"textureFileName", kaze::Value("sheet.png")}})}};
    // The sheet and its image are written both in root/ui and beside the resource root. A name
    // that climbs out of the folder therefore points at a real file.
    for (const std::filesystem::path& folder : {std::filesystem::path(root) / "ui", base}) {
        std::filesystem::copy_file(png, folder / "sheet.png", std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(kaze::FileUtils::getInstance()->writeToFile(sheet, (folder / "sheet.plist").string()));
    }
    std::filesystem::copy_file(base / "sheet.plist", base / "outside.plist", std::filesystem::copy_options::overwrite_existing);
    const SearchPathsSetTo searchPaths(root);

    // JSON names are resolved from res/ui/. Binary names are resolved from the resource root res/.
    // For example, "../../outside.plist" from res/ui/ reaches base/outside.plist, and
    // "ui/../../outside.plist" from res/ reaches the same file; both must be refused. Absolute
    // names are refused in both forms.
    const struct
    {
        Form form;
        std::string name;
        bool loaded;
    } cases[] = {
        // A JSON layout names its sheets from its own folder, ui/.
        {Form::JSON, "sheet.plist", true},
        {Form::JSON, "sub/../sheet.plist", true},
        {Form::JSON, "../../outside.plist", false},
        {Form::JSON, root + "ui/sheet.plist", false},
        // A binary one names them from the resource root, as they are stored.
        {Form::BINARY, "ui/sheet.plist", true},
        {Form::BINARY_COMPRESSED, "ui/sheet.plist", true},
        {Form::BINARY, "ui/sub/../sheet.plist", true},
        {Form::BINARY, "sheet.plist", false},
        {Form::BINARY, "../outside.plist", false},
        {Form::BINARY, "ui/../../outside.plist", false},
        {Form::BINARY, root + "ui/sheet.plist", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " " + name(c.form));
        // The cache is rebuilt for each case, so a frame that an earlier case loaded cannot make
        // this one look loaded.
        kaze::SpriteFrameCache::destroyInstance();
        LogCapture log;
        const std::string layoutName = c.form == Form::JSON ? "ui/main.json" : "ui/main.csb";
        ASSERT_NE(load(layout(sized("Layout", 10, 10), {csb::array("textures", {text("", c.name)})}), c.form, layoutName),
                  nullptr);
        EXPECT_EQ(kaze::SpriteFrameCache::getInstance()->getSpriteFrameByName("sheet-frame") != nullptr, c.loaded);
        // For every case that does not load, the test expects one refusal line naming the layout
        // and the sheet name, and the kept refusal starting with the same words.
        if (!c.loaded) {
            // Left out of the layout, which says it in its one way, in either form.
            const std::string said = "GUIReader: " + layoutName + ": the file name '" + c.name + "' is refused: ";
            EXPECT_EQ(log.count(said), 1u) << log.text();
            EXPECT_EQ(log.count("the file name '"), 1u) << log.text();
            EXPECT_EQ(kaze::lastFileRefusal().message().rfind(said, 0), 0u) << kaze::lastFileRefusal().message();
        }
    }
    kaze::SpriteFrameCache::destroyInstance();
}

// 100 wrappings around "deepest" make 101 levels. The whole 64-level tree in the next test is
// read, so this one is past the depth the readers go to. The deepest widget is cut and the log
// says "deeper than".
TEST_F(LayoutReaderTest, TreesDeeperThanTheReadersGoAreCut)
{
    Node tree = sized("Layout", 10, 10, {text("name", "deepest")});
    for (int i = 0; i < 100; ++i)
        tree = sized("Layout", 10, 10, {}, {tree});
    for (const Form form : allForms()) {
        LogCapture log;
        Widget* root = load(layout(tree), form);
        ASSERT_NE(root, nullptr) << name(form);
        EXPECT_EQ(child(root, "deepest"), nullptr);
        EXPECT_TRUE(log.contains("deeper than")) << name(form);
    }
}

// A tree as deep as the readers go is laid out and drawn in its first frame, whatever the class
// nested: laying out a widget once re-laid the levels below it twice, and a tree of 26 levels
// took seconds.
TEST_F(LayoutReaderTest, TreesAsDeepAsTheReadersGoAreShown)
{
    for (const char* className : {"Layout", "ImageView", "Button", "ScrollView"}) {
        Node tree = sized(className, 10, 10, {text("name", "deepest")});
        // Starting at level 1 with the deepest widget makes 64 levels in all, which must load
        // without a depth message.
        for (int level = 1; level < 64; ++level)
            tree = sized(className, 10, 10, {}, {tree});
        for (const Form form : allForms()) {
            SCOPED_TRACE(std::string(className) + " " + name(form));
            LogCapture log;
            Widget* root = load(layout(tree), form);
            ASSERT_NE(root, nullptr);
            EXPECT_FALSE(log.contains("deeper than"));
            // The scene is emptied first so only this tree is drawn. isRunning on the deepest
            // widget shows it entered the scene during frames().
            scene->removeAllChildren();
            scene->addChild(root);
            frames();
            Widget* deepest = child(root, "deepest");
            ASSERT_NE(deepest, nullptr);
            EXPECT_TRUE(deepest->isRunning());
            scene->removeAllChildren();
        }
    }
}

// The widgets below `node`, itself included.
int widgetsIn(kaze::Node* node)
{
    // Counts only nodes that are Widgets, the starting node included, down the whole subtree.
    int count = dynamic_cast<Widget*>(node) ? 1 : 0;
    for (kaze::Node* child : node->getChildren())
        count += widgetsIn(child);
    return count;
}

// A file makes at most 16,384 widgets: the nodes after them are left out, and the file says
// so once, by name. (A binary file's lists hold 255 elements at most.)
TEST_F(LayoutReaderTest, AFileMakesNoMoreWidgetsThanItsCap)
{
    // 128 children per list stays under the binary limit of 255. The tree has 1 root, 128 groups
    // and 128 x 128 = 16384 images, 16513 in all. With the cap at 16384, the last 129 widgets are
    // left out.
    const Node group = sized("Layout", 50, 50, {}, std::vector<Node>(128, sized("ImageView", 4, 4)));
    const Node tree = sized("Layout", 100, 100, {}, std::vector<Node>(128, group));
    for (const Form form : allForms()) {
        SCOPED_TRACE(name(form));
        LogCapture log;
        Widget* root = load(layout(tree), form, "ui/many.json");
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(widgetsIn(root), 16384) << "of 16,513";
        EXPECT_EQ(log.count("ui/many.json: more than 16384 widgets"), 1u);
        kaze::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
}

// A text a file gives a widget is cut past 65,536 bytes, at a character's start; the texts of a
// file together stop at 1 MiB.
TEST_F(LayoutReaderTest, AFileGivesItsWidgetsTextsWithinTheirCaps)
{
    // Three-byte characters are appended until the text is at least 65538 bytes: 21846 characters,
    // exactly 65538 bytes. The 65536-byte cut falls inside the last character, which starts at
    // byte 65535, so the label keeps 65535 bytes.
    std::string long3;
    while (long3.size() < 65536 + 2)
        long3 += "\xE3\x81\x82"; // a three-byte character
    const auto atlas = [](const std::string& string) {
        return sized("TextAtlas", 4, 4,
                     {resource("charMapFileData", "missing.png"), text("stringValue", string), number("itemWidth", "4"),
                      number("itemHeight", "8"), text("startCharMap", "0")});
    };
    // The 17 atlas strings of 65536 bytes each use up the 1 MiB total. The label's 65535 bytes
    // plus 15 whole strings make 1048575 bytes, leaving 1 byte for the 16th string and none for
    // the 17th.
    std::vector<Node> atlases(17, atlas(std::string(65536, 'a')));
    const Node tree = sized("Layout", 100, 100, {},
                            {sized("Text", 4, 4, {text("name", "long"), text("text", long3)}), sized("Layout", 4, 4, {}, atlases)});
    for (const Form form : allForms()) {
        SCOPED_TRACE(name(form));
        LogCapture log;
        Widget* root = load(layout(tree), form, "ui/texts.json");
        ASSERT_NE(root, nullptr);
        const auto* label = dynamic_cast<ui::Text*>(child(root, "long"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString().size(), 65535u);
        EXPECT_EQ(label->getString(), long3.substr(0, 65535));
        // The label's text and 15 whole strings, then the rest of the 1 MiB, then nothing.
        const kaze::Vector<kaze::Node*>& read = root->getChildren().at(1)->getChildren();
        ASSERT_EQ(read.size(), 17);
        for (int i = 0; i < 17; ++i) {
            const size_t expected = i < 15 ? 65536 : i == 15 ? 65536 - 65535 : 0;
            EXPECT_EQ(dynamic_cast<ui::TextAtlas*>(read.at(i))->getStringValue().size(), expected) << i;
        }
        EXPECT_EQ(log.count("ui/texts.json: texts longer than 65536 bytes"), 1u);
        kaze::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
}

// A file's animation makes at most 65,536 timelines, tracks and key frames together. (A binary
// file's lists hold 255 elements at most.)
TEST_F(LayoutReaderTest, AFilesTimelineMakesNoMoreThanItsCap)
{
    // Every list holds 255 elements, the binary limit: 255 frames per track and 255 tracks per
    // timeline.
    std::vector<Node> frames;
    for (int i = 0; i < 255; ++i)
        frames.push_back(csb::object("", "ActionFrame",
                                     {number("frameid", std::to_string(i)), number("positionx", "1"), number("positiony", "2")}));
    const Node track =
        csb::object("", "ActionNode", {number("ActionTag", "1"), csb::array("actionframelist", frames)});
    const Node timeline = csb::object("", "ActionObject", {text("name", "move"), number("unittime", "0.1"),
                                                           csb::array("actionnodelist", std::vector<Node>(255, track))});
    const Node animation = csb::object("animation", "Animation", {csb::array("actionlist", {timeline, timeline})});
    const Node tree = sized("Layout", 100, 100, {number("actiontag", "1")});
    for (const Form form : allForms()) {
        SCOPED_TRACE(name(form));
        // Each form gets its own file name, because action objects are looked up by file and must
        // not mix with another form's.
        const std::string file = std::string("ui/timeline-") + name(form) + ".json";
        LogCapture log;
        ASSERT_NE(load(layout(tree, {animation}), form, file), nullptr);
        const kaze::Vector<kazestudio::ActionObject*>* objects = kazestudio::ActionManagerEx::getInstance()->getActionObjects(file);
        ASSERT_NE(objects, nullptr);
        ASSERT_EQ(objects->size(), 2);
        size_t tracks = 0;
        size_t keyFrames = 0;
        for (kazestudio::ActionObject* object : *objects) {
            tracks += object->getActionNodes().size();
            for (kazestudio::ActionNode* node : object->getActionNodes())
                keyFrames += node->getFrames(kazestudio::ActionFrame::MOVE).size();
        }
        // The first timeline whole; of the second, one track and the first 253 of its frames.
        EXPECT_EQ(tracks, 256u);
        // The count runs through the caps: the first timeline is 1 + 255 + 65025 = 65281 items.
        // The second adds its object and one track, reaching 65283, and then 253 frames reach
        // 65536.
        EXPECT_EQ(keyFrames, 255u * 255u + 253u);
        EXPECT_EQ(objects->size() + tracks + keyFrames, 65536u);
        EXPECT_EQ(log.count(file + ": more than 65536 timelines, tracks and key frames"), 1u);
        kaze::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
}

TEST_F(LayoutReaderTest, ContainerBackgroundsDefaultByClass)
{
    // JSON gives each container class its own default solid colour; PageView alone has an end
    // colour that differs from its main one.
    const struct
    {
        const char* className;
        Color3B color;
        Color3B end;
    } cases[] = {
        {"Layout", Color3B(150, 200, 255), Color3B(150, 200, 255)},
        {"ScrollView", Color3B(255, 150, 100), Color3B(255, 150, 100)},
        {"ListView", Color3B(150, 150, 255), Color3B(150, 150, 255)},
        {"PageView", Color3B(150, 150, 100), Color3B(255, 150, 100)},
    };
    for (const auto& c : cases) {
        for (const Form form : allForms()) {
            auto* read = dynamic_cast<ui::Layout*>(load(layout(sized(c.className, 10, 10)), form));
            ASSERT_NE(read, nullptr) << c.className;
            // A binary node starts from black.
            const bool json = form == Form::JSON;
            EXPECT_EQ(read->getBackGroundColor(), json ? c.color : Color3B::BLACK) << c.className << " " << name(form);
            EXPECT_EQ(read->getBackGroundStartColor(), json ? Color3B::WHITE : Color3B::BLACK) << c.className;
            EXPECT_EQ(read->getBackGroundEndColor(), json ? c.end : Color3B::BLACK) << c.className;
            EXPECT_EQ(read->getBackGroundColorType(),
                      json ? ui::Layout::BackGroundColorType::SOLID : ui::Layout::BackGroundColorType::NONE);
        }
    }
}

TEST_F(LayoutReaderTest, ScrollAndListViewKeysReadInEveryForm)
{
    using Direction = ui::ScrollView::Direction;
    using Gravity = ui::ListView::Gravity;
    // A binary file keeps what a node leaves out as the view has it; JSON takes its defaults.
    ui::ListView* fresh = ui::ListView::create();
    const struct
    {
        const char* className;
        std::vector<Node> options;
        bool json; // the case for JSON, else for both binary forms
        Size inner;
        Direction direction;
        bool bounce;
        Gravity gravity = Gravity::LEFT; // list views only
        float margin = 0.0f;
    } cases[] = {
        // "direction" is a number cut to an int in either form.
        {"ScrollView",
         {number("innerWidth", "300"), number("innerHeight", "500"), number("direction", "2.9"), flag("bounceEnable", true)},
         true, Size(300, 500), Direction::HORIZONTAL, true},
        {"ScrollView",
         {number("innerWidth", "300"), number("innerHeight", "500"), number("direction", "2.9"), flag("bounceEnable", true)},
         false, Size(300, 500), Direction::HORIZONTAL, true},
        // Left out: 200 x 200, vertical, no bounce in JSON; the view's own size (an inner size of 0
        // x 0 grows to it), its direction and bounce in binary.
        {"ScrollView", {}, true, Size(200, 200), Direction::VERTICAL, false},
        {"ScrollView", {flag("bounceEnable", false), number("innerWidth", "300")}, false, Size(300, 100),
         fresh->getDirection(), false},
        {"ListView",
         {number("innerWidth", "300"), number("innerHeight", "500"), number("direction", "1"), flag("bounceEnable", true),
          number("gravity", "1"), number("itemMargin", "7.5")},
         true, Size(300, 500), Direction::VERTICAL, true, Gravity::RIGHT, 7.5f},
        {"ListView",
         {number("innerWidth", "300"), number("innerHeight", "500"), number("direction", "1"), flag("bounceEnable", true),
          number("gravity", "1"), number("itemMargin", "7.5")},
         false, Size(300, 500), Direction::VERTICAL, true, Gravity::RIGHT, 7.5f},
        // Left out: a horizontal list, its items along the top, no margin in JSON.
        {"ListView", {}, true, Size(200, 200), Direction::HORIZONTAL, false, Gravity::TOP, 0.0f},
        {"ListView", {}, false, Size(100, 100), fresh->getDirection(), fresh->isBounceEnabled(), fresh->getGravity(),
         fresh->getItemsMargin()},
    };
    for (const auto& c : cases) {
        for (const Form form : allForms()) {
            // Each case holds either for JSON or for both binary forms, so the other forms are
            // skipped.
            if ((form == Form::JSON) != c.json)
                continue;
            SCOPED_TRACE(std::string(c.className) + " " + name(form) + (c.options.empty() ? " without keys" : ""));
            auto* scroll = dynamic_cast<ui::ScrollView*>(load(layout(sized(c.className, 100, 100, c.options)), form));
            ASSERT_NE(scroll, nullptr);
            EXPECT_TRUE(sameSize(scroll->getInnerContainerSize(), c.inner));
            EXPECT_EQ(scroll->getDirection(), c.direction);
            EXPECT_EQ(scroll->isBounceEnabled(), c.bounce);
            if (auto* list = dynamic_cast<ui::ListView*>(scroll)) {
                EXPECT_EQ(list->getGravity(), c.gravity);
                EXPECT_FLOAT_EQ(list->getItemsMargin(), c.margin);
            }
        }
    }
}

TEST_F(LayoutReaderTest, ANewerTreeIsDrawn)
{
    // A blue background with a red image in its middle, shifted by a button's anchor.
    const std::string png = leaftest::solidPng("red.png", 20, 20, leaftest::kRed);
    const std::string folder = std::filesystem::path(png).parent_path().string() + "/";
    // The root is anchored at (0, 0) and fills 0 to 100 with blue. The button at (50, 50) has a
    // missing normal image, and its 20 x 20 red child is expected to cover 40 to 60 on both axes.
    const Node tree = sized(
        "Layout", 100, 100,
        {number("colorType", "1"), number("bgColorR", "0"), number("bgColorG", "0"), number("bgColorB", "255"),
         number("bgColorOpacity", "255"), number("anchorPointX", "0"), number("anchorPointY", "0")},
        {widget("Button", {number("x", "50"), number("y", "50"), flag("ignoreSize", false), number("width", "40"),
                           number("height", "40"), resource("normalData", "missing.png")},
                {widget("ImageView", {resource("fileNameData", "red.png")})})});
    for (const Form form : allForms()) {
        SCOPED_TRACE(name(form));
        Widget* root = load(layout(tree), form, folder + "tree.json");
        ASSERT_NE(root, nullptr);
        scene->removeAllChildren();
        scene->addChild(root);
        frames();
        // The image is centred on the button's anchor point, which is at (50, 50).
        EXPECT_TRUE(uitest::sameColor(pixel(45, 55), leaftest::kRed)) << uitest::describe(pixel(45, 55));
        EXPECT_TRUE(uitest::sameColor(pixel(35, 35), leaftest::kBlue)) << uitest::describe(pixel(35, 35));
        EXPECT_TRUE(uitest::sameColor(pixel(10, 10), leaftest::kBlue)) << uitest::describe(pixel(10, 10));
        // (150, 150) lies outside the 100 x 100 root, so the scene's black shows there.
        EXPECT_TRUE(uitest::sameColor(pixel(150, 150), leaftest::kBlack)) << uitest::describe(pixel(150, 150));
    }
}

TEST_F(LayoutReaderTest, AnOlderPanelTreeIsDrawn)
{
    const std::string png = leaftest::solidPng("green.png", 20, 20, leaftest::kGreen);
    const std::string folder = std::filesystem::path(png).parent_path().string() + "/";
    Node root = layout(
        widget("Panel", {number("width", "100"), number("height", "100"), number("colorType", "1"), number("bgColorR", "255"),
                         number("bgColorOpacity", "255"), number("anchorPointX", "0"), number("anchorPointY", "0")},
               {widget("ImageView", {number("x", "50"), number("y", "50"), text("fileName", "green.png")}),
                widget("Layout", {text("name", "unknown here")})}));
    // Removing the version member sends the file to the older reader, which reads "Panel" and the
    // ImageView's "fileName" but leaves out the "Layout" child.
    root.children.erase(root.children.begin());
    Widget* panel = load(root, Form::JSON, folder + "old.json");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getChildrenCount(), 1) << "the older files know no \"Layout\"";
    scene->addChild(panel);
    frames();
    EXPECT_TRUE(uitest::sameColor(pixel(50, 50), leaftest::kGreen)) << uitest::describe(pixel(50, 50));
    // Only bgColorR is given, and the panel's background is expected to be red at (10, 10), away
    // from the image.
    EXPECT_TRUE(uitest::sameColor(pixel(10, 10), leaftest::kRed)) << uitest::describe(pixel(10, 10));
}
