#include "base/FileRefusal.h"
#include "base/ObjectFactory.h"
#include "editor-support/layouts/GUIReader.h"
#include "editor-support/layouts/LayoutFiles.h"
#include "support/LogCapture.h"
#include "support/TestFiles.h"
#include "ui/Button.h"
#include "ui/LeafTestSupport.h"

#include <rapidjson/document.h>

#include <cstdlib>
#include <filesystem>

using namespace layoutfiles;
using csb::number;
using csb::text;
using kaze::Size;
using kaze::ui::Widget;
using kazestudio::GUIReader;
namespace ui = kaze::ui;

namespace layoutloads {

Node sized(const std::string& className, std::vector<Node> options = {}, std::vector<Node> children = {})
{
    options.push_back(number("width", "10"));
    options.push_back(number("height", "10"));
    return widget(className, std::move(options), std::move(children));
}

// A folder of the test's scratch space, made anew.
std::filesystem::path scratchFolder(const std::string& name)
{
    const std::filesystem::path folder = std::filesystem::path(std::getenv("XDG_CACHE_HOME")) / "layout-loads" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// The first widget of that name below `parent`, depth first.
Widget* named(kaze::Node* parent, const std::string& name)
{
    for (kaze::Node* node : parent->getChildren()) {
        auto* widget = dynamic_cast<Widget*>(node);
        if (widget && widget->getName() == name)
            return widget;
        if (Widget* found = named(node, name))
            return found;
    }
    return nullptr;
}

// A button whose layout shows another layout inside it: its class's hook loads the file.
class NestingButton : public ui::Button
{
public:
    static kaze::Ref* make()
    {
        auto* button = new NestingButton();
        button->init();
        button->autorelease();
        return button;
    }
};

class NestingHook : public kaze::Ref
{
public:
    void apply(const std::string&, Widget* widget, const rapidjson::Value&)
    {
        inner = GUIReader::getInstance()->loadWidgetFromJsonFile(innerFile);
        if (inner)
            widget->addChild(inner);
        folderAfterInner = GUIReader::getInstance()->getFilePath();
    }
    std::string innerFile;
    Widget* inner = nullptr;
    std::string folderAfterInner;
};

class LayoutLoadTest : public uitest::UiTest
{
};

} // namespace layoutloads

using namespace layoutloads;

// A layout whose custom widget shows a layout of another folder goes on resolving its own names
// against its own folder once the inner load is done: each load keeps its own folder.
TEST_F(LayoutLoadTest, ALoadInsideAnotherLeavesTheOuterLoadsFolderAlone)
{
    const std::filesystem::path outerFolder = scratchFolder("outer");
    const std::filesystem::path innerFolder = scratchFolder("inner");
    // One image name, a different image in each folder.
    std::filesystem::copy_file(leaftest::solidPng("outer-mark.png", 8, 6, leaftest::kRed), outerFolder / "mark.png");
    std::filesystem::copy_file(leaftest::solidPng("inner-mark.png", 4, 4, leaftest::kRed), innerFolder / "mark.png");
    const std::string innerFile = (innerFolder / "inner.json").string();
    kaze::test::writeFileBytes(
        innerFile, csb::writeJson(layout(sized("Layout", {}, {widget("ImageView", {text("name", "inner-image"),
                                                                                    resource("fileNameData", "mark.png")})}))));

    kaze::ObjectFactory::getInstance()->registerType({"NestingButton", &NestingButton::make});
    NestingHook hook;
    hook.innerFile = innerFile;
    GUIReader::getInstance()->registerCustomClass("NestingButton", &hook,
                                                  static_cast<GUIReader::CustomPropertiesCallback>(&NestingHook::apply));
    const Node outer = layout(sized("Layout", {}, {widget("NestingButton", {text("name", "nest")}),
                                                   widget("ImageView", {text("name", "outer-image"),
                                                                        resource("fileNameData", "mark.png")})}));
    const std::string outerFile = (outerFolder / "outer.json").string();
    for (const Form form : allForms()) {
        SCOPED_TRACE(name(form));
        hook.inner = nullptr;
        Widget* root = load(outer, form, outerFile);
        ASSERT_NE(root, nullptr);
        ASSERT_NE(hook.inner, nullptr);
        EXPECT_TRUE(sameSize(named(hook.inner, "inner-image")->getVirtualRendererSize(), Size(4, 4)));
        EXPECT_TRUE(sameSize(named(root, "outer-image")->getVirtualRendererSize(), Size(8, 6)));
        // The folder answered is the innermost load's while it runs, the outer one's again after.
        EXPECT_EQ(hook.folderAfterInner, outerFolder.string() + "/");
        EXPECT_EQ(GUIReader::getInstance()->getFilePath(), outerFolder.string() + "/");
        EXPECT_EQ(GUIReader::getInstance()->getFileName(), outerFile);
    }
    GUIReader::getInstance()->registerCustomClass("NestingButton", nullptr, nullptr);
    kaze::ObjectFactory::getInstance()->unregisterType("NestingButton");
}

// Both entry points refuse a file they cannot show, and say what they left out of one they
// show, the same way: one line naming the file and the reason, the reason kept for the caller.
TEST_F(LayoutLoadTest, EveryLoadRefusesOneWay)
{
    const std::filesystem::path folder = scratchFolder("refusals");
    std::filesystem::copy_file(leaftest::solidPng("refusal-mark.png", 4, 4, leaftest::kRed), folder / "mark.png");
    const auto image = [](const std::string& file) {
        return widget("ImageView", {text("name", "image"), resource("fileNameData", file)});
    };
    const Node noTree = csb::object("", "layout", {text("version", "1.2.0.0"), number("designWidth", "10")});
    const struct
    {
        const char* what;
        // The file's content: none, bytes as they stand, or a layout written in the form read.
        bool exists;
        const char* bytes;
        Node layout;
        // Whether a widget tree comes out, and the reason said (none: nothing is said), by form.
        bool jsonShown;
        bool binaryShown;
        const char* jsonReason;
        const char* binaryReason;
    } cases[] = {
        {"missing", false, nullptr, Node(), false, false, "there is no such file", "there is no such file"},
        {"empty", true, "", Node(), false, false, "it is empty", "it is empty"},
        {"damaged", true, "{\"widgetTree\": [1, 2", Node(), false, false, "it is not a JSON object",
         "it is not a sound binary layout file"},
        {"no widget tree", true, nullptr, noTree, false, false, "it has no widget tree", "it has no widget tree"},
        {"a tree of no widget", true, nullptr, layout(widget("NoSuchWidget", {})), false, false,
         "its widget tree makes no widget", "its widget tree makes no widget"},
        // An old file is read by the older reader, which has no binary form.
        {"an old version", true, nullptr, layout(sized("Panel"), {}, "0.2.4.0"), true, false, nullptr,
         "its version is not above 0.2.4.9"},
        {"a text too long", true, nullptr, layout(sized("Text", {text("text", std::string(65537, 'a'))})), true, true,
         "texts longer than 65536 bytes", "texts longer than 65536 bytes"},
        {"a name that leaves its folder", true, nullptr, layout(sized("Layout", {}, {image("../mark.png")})), true, true,
         "the file name '../mark.png' is refused: it leads out of the file's folder",
         "the file name '../mark.png' is refused: it leads out of the file's folder"},
        // The older reader refuses and cuts the same way.
        {"an old file without a widget tree", true, nullptr,
         csb::object("", "layout", {text("version", "0.2.4.0"), number("designWidth", "10")}), false, false,
         "it has no widget tree", "its version is not above 0.2.4.9"},
        {"an old file naming a file out of its folder", true, nullptr,
         layout(sized("Panel", {text("backGroundImage", "../mark.png")}), {}, "0.2.4.0"), true, false,
         "the file name '../mark.png' is refused: it leads out of the file's folder", "its version is not above 0.2.4.9"},
        {"sound", true, nullptr, layout(sized("Layout", {}, {image("mark.png")})), true, true, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        for (const bool binary : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (binary ? " binary" : " JSON"));
            const std::string file = (folder / (binary ? "case.csb" : "case.json")).string();
            std::filesystem::remove(file);
            if (c.bytes) {
                kaze::test::writeFileBytes(file, c.bytes);
            } else if (c.exists && binary) {
                const std::vector<unsigned char> bytes = csb::write(c.layout, false);
                kaze::test::writeFileBytes(file, std::string(bytes.begin(), bytes.end()));
            } else if (c.exists) {
                kaze::test::writeFileBytes(file, csb::writeJson(c.layout));
            }
            LogCapture log;
            Widget* root = binary ? GUIReader::getInstance()->loadWidgetFromBinaryFile(file)
                                  : GUIReader::getInstance()->loadWidgetFromJsonFile(file);
            EXPECT_EQ(root != nullptr, binary ? c.binaryShown : c.jsonShown);
            const char* reason = binary ? c.binaryReason : c.jsonReason;
            if (!reason) {
                EXPECT_TRUE(kaze::lastFileRefusal().empty()) << kaze::lastFileRefusal().message();
                EXPECT_FALSE(log.contains("GUIReader")) << log.text();
                continue;
            }
            EXPECT_EQ(kaze::lastFileRefusal().reader, "GUIReader");
            EXPECT_EQ(kaze::lastFileRefusal().file, file);
            EXPECT_EQ(kaze::lastFileRefusal().reason.rfind(reason, 0), 0u) << kaze::lastFileRefusal().reason;
            EXPECT_EQ(log.count("GUIReader: " + file), 1u) << log.text();
            EXPECT_EQ(log.count(reason), 1u) << log.text();
        }
    }
}
