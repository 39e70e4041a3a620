#include "base/FileRefusal.h"
#include "base/ObjectFactory.h"
#include "editor-support/formats/BinaryUiLoader.h"
#include "editor-support/formats/TextFileCap.h"
#include "editor-support/layouts/GUIReader.h"
#include "editor-support/layouts/LayoutFiles.h"
#include "editor-support/layouts/internal/LayoutLoading.h"
#include "support/LogCapture.h"
#include "support/TestFiles.h"
#include "ui/Button.h"
#include "ui/LeafTestSupport.h"

#include <rapidjson/document.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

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

// The hook of a button whose layout names, in its custom property, a layout to show inside it
// ({"next": "<file>"}): it loads that file, by the entry point of its form, and keeps whether
// each load it made gave a widget.
class ChainHook : public kaze::Ref
{
public:
    void apply(const std::string&, Widget* widget, const rapidjson::Value& document)
    {
        if (!document.IsObject() || !document.HasMember("next") || !document["next"].IsString())
            return;
        const std::string next = document["next"].GetString();
        GUIReader* reader = GUIReader::getInstance();
        Widget* inner = next.size() > 5 && next.compare(next.size() - 5, 5, ".json") == 0
                            ? reader->loadWidgetFromJsonFile(next)
                            : reader->loadWidgetFromBinaryFile(next);
        shown.push_back(inner != nullptr);
        if (inner)
            widget->addChild(inner);
    }
    std::vector<bool> shown;
};

// Registers the nesting button's class and a hook for it for the test's length.
class ChainHookRegistered
{
public:
    explicit ChainHookRegistered(ChainHook& hook)
    {
        kaze::ObjectFactory::getInstance()->registerType({"NestingButton", &NestingButton::make});
        GUIReader::getInstance()->registerCustomClass("NestingButton", &hook,
                                                      static_cast<GUIReader::CustomPropertiesCallback>(&ChainHook::apply));
    }
    ~ChainHookRegistered()
    {
        GUIReader::getInstance()->registerCustomClass("NestingButton", nullptr, nullptr);
        kaze::ObjectFactory::getInstance()->unregisterType("NestingButton");
    }
    ChainHookRegistered(const ChainHookRegistered&) = delete;
    ChainHookRegistered& operator=(const ChainHookRegistered&) = delete;
};

// Writes the layout in the form, raw or compressed for the binary ones.
void writeLayout(const std::string& file, const Node& root, Form form)
{
    if (form == Form::JSON) {
        kaze::test::writeFileBytes(file, csb::writeJson(root));
        return;
    }
    const std::vector<unsigned char> bytes = csb::write(root, form == Form::BINARY_COMPRESSED);
    kaze::test::writeFileBytes(file, std::string(bytes.begin(), bytes.end()));
}

// A layout that shows the file `next` inside its button (none: a layout of a plain image).
Node showing(const std::string& next)
{
    if (next.empty())
        return layout(sized("Layout", {}, {sized("ImageView", {text("name", "end")})}));
    return layout(sized("Layout", {}, {sized("NestingButton", {text("name", "nest"), text("customProperty", "{\"next\": \"" + next + "\"}")})}));
}

Widget* loadFile(const std::string& file)
{
    return file.compare(file.size() - 5, 5, ".json") == 0 ? GUIReader::getInstance()->loadWidgetFromJsonFile(file)
                                                          : GUIReader::getInstance()->loadWidgetFromBinaryFile(file);
}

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

