// Scene component descriptions from outside, in the kind's form: a JSON object, or a binary file
// whose root node is the component's node. Each of the four components (attribute, audio,
// controller, render) serializes the description; the files a description may name (an
// attribute file, armature files, layouts, in both forms) lie in a folder of the search path.
// Whatever the bytes, serializing answers the same for two fresh components, a render component
// that says yes has a node, and a component put on an owner (which then enters and exits) puts
// its node under the owner and takes it away when it is removed; one that says no gives the
// reason.
#include "2d/Node.h"
#include "base/AutoreleasePool.h"
#include "base/FileRefusal.h"
#include "base/ObjectFactory.h"
#include "editor-support/components/ComRender.h"
#include "editor-support/components/SerializeSource.h"
#include "editor-support/formats/BinaryUiLoader.h"
#include "editor-support/formats/JsonAccessor.h"
#include "platform/FileUtils.h"

#include "CsbWriter.h"
#include "FuzzSupport.h"
#include "support/ArmatureFiles.h"
#include "support/ScopedEngineContext.h"
#include "support/TestFiles.h"

#include <fontconfig/fontconfig.h>
#include <rapidjson/document.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace kazestudio;

namespace {

const char* const kClasses[] = {"ComAttribute", "ComAudio", "ComController", "ComRender"};

// The files the seeds' descriptions name, in a folder of their own put first on the search path.
void writeNamedFiles()
{
    namespace af = armaturefiles;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kaze-fuzz-components";
    std::filesystem::create_directories(folder);
    const auto write = [&folder](const std::string& name, const std::string& bytes) {
        kaze::test::writeFileBytes(folder / name, bytes);
    };
    write("attribute.json", R"({"speed": 3, "name": "hero", "list": [1, 2, {"a": null}]})");
    const af::Tree hero = af::chainArmature("hero", 6, 3);
    write("hero.json", af::toJson(hero));
    write("hero.csb", af::toCsbText(hero));
    const csb::Node layout = csb::object(
        "", "CSParseBinary",
        {csb::text("version", "1.2.0.0"), csb::number("designWidth", "320"), csb::number("designHeight", "480"),
         csb::object("widgetTree", "WidgetNode",
                     {csb::text("classname", "Layout"),
                      csb::object("options", "LayoutOptions", {csb::number("width", "40"), csb::number("height", "30")}),
                      csb::array("children", {})})});
    write("ui.json", csb::writeJson(layout));
    const std::vector<unsigned char> layoutBytes = csb::write(layout, true);
    write("ui.csb", std::string(layoutBytes.begin(), layoutBytes.end()));
    kaze::FileUtils* files = kaze::FileUtils::getInstance();
    std::vector<std::string> paths = files->getSearchPaths();
    paths.insert(paths.begin(), folder.string() + "/");
    files->setSearchPaths(paths);
}

// What one component made of the description: whether it took it, its name, and its node.
struct Made
{
    bool taken = false;
    std::string name;
    bool hasNode = false;
};

Made serialize(const char* className, SerializeSource& source)
{
    auto* component = dynamic_cast<kaze::Component*>(kaze::ObjectFactory::getInstance()->createObject(className));
    FUZZ_CHECK(component != nullptr);
    Made made;
    made.taken = component->serialize(&source);
    // A description not taken says why.
    FUZZ_CHECK(made.taken || !kaze::lastFileRefusal().empty());
    made.name = component->getName();
    kaze::Node* node = nullptr;
    if (auto* render = dynamic_cast<ComRender*>(component)) {
        node = render->getNode();
        made.hasNode = node != nullptr;
        FUZZ_CHECK(!made.taken || made.hasNode);
    }

    // On an owner that enters and exits: the node is the owner's child exactly while the
    // component is on it.
    kaze::Node* owner = kaze::Node::create();
    owner->retain();
    FUZZ_CHECK(owner->addComponent(component));
    owner->onEnter();
    if (node != nullptr)
        FUZZ_CHECK(node->getParent() == owner);
    owner->onExit();
    owner->removeAllComponents();
    if (node != nullptr)
        FUZZ_CHECK(node->getParent() == nullptr);
    owner->release();
    return made;
}

void serializeEach(SerializeSource& source)
{
    for (const char* className : kClasses) {
        const Made first = serialize(className, source);
        const Made second = serialize(className, source);
        FUZZ_CHECK(first.taken == second.taken && first.name == second.name && first.hasNode == second.hasNode);
        kaze::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The audio component opens the sound engine: no device is needed.
    setenv("ALSOFT_DRIVERS", "null", 0);
    static ScopedEngineContext engine;
    engine.winSize = kaze::Size(320, 480);
    // The layouts' text widgets look their fonts up through fontconfig, let go before the leak
    // check at exit.
    std::atexit(FcFini);
    writeNamedFiles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SerializeSource source;
    if (std::strcmp(KAZE_FUZZ_KIND, "component_json") == 0) {
        rapidjson::Document document;
        if (!parseJsonDocument(document, reinterpret_cast<const char*>(data), size))
            return 0;
        source.json = &document;
        serializeEach(source);
        return 0;
    }
    BinaryUiLoader loader;
    if (!loader.readData(data, size))
        return 0;
    // A description is the first of its node's child records, as a scene file hands it.
    source.binary = loader.getRootNode()->getChildren(&loader);
    if (source.binary == nullptr)
        return 0;
    source.loader = &loader;
    serializeEach(source);
    return 0;
}