// A layout shown inside itself, directly or through another, is not loaded again: the load of
// the file that a load further up is reading is refused (directly inside itself, it is what the
// outer load of the same file leaves out), and the outer layouts show.
TEST_F(LayoutLoadTest, ALayoutIsNotShownInsideItself)
{
    const std::filesystem::path folder = scratchFolder("itself");
    ChainHook hook;
    const ChainHookRegistered registered(hook);
    for (const Form form : allForms()) {
        SCOPED_TRACE(name(form));
        const std::string extension = form == Form::JSON ? ".json" : ".csb";
        const std::string self = (folder / ("self" + extension)).string();
        const std::string a = (folder / ("a" + extension)).string();
        const std::string b = (folder / ("b" + extension)).string();
        writeLayout(self, showing(self), form);
        writeLayout(a, showing(b), form);
        writeLayout(b, showing(a), form);

        hook.shown.clear();
        {
            LogCapture log;
            ASSERT_NE(loadFile(self), nullptr);
            EXPECT_EQ(hook.shown, std::vector<bool>({false}));
            const std::string said = "GUIReader: " + self + ": it shows itself inside itself";
            EXPECT_EQ(log.count(said), 1u) << log.text();
            EXPECT_EQ(log.count("GUIReader: "), 1u) << log.text();
            EXPECT_TRUE(kaze::lastFileRefusal().taken);
            EXPECT_EQ(kaze::lastFileRefusal().message().rfind(said, 0), 0u) << kaze::lastFileRefusal().message();
        }

        hook.shown.clear();
        {
            LogCapture log;
            Widget* root = loadFile(a);
            ASSERT_NE(root, nullptr);
            // a shows b, whose load of a is refused.
            EXPECT_EQ(hook.shown, std::vector<bool>({false, true}));
            EXPECT_EQ(log.count("GUIReader: " + a + " is refused: it is being loaded already, by a load it is part of"),
                      1u)
                << log.text();
            EXPECT_EQ(log.count("GUIReader: "), 1u) << log.text();
        }
    }
    std::filesystem::remove_all(folder);
}

// Layouts that show each other in a chain are loaded 64 deep: the 65th load is refused with one
// line, and the 64 above it show.
TEST_F(LayoutLoadTest, LayoutsShownInsideEachOtherNestSixtyFourDeepAtMost)
{
    const std::filesystem::path folder = scratchFolder("chain");
    ChainHook hook;
    const ChainHookRegistered registered(hook);
    constexpr int kFiles = 70;
    for (const Form form : allForms()) {
        SCOPED_TRACE(name(form));
        const std::string extension = form == Form::JSON ? ".json" : ".csb";
        std::vector<std::string> files;
        for (int i = 0; i < kFiles; ++i)
            files.push_back((folder / ("link" + std::to_string(i) + extension)).string());
        for (int i = 0; i < kFiles; ++i)
            writeLayout(files[i], showing(i + 1 < kFiles ? files[i + 1] : std::string()), form);

        hook.shown.clear();
        LogCapture log;
        Widget* root = loadFile(files[0]);
        ASSERT_NE(root, nullptr);
        // Each of the 64 loads asked for the next one; the last ask, the 65th load, was refused.
        std::vector<bool> expected(64, true);
        expected.front() = false;
        EXPECT_EQ(hook.shown, expected);
        // The hooks run innermost first: the first answer is the refused 65th load's.
        EXPECT_EQ(log.count("GUIReader: " + files[64] + " is refused: it is loaded inside 64 other layout loads"), 1u)
            << log.text();
        EXPECT_EQ(log.count("GUIReader: "), 1u) << log.text();
        // 64 layouts, each inside the button of the one before.
        int layouts = 1;
        for (Widget* shown = root;; ++layouts) {
            Widget* button = named(shown, "nest");
            if (!button || button->getChildren().empty())
                break;
            shown = dynamic_cast<Widget*>(button->getChildren().back());
            ASSERT_NE(shown, nullptr);
        }
        EXPECT_EQ(layouts, 64);
    }
    std::filesystem::remove_all(folder);
}

// What makes nodes from a layout loads on the main thread: every entry point, asked on another
// thread, makes nothing there and says why to that thread's caller, while the same load on the
// main thread goes on working.
TEST_F(LayoutLoadTest, ALoadOnAnotherThreadIsRefusedThere)
{
    const std::filesystem::path folder = scratchFolder("threads");
    const Node tree = layout(sized("Layout", {}, {sized("Text", {text("text", "on the main thread")})}));
    const std::string jsonFile = (folder / "main.json").string();
    const std::string binaryFile = (folder / "main.csb").string();
    writeLayout(jsonFile, tree, Form::JSON);
    writeLayout(binaryFile, tree, Form::BINARY);
    const std::string jsonText = csb::writeJson(tree);
    const std::vector<unsigned char> binaryBytes = csb::write(tree, true);
    const struct
    {
        const char* entry;
        std::string file;
        std::function<Widget*()> load;
    } entries[] = {
        {"loadWidgetFromJsonFile", jsonFile, [&] { return GUIReader::getInstance()->loadWidgetFromJsonFile(jsonFile); }},
        {"loadWidgetFromBinaryFile", binaryFile,
         [&] { return GUIReader::getInstance()->loadWidgetFromBinaryFile(binaryFile); }},
        {"loadLayoutFromJsonText", jsonFile,
         [&] { return kazestudio::loadLayoutFromJsonText(jsonText.data(), jsonText.size(), jsonFile); }},
        {"loadLayoutFromBinaryData", binaryFile,
         [&] {
             return kazestudio::loadLayoutFromBinaryData(binaryBytes.data(), binaryBytes.size(), binaryFile, binaryFile);
         }},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.entry);
        LogCapture log;
        bool made = true;
        kaze::FileRefusal refusal;
        std::thread other([&] {
            made = e.load() != nullptr;
            refusal = kaze::lastFileRefusal();
        });
        other.join();
        EXPECT_FALSE(made);
        EXPECT_EQ(refusal.reader, "GUIReader");
        EXPECT_EQ(refusal.file, e.file);
        EXPECT_FALSE(refusal.taken);
        EXPECT_NE(refusal.reason.find("main thread"), std::string::npos) << refusal.reason;
        EXPECT_EQ(log.count("GUIReader: " + e.file + " is refused: it was asked for on a thread other than the main one"),
                  1u)
            << log.text();
        EXPECT_NE(e.load(), nullptr);
        EXPECT_TRUE(kaze::lastFileRefusal().empty()) << kaze::lastFileRefusal().message();
    }
    std::filesystem::remove_all(folder);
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
    const auto withSheet = [](const std::string& sheet) {
        return layout(sized("Layout"), {csb::array("textures", {text("", sheet)})});
    };
    const Node noTree = csb::object("", "layout", {text("version", "1.2.0.0"), number("designWidth", "10")});
    const std::string outOfFolder = "the file name '../mark.png' is refused: it leads out of the file's folder";
    const std::string longClass = "widgets of class \"\\x1B" + std::string(63, 'S') + "...\", which nothing makes";
    const std::string misspelt = "widgets of class \"Slidr\", which nothing makes, are left out with their children";
    const struct
    {
        std::string what;
        // The file's content: none, bytes as they stand, a layout written in the form read, or
        // (oversized) a file of zeros one byte past the form's cap.
        bool exists;
        const char* bytes;
        Node layout;
        // Whether a widget tree comes out, and the reason said (empty: nothing is said), by form.
        bool jsonShown;
        bool binaryShown;
        std::string jsonReason;
        std::string binaryReason;
        bool oversized = false;
    } cases[] = {
        {"missing", false, nullptr, Node(), false, false, "there is no such file", "there is no such file"},
        {"empty", true, "", Node(), false, false, "it is empty", "it is empty"},
        {"damaged", true, "{\"widgetTree\": [1, 2", Node(), false, false, "it is not a JSON object",
         "it is not a sound binary layout file"},
        // Refused before it is read: a JSON layout at the cap of text files, a binary one at what
        // the container holds.
        {"past the cap", true, nullptr, Node(), false, false,
         "it is 16,777,217 bytes long, past the 16 MiB this reader takes",
         "it is 135,266,305 bytes long, past the 129 MiB this reader takes", true},
        {"no widget tree", true, nullptr, noTree, false, false, "it has no widget tree", "it has no widget tree"},
        {"a tree of no widget", true, nullptr, layout(widget("NoSuchWidget", {})), false, false,
         "its widget tree makes no widget", "its widget tree makes no widget"},
        // An old file is read by the older reader, which has no binary form.
        {"an old version", true, nullptr, layout(sized("Panel"), {}, "0.2.4.0"), true, false, "",
         "its version is not above 0.2.4.9"},
        {"a text too long", true, nullptr, layout(sized("Text", {text("text", std::string(65537, 'a'))})), true, true,
         "texts longer than 65536 bytes", "texts longer than 65536 bytes"},
        {"a name that leaves its folder", true, nullptr, layout(sized("Layout", {}, {image("../mark.png")})), true, true,
         outOfFolder, outOfFolder},
        // A sprite sheet named out of the folder: from the layout's folder in JSON, from the
        // resource roots in binary, refused in the same words.
        {"a sprite sheet out of its folder", true, nullptr, withSheet("../mark.png"), true, true, outOfFolder,
         outOfFolder},
        // A child whose class nothing makes is left out, naming the class (made safe to show, a
        // long name cut).
        {"a child of a misspelt class", true, nullptr, layout(sized("Layout", {}, {sized("Slidr")})), true, true,
         misspelt, misspelt},
        {"a child of a long unknown class", true, nullptr,
         layout(sized("Layout", {}, {sized("\x1B" + std::string(5000, 'S'))})), true, true, longClass, longClass},
        // The older reader refuses and cuts the same way.
        {"an old file without a widget tree", true, nullptr,
         csb::object("", "layout", {text("version", "0.2.4.0"), number("designWidth", "10")}), false, false,
         "it has no widget tree", "its version is not above 0.2.4.9"},
        {"an old file naming a file out of its folder", true, nullptr,
         layout(sized("Panel", {text("backGroundImage", "../mark.png")}), {}, "0.2.4.0"), true, false, outOfFolder,
         "its version is not above 0.2.4.9"},
        {"an old file with a child of a misspelt class", true, nullptr,
         layout(sized("Panel", {}, {sized("Slidr")}), {}, "0.2.4.0"), true, false, misspelt,
         "its version is not above 0.2.4.9"},
        {"sound", true, nullptr, layout(sized("Layout", {}, {image("mark.png")})), true, true, "", ""},
    };
    for (const auto& c : cases) {
        for (const bool binary : {false, true}) {
            SCOPED_TRACE(c.what + (binary ? " binary" : " JSON"));
            const std::string file = (folder / (binary ? "case.csb" : "case.json")).string();
            std::filesystem::remove(file);
            if (c.oversized) {
                kaze::test::writeFileBytes(file, "");
                std::filesystem::resize_file(file, (binary ? kazestudio::BinaryUiLoader::MAX_FILE_SIZE
                                                           : kazestudio::MAX_TEXT_FILE_SIZE)
                                                       + 1);
            } else if (c.bytes) {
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
            const bool shown = binary ? c.binaryShown : c.jsonShown;
            EXPECT_EQ(root != nullptr, shown);
            const std::string& reason = binary ? c.binaryReason : c.jsonReason;
            if (reason.empty()) {
                EXPECT_TRUE(kaze::lastFileRefusal().empty()) << kaze::lastFileRefusal().message();
                EXPECT_FALSE(log.contains("GUIReader")) << log.text();
                continue;
            }
            const kaze::FileRefusal& kept = kaze::lastFileRefusal();
            EXPECT_EQ(kept.reader, "GUIReader");
            EXPECT_EQ(kept.file, file);
            EXPECT_EQ(kept.reason.rfind(reason, 0), 0u) << kept.reason;
            // A layout shown with a part left out is not said to be refused, in the log or in the
            // reason kept for its caller.
            EXPECT_EQ(kept.taken, shown);
            const std::string said = "GUIReader: " + file + (shown ? ": " : " is refused: ") + reason;
            EXPECT_EQ(kept.message().rfind(said, 0), 0u) << kept.message();
            EXPECT_EQ(log.count("GUIReader: " + file), 1u) << log.text();
            EXPECT_EQ(log.count(said), 1u) << log.text();
        }
    }
    std::filesystem::remove_all(folder);
}
