// The scene components: attribute, audio, controller and render.
#include "editor-support/armature/ArmatureFixture.h"

#include "2d/ParticleSystemQuad.h"
#include "2d/TMXTiledMap.h"
#include "audio/AudioFixtures.h"
#include "audio/SimpleAudioEngine.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "editor-support/formats/BinaryUiLoader.h"
#include "editor-support/components/ComAttribute.h"
#include "editor-support/components/ComAudio.h"
#include "editor-support/components/ComController.h"
#include "editor-support/components/ComRender.h"
#include "editor-support/formats/JsonAccessor.h"
#include "editor-support/components/SerializeSource.h"
#include "base/FileRefusal.h"
#include "base/ObjectFactory.h"
#include "base/StringUtils.h"
#include "editor-support/formats/TextFileCap.h"
#include "support/LogCapture.h"
#include "support/TMXFiles.h"
#include "ui/Layout.h"

#include "CsbWriter.h"

#include <rapidjson/document.h>

#include <memory>
#include <thread>

using namespace kazestudio;
using namespace armaturetest;

namespace {

// One component description in the form a test asks for: JSON, or a binary file whose root is
// the component's node (children by position: 1 class, 2 name, 3 or 4 the file data, 5 the loop
// flag, 6 the movement), handed over as a scene reader hands it: its first child.
struct Description
{
    // Written as "classname" in both forms; in the binary form it is the second child record,
    // after the "__type" record.
    std::string className;
    // Left out of the JSON when null; the binary form then writes the text "null", so a binary
    // component always finds a name record.
    const char* name = nullptr;
    // Null leaves "path" out of the JSON file data, while the binary file data always holds a path
    // record, written as the text "null" when absent.
    const char* path = nullptr;
    // Handled like the path: absent from JSON when null, the text "null" in the binary form.
    const char* plist = nullptr;
    // The tests expect 0 to be taken by every component; attribute and audio refuse 1, and render
    // takes 1 only with a plist (a sprite frame) and refuses 2.
    int resourceType = 0;
    // False drops "resourceType" from the file data in both forms; in brace order {class, name,
    // path, plist, 0, false} sets it, as the audio test's "no resource type" row does.
    bool hasResourceType = true;
    // The audio test sets 1 and expects music to loop and an effect not to.
    int loop = 0;
    // Written as "selectedactionname"; an armature render component is expected to be playing this
    // movement once made.
    const char* movement = nullptr;
};

// Holds both the description and the storage it lives in (text, parsed document, bytes, loader),
// since source points into these members and is only usable while this object lives.
class Source
{
public:
    // json picks the form; fileDataIndex matters only for binary, where 4 puts an empty "spare"
    // record before the file data and 3 does not. The attribute tests pass 3, the audio and render
    // tests 4.
    Source(const Description& d, bool json, int fileDataIndex)
    {
        std::vector<af::Tree> fileData;
        if (json) {
            // JSON members are found by key, so their order is free; only the class name is
            // written unconditionally.
            std::vector<af::Tree> members = {af::text("classname", d.className)};
            if (d.name)
                members.push_back(af::text("name", d.name));
            if (d.path)
                fileData.push_back(af::text("path", d.path));
            if (d.plist)
                fileData.push_back(af::text("plistFile", d.plist));
            if (d.hasResourceType)
                fileData.push_back(af::number("resourceType", d.resourceType));
            members.push_back(af::object("fileData", fileData));
            members.push_back(af::number("loop", d.loop));
            if (d.movement)
                members.push_back(af::text("selectedactionname", d.movement));
            // The tree becomes text, is kept in _text and is parsed into the member document; only
            // source.json is set on this path.
            _text = af::toJson(af::object("", members));
            _document.Parse(_text.c_str());
            source.json = &_document;
            return;
        }
        // Binary file data always carries path and plistFile, so an absent name still occupies its
        // position.
        fileData = {af::text("path", d.path ? d.path : "null"), af::text("plistFile", d.plist ? d.plist : "null")};
        if (d.hasResourceType)
            fileData.push_back(af::number("resourceType", d.resourceType));
        // The "__type" record comes first so that the class name is child 1 and the name child 2,
        // as the component reads them by position.
        std::vector<af::Tree> children = {af::text("__type", "Component"), af::text("classname", d.className),
                                          af::text("name", d.name ? d.name : "null")};
        // The spare record moves the file data from position 3 to position 4.
        if (fileDataIndex == 4)
            children.push_back(af::text("spare", ""));
        children.push_back(af::object("fileData", fileData));
        children.push_back(af::number("loop", d.loop));
        children.push_back(af::text("selectedactionname", d.movement ? d.movement : "null"));
        // The binary reader must accept the bytes; the component then gets the root's first child
        // record, as a scene reader would hand it, plus the loader needed to walk further
        // children.
        _bytes = af::toCsb(af::object("", children));
        EXPECT_TRUE(_loader.readData(_bytes.data(), _bytes.size()));
        source.binary = _loader.getRootNode()->getChildren(&_loader);
        source.loader = &_loader;
    }

    // What serialize reads: json for the JSON form, binary and loader for the binary form.
    SerializeSource source;

private:
    std::string _text;
    rapidjson::Document _document;
    std::vector<unsigned char> _bytes;
    BinaryUiLoader _loader;
};

kaze::ValueMap particleFile()
{
    using kaze::Value;
    return kaze::ValueMap{
        {"maxParticles", Value(1)},       {"particleLifespan", Value(10.0f)},  {"duration", Value(-1.0f)},
        {"emitterType", Value(0)},        {"startParticleSize", Value(20.0f)}, {"finishParticleSize", Value(-1.0f)},
        {"startColorAlpha", Value(1.0f)}, {"finishColorAlpha", Value(1.0f)},   {"textureFileName", Value("parts.png")},
    };
}

} // namespace

// Installs a fresh enabled dispatcher into the engine context after the armature fixture's setup,
// so the controller test's touch and key events go through a dispatcher of this test alone.
class ComponentTest : public ArmatureTest
{
protected:
    void SetUp() override
    {
        ArmatureTest::SetUp();
        // Created with a reference of its own that TearDown gives back.
        eventDispatcher = new kaze::EventDispatcher();
        eventDispatcher->setEnabled(true);
        engine->eventDispatcher = eventDispatcher;
    }

    void TearDown() override
    {
        // The engine context goes with the fixture's teardown; the dispatcher outlives it.
        ArmatureTest::TearDown();
        eventDispatcher->release();
    }

    kaze::EventDispatcher* eventDispatcher = nullptr;
};

// The four classes by name through the object factory.
TEST_F(ComponentTest, ComponentsAreMadeByClassName)
{
    // Pairs each factory class name with the component name the created object is expected to
    // carry.
    struct Case
    {
        const char* className;
        const char* name;
    } const cases[] = {{"ComAttribute", "KZComAttribute"}, {"ComAudio", "KZComAudio"},
                       {"ComController", "KZComController"}, {"ComRender", "KZComRender"}};
    for (const Case& c : cases) {
        // The factory returns a base object; the cast yields null both for an unregistered name
        // and for an object that is not a component, and either fails the assertion.
        auto* component = dynamic_cast<kaze::Component*>(kaze::ObjectFactory::getInstance()->createObject(c.className));
        ASSERT_NE(component, nullptr) << c.className;
        EXPECT_EQ(component->getName(), c.name);
    }
}

// The same attribute is serialized four times per form: only the first succeeds, and the name
// follows each description even when the file then fails.
TEST_F(ComponentTest, AttributeComponentKeepsItsDocument)
{
    write("attributes.json", R"({"speed": 7})");
    write("broken.json", "{");
    for (bool json : {true, false}) {
        SCOPED_TRACE(json ? "json" : "binary");
        ComAttribute* attribute = ComAttribute::create();
        // With no name given, the class name "KZAttr" becomes the component's name.
        Source good({"KZAttr", nullptr, "attributes.json"}, json, 3);
        EXPECT_TRUE(attribute->serialize(&good.source));
        EXPECT_EQ(attribute->getName(), "KZAttr");
        EXPECT_EQ(JsonAccessor::getInstance()->getIntValue(attribute->getDocument(), "speed", 0), 7);
        Source broken({"KZAttr", "named", "broken.json"}, json, 3);
        EXPECT_FALSE(attribute->serialize(&broken.source));
        // The name is taken from the description before the file is read, so a failing file still
        // renames the component.
        EXPECT_EQ(attribute->getName(), "named");
        Source other({"KZAttr", nullptr, "attributes.json", nullptr, 1}, json, 3);
        // Resource type 1 is refused although the file itself is good.
        EXPECT_FALSE(attribute->serialize(&other.source));
        Source outside({"KZAttr", nullptr, "../attributes.json"}, json, 3);
        // A name climbing out of the folder is refused even though the file would be found.
        EXPECT_FALSE(attribute->serialize(&outside.source));
    }
    // No description at all answers false.
    EXPECT_FALSE(ComAttribute::create()->serialize(nullptr));
}

// In a binary scene file the description is the component node's first child record: the
// component reads the node's children from it by position, never past the last of them.
TEST_F(ComponentTest, ABinaryDescriptionIsTheComponentNodesFirstChild)
{
    write("attributes.json", R"({"speed": 7})");
    const af::Tree fileData =
        af::object("fileData", {af::text("path", "attributes.json"), af::text("plistFile", ""), af::number("resourceType", 0)});
    // Breadth first, the records of the second component's children follow the first's: its
    // file data stands right after the first component's name.
    const std::vector<unsigned char> bytes = af::toCsb(af::object(
        "", {af::array("components",
                       {af::object("", {af::text("__type", "ComAttribute"), af::text("classname", "KZAttr"),
                                        af::text("name", "cut short")}),
                        af::object("", {fileData, af::text("classname", "KZAttr"), af::text("name", "whole"), fileData})})}));
    // Root's children start with the "components" array record, whose children are the two
    // component objects.
    BinaryUiLoader loader;
    ASSERT_TRUE(loader.readData(bytes.data(), bytes.size()));
    const BinaryUiNode* components = loader.getRootNode()->getChildren(&loader);
    const BinaryUiNode* nodes = components->getChildren(&loader);

    ComAttribute* whole = ComAttribute::create();
    // The second component's children are fileData, classname, name, fileData: the leading file
    // data stands where "__type" usually stands, and the component must still take class and name
    // from positions 1 and 2 and the file data from position 3.
    SerializeSource source{nullptr, nodes[1].getChildren(&loader), &loader};
    EXPECT_TRUE(whole->serialize(&source));
    EXPECT_EQ(whole->getName(), "whole");
    EXPECT_EQ(JsonAccessor::getInstance()->getIntValue(whole->getDocument(), "speed", 0), 7);

    // The first component's node ends before its file data would stand.
    ComAttribute* cut = ComAttribute::create();
    // The first component has three children, positions 0 to 2; breadth first, a record past them
    // belongs to the second component and names a real file, so a read past the end would succeed
    // wrongly where this expects a failure.
    source.binary = nodes[0].getChildren(&loader);
    EXPECT_FALSE(cut->serialize(&source));
    // Nothing was loaded, so the lookup falls back to its default 0.
    EXPECT_EQ(JsonAccessor::getInstance()->getIntValue(cut->getDocument(), "speed", 0), 0);
}

// Audio descriptions in both forms: music played looping, an effect preloaded, and the cases
// that load nothing, which the two forms answer differently.
TEST_F(ComponentTest, AudioComponentLoadsThroughTheSoundEngine)
{
    // The helper returns the tone's full path; the search paths take both the fixture folder and
    // that file's folder, so descriptions can name sounds bare.
    const std::string song = audiotest::writeTone("song.wav", audiotest::kWav16, 1, 22050, 22050);
    audiotest::writeTone("coin.wav", audiotest::kWav16, 1, 22050, 2205);
    kaze::FileUtils::getInstance()->setSearchPaths({dir.string() + "/", std::filesystem::path(song).parent_path().string() + "/"});
    KazeSound::SimpleAudioEngine* audio = KazeSound::SimpleAudioEngine::getInstance();
    // jsonResult and binaryResult differ for an unknown class and an empty path: the JSON form
    // refuses them, the binary form answers true; music tells whether background music plays
    // afterwards.
    struct Case
    {
        const char* name;
        Description description;
        bool jsonResult;
        bool binaryResult;
        bool music;
    } const cases[] = {
        {"music", {"KZBackgroundAudio", nullptr, "song.wav", nullptr, 0, true, 1}, true, true, true},
        {"effect", {"KZComAudio", "fx", "coin.wav", nullptr, 0, true, 1}, true, true, false},
        {"no resource type", {"KZBackgroundAudio", nullptr, "song.wav", nullptr, 0, false}, false, false, false},
        {"resource type 1", {"KZBackgroundAudio", nullptr, "song.wav", nullptr, 1}, false, false, false},
        {"another class", {"Foo", nullptr, "song.wav"}, false, true, false},
        {"empty path", {"KZBackgroundAudio", nullptr, ""}, false, true, false},
    };
    for (const Case& c : cases) {
        for (bool json : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (json ? " json" : " binary"));
            // Stopped before each case so that the playing check reflects this serialize alone.
            audio->stopBackgroundMusic();
            ComAudio* component = ComAudio::create();
            Source source(c.description, json, 4);
            EXPECT_EQ(component->serialize(&source.source), json ? c.jsonResult : c.binaryResult);
            EXPECT_EQ(audio->isBackgroundMusicPlaying(), c.music);
            // The name is only checked where the resource type is accepted; it comes from the
            // description, else from the class name.
            if (c.description.hasResourceType && c.description.resourceType == 0) {
                EXPECT_EQ(component->getName(), c.description.name ? c.description.name : c.description.className);
            }
            if (std::string(c.name) == "music") {
                EXPECT_TRUE(component->isLoop());
                // The component keeps the full path found through the search paths, not the bare
                // name.
                EXPECT_EQ(component->getFile(), song);
            }
            if (std::string(c.name) == "effect") {
                EXPECT_FALSE(component->isLoop()) << "an effect never loops, whatever the description says";
                EXPECT_NE(component->getFile(), "");
            }
        }
    }

    // Leaving its node stops the music and every effect, whoever started them.
    kaze::Node* node = kaze::Node::create();
    ComAudio* component = ComAudio::create();
    node->addComponent(component);
    // Started through the engine, not the component, to show removal stops sound it did not start.
    audio->playBackgroundMusic(song.c_str(), true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying()) << "joining a node starts nothing and stops nothing";
    // Removed by its default name, since it was never renamed.
    node->removeComponent("KZComAudio");
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

namespace {

// Counts updates, touches and key presses so the test can see which events reach it.
class Controller : public ComController
{
public:
    // Mirrors the create pattern: new, then autorelease, so a node can take it over.
    static Controller* create()
    {
        auto* controller = new Controller();
        controller->autorelease();
        return controller;
    }
    // Summing dt shows both whether the scheduler reached the controller and with which deltas.
    void update(float dt) override { time += dt; }
    void onTouchesBegan(const std::vector<kaze::Touch*>&, kaze::Event*) override { ++touches; }
    // Counts, then lets the base class decide; the test expects the base to claim the touch, which
    // then swallows it.
    bool onTouchBegan(kaze::Touch* touch, kaze::Event* event) override
    {
        ++touches;
        return ComController::onTouchBegan(touch, event);
    }
    void onKeyPressed(kaze::EventKeyboard::KeyCode, kaze::Event*) override { ++keys; }

    float time = 0;
    int touches = 0;
    int keys = 0;
};

} // namespace

// A controller drives its owner's update; its input arrives through the dispatcher while its
// flags are on.
TEST_F(ComponentTest, ControllerDrivesItsOwnersUpdate)
{
    kaze::Node* node = kaze::Node::create();
    // The node is entered before the controller joins, and the update below is expected to reach
    // the controller at once.
    node->onEnter();
    Controller* controller = Controller::create();
    EXPECT_TRUE(node->addComponent(controller));
    // A 0.5 second step gives time 0.5.
    scheduler->update(0.5f);
    EXPECT_FLOAT_EQ(controller->time, 0.5f);
    // The extra reference keeps the controller alive across removal so it can be added again;
    // release afterwards leaves the node as its holder.
    controller->retain();
    node->removeComponent("KZComController");
    EXPECT_TRUE(node->addComponent(controller));
    controller->release();
    node->removeComponent("KZComController");
    // Renamed, so it is a different component from the removed KZComController.
    auto* other = Controller::create();
    other->setName("other");
    node->addComponent(other);
    scheduler->update(0.25f);
    EXPECT_FLOAT_EQ(other->time, 0.25f) << "removing one controller leaves the update scheduled";
    node->removeAllComponents();
    // After removeAllComponents the step no longer reaches it, so time stays 0.25.
    scheduler->update(0.25f);
    EXPECT_FLOAT_EQ(other->time, 0.25f);
    // Balances onEnter.
    node->onExit();

    kaze::Touch touch;
    touch.setTouchInfo(1, 10, 10);
    // Each call builds a BEGAN touch event holding the one touch and sends it through the
    // fixture's dispatcher.
    auto touchDown = [&] {
        kaze::EventTouch event;
        event.setEventCode(kaze::EventTouch::EventCode::BEGAN);
        event.setTouches({&touch});
        eventDispatcher->dispatchEvent(&event);
    };
    int later = 0;
    // A listener at fixed priority 5 that claims every touch; later counts how many touches reach
    // it.
    auto* behind = kaze::EventListenerTouchOneByOne::create();
    behind->onTouchBegan = [&](kaze::Touch*, kaze::Event*) {
        ++later;
        return true;
    };
    eventDispatcher->addEventListenerWithFixedPriority(behind, 5);

    // Owned here and never attached to a node, so its input listeners depend only on its flags;
    // reset below destroys it.
    auto input = std::make_unique<Controller>();
    // The default priority -1 stands before the listener at 5.
    EXPECT_EQ(input->getTouchPriority(), -1);
    // The default mode hands the whole set of touches to onTouchesBegan, and the other listener
    // still gets the touch: 1 and 1.
    input->setTouchEnabled(true);
    touchDown();
    EXPECT_EQ(input->touches, 1) << "all at once";
    EXPECT_EQ(later, 1);
    // Mode 1 goes one by one: onTouchBegan claims and swallows at priority -1, so the listener at
    // 5 sees nothing (later stays 1).
    input->setTouchMode(1);
    touchDown();
    EXPECT_EQ(input->touches, 2);
    EXPECT_EQ(later, 1) << "one by one, claimed and swallowed";
    // At 10 the other listener comes first; it claims without swallowing, so both counters move:
    // later 2, touches 3.
    input->setTouchPriority(10);
    touchDown();
    EXPECT_EQ(later, 2) << "behind the other listener now";
    input->setTouchEnabled(false);
    // Disabled, the controller gets nothing: touches stays 3 from the previous touch.
    touchDown();
    EXPECT_EQ(input->touches, 3);

    input->setKeypadEnabled(true);
    // Enabling twice must leave one listener: one key event counts once.
    input->setKeypadEnabled(true);
    kaze::EventKeyboard key(kaze::EventKeyboard::KeyCode::KEY_NONE, true);
    eventDispatcher->dispatchEvent(&key);
    EXPECT_EQ(input->keys, 1);
    input->setAccelerometerEnabled(true);
    // Destroyed with keypad and accelerometer on; the key sent after must not reach the destroyed
    // controller.
    input.reset();
    eventDispatcher->dispatchEvent(&key);
}

// Render components make each kind of node from their description and hang it under their owner
// while attached.
TEST_F(ComponentTest, RenderComponentMakesEachKind)
{
    using kaze::tmxfiles::map;
    using kaze::tmxfiles::tileset;
    // A one-tileset map on parts.png.
    write("map.tmx", map("orthogonal", 1, 1, 4, 4, tileset(1, "parts", 4, 4, "parts.png", 16, 4)));
    writePlist("fire.plist", particleFile());
    // One bone b showing part0.png and two movements, so picking "run" over the first movement is
    // visible.
    const af::Tree hero = file("hero", 0.3, {bone("b", "", {}, {af::spriteDisplay("part0.png", {})})},
                               {movement("idle", 10, 0, true, {track("b", {keyframe(0)})}), movement("run", 10, 0, true, {track("b", {keyframe(0)})})});
    write("hero.exportjson", af::toJson(hero));
    write("hero.csb", af::toCsbText(hero));
    write("broken.json", "{");
    files.push_back(dir.string() + "/hero.exportjson");
    files.push_back(dir.string() + "/hero.csb");
    // A layout of one 30 x 20 layout, in both forms, and a binary one that is no file at all.
    const csb::Node layoutFile = csb::object(
        "", "layout",
        {csb::text("version", "1.2.0.0"),
         csb::object("widgetTree", "widget",
                     {csb::text("classname", "Layout"),
                      csb::object("options", "options", {csb::number("width", "30"), csb::number("height", "20")})})});
    // The same layout as binary and as JSON text; broken.csb is empty.
    const std::vector<unsigned char> layoutBytes = csb::write(layoutFile);
    write("layout.csb", std::string(layoutBytes.begin(), layoutBytes.end()));
    write("layout.json", csb::writeJson(layoutFile));
    write("broken.csb", "");

    // made is expected in both forms, and a node exists exactly when serialize answers true.
    struct Case
    {
        const char* name;
        Description description;
        bool made;
    } const cases[] = {
        {"image", {"KZSprite", nullptr, "parts.png"}, true},
        {"jpeg", {"KZSprite", nullptr, "a.jpg"}, false},
        {"frame", {"KZSprite", nullptr, "part1.png", "parts.plist", 1}, true},
        {"frame of another class", {"KZTMXTiledMap", nullptr, "part1.png", "parts.plist", 1}, false},
        {"map", {"KZTMXTiledMap", nullptr, "map.tmx"}, true},
        {"particles", {"KZParticleSystemQuad", nullptr, "fire.plist"}, true},
        {"armature", {"KZArmature", nullptr, "hero.exportjson", nullptr, 0, true, 0, "run"}, true},
        {"binary armature", {"KZArmature", nullptr, "hero.csb", nullptr, 0, true, 0, "run"}, true},
        {"no extension", {"KZArmature", nullptr, "hero"}, false},
        {"unreadable armature", {"KZArmature", "keeps its name", "broken.json"}, false},
        {"layout", {"GUIComponent", nullptr, "layout.json"}, true},
        {"binary layout", {"GUIComponent", nullptr, "layout.csb"}, true},
        {"unreadable layout", {"GUIComponent", nullptr, "broken.csb"}, false},
        {"resource type 2", {"KZSprite", nullptr, "parts.png", nullptr, 2}, false},
        {"nothing named", {"KZSprite", nullptr, nullptr}, false},
    };
    for (const Case& c : cases) {
        for (bool json : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (json ? " json" : " binary"));
            // A fresh capture per case and form, so the armature read error below is looked for in
            // this case's lines only.
            LogCapture log;
            ComRender* render = ComRender::create();
            Source source(c.description, json, 4);
            EXPECT_EQ(render->serialize(&source.source), c.made);
            EXPECT_EQ(render->getNode() != nullptr, c.made);
            // The name is only checked where the description gives one; "unreadable armature"
            // keeps it although nothing is made.
            if (c.description.name) {
                EXPECT_EQ(render->getName(), c.description.name);
            }
            const std::string name = c.name;
            if (name == "image" || name == "frame") {
                EXPECT_NE(dynamic_cast<kaze::Sprite*>(render->getNode()), nullptr);
            }
            if (name == "map") {
                EXPECT_NE(dynamic_cast<kaze::TMXTiledMap*>(render->getNode()), nullptr);
            }
            if (name == "particles") {
                ASSERT_NE(dynamic_cast<kaze::ParticleSystemQuad*>(render->getNode()), nullptr);
                // A particle node is expected at the origin.
                EXPECT_TRUE(render->getNode()->getPosition().equals(kaze::Vec2::ZERO));
            }
            if (name == "armature" || name == "binary armature") {
                auto* armature = dynamic_cast<Armature*>(render->getNode());
                ASSERT_NE(armature, nullptr);
                // The armature takes its name from the file's armature, not the component's, and
                // plays the movement named by selectedactionname.
                EXPECT_EQ(armature->getName(), "hero");
                EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "run");
            }
            if (name == "layout" || name == "binary layout") {
                auto* layout = dynamic_cast<kaze::ui::Layout*>(render->getNode());
                ASSERT_NE(layout, nullptr);
                // The layout takes its 30 x 20 size from the options record.
                EXPECT_TRUE(layout->getContentSize().equals(kaze::Size(30, 20)));
            }
            if (name == "unreadable armature") {
                // The armature reader's line names the file's full path in the fixture folder.
                EXPECT_TRUE(log.contains("read json file[" + dir.string() + "/broken.json] error!"));
            }
        }
    }

    // Attached, the node hangs under the owner; detached, it leaves and is kept for the next time.
    kaze::Node* owner = kaze::Node::create();
    ComRender* render = ComRender::create();
    Source image({"KZSprite", nullptr, "parts.png"}, true, 4);
    ASSERT_TRUE(render->serialize(&image.source));
    // Made but not yet under any node until the component is attached.
    EXPECT_EQ(render->getNode()->getParent(), nullptr);
    owner->addComponent(render);
    EXPECT_EQ(render->getNode()->getParent(), owner);
    // The component carries the class name KZSprite as its name, since the description gave none.
    owner->removeComponent("KZSprite");
    EXPECT_EQ(owner->getChildrenCount(), 0);
    owner->addComponent(render);
    // Re-adding hangs the kept node again without another serialize.
    EXPECT_EQ(owner->getChildrenCount(), 1);
    // No description answers false even with a node already made.
    EXPECT_FALSE(render->serialize(nullptr));
}

// A particle display is made from its plist inside the armature file's folder and starts again
// whenever it is shown.
TEST_F(ComponentTest, ParticleDisplaysStartWhenShown)
{
    // The particle plist names parts.png, so a copy stands beside it in fx.
    std::filesystem::create_directories(dir / "fx");
    writePlist("fx/fire.plist", particleFile());
    kaze::test::writeFileBytes(dir / "fx" / "parts.png", kaze::test::readFileBytes(dir / "parts.png"));
    // Display 0 is a particle display (displayType 2) naming its plist relative to the armature
    // file's folder; display 1 is a sprite to switch to.
    const af::Tree tree = file("sparks", 0.3,
                               {bone("b", "", {}, {af::object("", {af::text("name", "p"), af::number("displayType", 2), af::text("plist", "fx/fire.plist")}),
                                                   af::spriteDisplay("part0.png", {})})},
                               {movement("still", 10, 0, true, {})});
    write("sparks.json", af::toJson(tree));
    files.push_back(dir.string() + "/sparks.json");
    manager->addArmatureFileInfo(dir.string() + "/sparks.json");
    Armature* armature = Armature::create("sparks");
    ASSERT_NE(armature, nullptr);
    Bone* b = armature->getBone("b");
    b->changeDisplayWithIndex(0, false);
    auto* system = dynamic_cast<kaze::ParticleSystem*>(b->getDisplayRenderNode());
    ASSERT_NE(system, nullptr);
    // Shown the first time, the system is already running.
    EXPECT_TRUE(system->isActive());
    system->stopSystem();
    b->changeDisplayWithIndex(1, false);
    // Switching away and back must run the stopped system again.
    b->changeDisplayWithIndex(0, false);
    EXPECT_TRUE(system->isActive()) << "restarted";
    // One step and one draw run the armature with the particle display shown.
    armature->update(1.0f / 60);
    drawFrame(armature);
}

// Whatever an armature file names as a sprite sheet or a particle file, and a component
// description as its file, nothing outside the file's folder is opened for it: a name may go
// down and back up; one that climbs out or is absolute is refused with one line naming the
// reader and the armature file or the component.
TEST_F(ComponentTest, FileNamesInEditorFilesStayInsideTheirFolder)
{
    using spritefixtures::str;
    // arm is the armature folder; sub lets names go down and back up.
    const std::filesystem::path arm = dir / "arm";
    std::filesystem::create_directories(arm / "sub");
    kaze::test::writeFileBytes(arm / "inner.png", kaze::test::readFileBytes(dir / "parts.png"));
    // Writes a sheet with one 4 x 4 frame of the given name over parts.png.
    auto sheet = [&](const std::string& name, const std::string& frame) {
        writePlist(name, {{"frames", kaze::Value(kaze::ValueMap{{frame, kaze::Value(kaze::ValueMap{{"frame", str("{{0,0},{4,4}}")}, {"offset", str("{0,0}")}, {"sourceSize", str("{4,4}")}})}})},
                          {"metadata", kaze::Value(kaze::ValueMap{{"format", kaze::Value(2)}, {"textureFileName", str("parts.png")}})}});
    };
    sheet("arm/inner.plist", "inner.png");
    // The secret files sit one level above arm, where a name climbing out would reach them.
    sheet("secret.plist", "secret.png");
    write("arm/inner.json", R"({"speed": 7})");
    write("secret.json", R"({"speed": 7})");

    // Names without their extensions.
    const std::vector<kaze::test::NameInFolder> cases = kaze::test::namesAroundAFolder("inner", "secret", (dir / "secret").string());
    kaze::SpriteFrameCache* frames = kaze::SpriteFrameCache::getInstance();
    for (const auto& c : cases) {
        for (const std::string format : {"json", "csb"}) {
            SCOPED_TRACE(c.name + " " + format);
            // The sheet in config_file_path and the particle plist name the same file.
            const af::Tree tree = af::object("", {
                af::array("armature_data", {af::armature("named", 0.3, {bone("b", "", {}, {af::object("", {af::text("name", "p"), af::number("displayType", 2), af::text("plist", c.name + ".plist")})})})}),
                af::array("config_file_path", {af::text("", c.name + ".plist")}),
            });
            const std::string path = (arm / ("named." + format)).string();
            kaze::test::writeFileBytes(path, format == "json" ? af::toJson(tree) : af::toCsbText(tree));
            LogCapture log;
            manager->addArmatureFileInfo(path);
            // The sheet and the particle file name the same file: one line, by the armature file's reader.
            EXPECT_EQ(log.count("armature file: " + path + ": the file name '"), c.inside ? 0u : 1u) << log.text();
            // Counting every line with the path prefix, not just the reader's full prefix, shows
            // no second line names the refusal in other words.
            EXPECT_EQ(log.count(path + ": the file name '"), c.inside ? 0u : 1u) << log.text();
            // The inner frame loads only when the name stays inside; the secret frame never loads.
            EXPECT_EQ(frames->getSpriteFrameByName("inner.png") != nullptr, c.inside);
            EXPECT_EQ(frames->getSpriteFrameByName("secret.png"), nullptr);
            const ArmatureData* armature = manager->getArmatureData("named");
            ASSERT_NE(armature, nullptr);
            // A kept name is resolved against arm; a refused one leaves the display name empty.
            EXPECT_EQ(armature->getBoneData("b")->getDisplayData(0)->displayName, c.inside ? arm.string() + "/" + c.name + ".plist" : "");
            // Removed so the next case reads the file again rather than finding it registered.
            manager->removeArmatureFileInfo(path);
        }
    }

    // A component's file is looked for through the search paths, here the armatures' folder.
    kaze::FileUtils::getInstance()->setSearchPaths({arm.string() + "/"});
    for (const auto& c : cases) {
        for (bool json : {true, false}) {
            SCOPED_TRACE(c.name + (json ? " json" : " binary"));
            LogCapture log;
            const std::string file = c.name + ".json";
            Source source({"KZAttr", nullptr, file.c_str()}, json, 3);
            EXPECT_EQ(ComAttribute::create()->serialize(&source.source), c.inside);
            // The file name is escaped the same way the message escapes it.
            EXPECT_EQ(log.count("ComAttribute: " + kaze::StringUtils::escapeForMessage(file) + " is refused: the file name '"),
                      c.inside ? 0u : 1u)
                << log.text();
            // An empty substring is found in every line, so this counts all lines: one on refusal,
            // none otherwise.
            EXPECT_EQ(log.count(""), c.inside ? 0u : 1u) << log.text();
        }
    }
}

// A component whose description or file cannot be used, or is used in part, says why once, in
// either form, and keeps the reason for the caller; one that works says nothing and leaves none.
TEST_F(ComponentTest, ComponentsSayWhyTheirFileIsRefusedOnce)
{
    write("attributes.json", R"({"speed": 7})");
    write("broken.json", "{");
    write("secret.json", R"({"speed": 7})");
    // Past the armature files' 16,384 bones: 70 armatures of 250 (a binary list holds 255).
    std::vector<af::Tree> armatures;
    for (int a = 0; a < 70; ++a) {
        std::vector<af::Tree> bones;
        for (int b = 0; b < 250; ++b)
            bones.push_back(bone("b" + std::to_string(b), ""));
        armatures.push_back(af::armature("big" + std::to_string(a), 0.3, std::move(bones)));
    }
    const af::Tree big = af::object("", {af::array("armature_data", std::move(armatures))});
    write("big.json", af::toJson(big));
    write("big.csb", af::toCsbText(big));
    files.push_back(dir.string() + "/big.json");
    files.push_back(dir.string() + "/big.csb");
    // One byte past the text files' cap, without its bytes on the disk.
    write("huge.json", "{}");
    // Resizing makes the file one byte past the cap: 16 MiB is 16,777,216 bytes, plus one is
    // 16,777,217.
    std::filesystem::resize_file(dir / "huge.json", MAX_TEXT_FILE_SIZE + 1);
    const char* const pastTheCap = "it is 16,777,217 bytes long, past the 16 MiB this reader takes";
    write("huge.csb", "x");
    // 129 MiB is 135,266,304 bytes, plus one is 135,266,305.
    std::filesystem::resize_file(dir / "huge.csb", BinaryUiLoader::MAX_FILE_SIZE + 1);
    const char* const pastTheBinaryCap = "it is 135,266,305 bytes long, past the 129 MiB this reader takes";

    enum Kind
    {
        ATTRIBUTE,
        AUDIO,
        RENDER,
    };
    // result is what serialize answers; the bone cap rows answer true yet keep a reason, since the
    // armature is used in part.
    struct Case
    {
        const char* what;
        Kind kind;
        Description description;
        // The start of the reason in the JSON and in the binary form; empty for none.
        const char* jsonReason;
        const char* binaryReason;
        const char* reader;
        bool result;
        // The start of the one line that says it, when not the reason.
        const char* said = nullptr;
    } const cases[] = {
        {"a missing file", ATTRIBUTE, {"KZAttr", nullptr, "missing.json"}, "there is no such file", "there is no such file", "ComAttribute", false},
        {"a damaged file", ATTRIBUTE, {"KZAttr", nullptr, "broken.json"}, "it is not a JSON object or array", "it is not a JSON object or array", "ComAttribute", false},
        {"a name leading out", ATTRIBUTE, {"KZAttr", nullptr, "../secret.json"}, "the file name '../secret.json' is refused", "the file name '../secret.json' is refused", "ComAttribute", false},
        {"a file past the cap", ATTRIBUTE, {"KZAttr", nullptr, "huge.json"}, pastTheCap, pastTheCap, "ComAttribute", false},
        {"another resource type", ATTRIBUTE, {"KZAttr", nullptr, "attributes.json", nullptr, 1}, "its resource type is 1, not 0", "its resource type is 1, not 0", "ComAttribute", false},
        {"a good file", ATTRIBUTE, {"KZAttr", nullptr, "attributes.json"}, "", "", "", true},
        {"an unknown sound class", AUDIO, {"Foo", nullptr, "a.wav"}, "its class name Foo is neither", "", "ComAudio", false},
        {"no sound named", AUDIO, {"KZComAudio", nullptr, ""}, "it names no sound file", "", "ComAudio", false},
        {"a sound name leading out", AUDIO, {"KZComAudio", nullptr, "../a.wav"}, "the file name '../a.wav' is refused", "the file name '../a.wav' is refused", "ComAudio", false},
        {"no file data", RENDER, {"KZSprite", nullptr, nullptr}, "its file data has neither a path nor a plist file", "KZSprite with this file makes no node", "ComRender", false},
        {"an image name leading out", RENDER, {"KZSprite", nullptr, "../parts.png"}, "the file name '../parts.png' is refused", "the file name '../parts.png' is refused", "ComRender", false},
        {"a damaged armature", RENDER, {"KZArmature", nullptr, "broken.json"}, "it is not a JSON object or array", "it is not a JSON object or array", "ComRender", false, "read json file["},
        {"a missing armature", RENDER, {"KZArmature", nullptr, "missing.json"}, "there is no such file", "there is no such file", "ComRender", false, "read json file["},
        {"a missing binary armature", RENDER, {"KZArmature", nullptr, "missing.csb"}, "there is no such file", "there is no such file", "ComRender", false},
        {"an armature past the size cap", RENDER, {"KZArmature", nullptr, "huge.json"}, pastTheCap, pastTheCap, "ComRender", false, "read json file["},
        {"a binary armature past the size cap", RENDER, {"KZArmature", nullptr, "huge.csb"}, pastTheBinaryCap, pastTheBinaryCap, "ComRender", false},
        {"an armature past a cap", RENDER, {"KZArmature", nullptr, "big.json"}, "more than 16384 bones: the rest are left out", "more than 16384 bones: the rest are left out", "ComRender", true},
        {"a binary armature past a cap", RENDER, {"KZArmature", nullptr, "big.csb"}, "more than 16384 bones: the rest are left out", "more than 16384 bones: the rest are left out", "ComRender", true},
        {"a class that does not take the file", RENDER, {"KZTMXTiledMap", nullptr, "parts.png"}, "KZTMXTiledMap with this file makes no node", "KZTMXTiledMap with this file makes no node", "ComRender", false},
        {"a good image", RENDER, {"KZSprite", nullptr, "parts.png"}, "", "", "", true},
    };
    for (const Case& c : cases) {
        for (bool json : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (json ? " json" : " binary"));
            const std::string reason = json ? c.jsonReason : c.binaryReason;
            Source source(c.description, json, c.kind == ATTRIBUTE ? 3 : 4);
            // Captured only after the description is built, so only lines from serialize are
            // counted.
            LogCapture log;
            kaze::Component* component = c.kind == ATTRIBUTE ? static_cast<kaze::Component*>(ComAttribute::create())
                                         : c.kind == AUDIO    ? static_cast<kaze::Component*>(ComAudio::create())
                                                              : static_cast<kaze::Component*>(ComRender::create());
            const bool result = component->serialize(&source.source);
            // Read at once, before anything else can leave a refusal.
            const kaze::FileRefusal refusal = kaze::lastFileRefusal();
            // Read again in the other form.
            if (c.description.path != nullptr)
                ArmatureDataManager::getInstance()->removeArmatureFileInfo(dir.string() + "/" + c.description.path);
            // An empty reason means success with no refusal kept and nothing logged.
            if (reason.empty()) {
                EXPECT_TRUE(result);
                EXPECT_TRUE(refusal.empty()) << refusal.message();
                EXPECT_EQ(log.text(), "");
                continue;
            }
            EXPECT_EQ(result, c.result);
            EXPECT_EQ(refusal.reader, c.reader);
            // rfind at 0 tests that the kept reason starts with the expected text.
            EXPECT_EQ(refusal.reason.rfind(reason, 0), 0u) << refusal.reason;
            EXPECT_EQ(log.count(""), 1u) << "one line, and no empty one\n" << log.text();
            EXPECT_EQ(log.count(c.said != nullptr ? c.said : reason), 1u) << log.text();
            // Said by the component, naming itself, the file and the reason, unless a part said it
            // in its own words.
            const bool saidByPart = c.said != nullptr;
            // The component's own message appears only when no part said it first.
            EXPECT_EQ(log.count(refusal.message()), saidByPart ? 0u : 1u) << log.text();
            if (c.said != nullptr) {
                // The part's line is its prefix, the refused file's path, then "] error!".
                EXPECT_EQ(log.count(std::string(c.said) + refusal.file + "] error!"), 1u) << log.text();
            }
        }
    }

    // The render component's JSON read on its own: a file it cannot read or parse is said in one
    // line naming it, the reason kept.
    const struct
    {
        const char* file;
        const char* reason;
    } reads[] = {{"attributes.json", ""},
                 {"missing.json", "there is no such file"},
                 {"broken.json", "it is not a JSON object or array"},
                 {"huge.json", pastTheCap}};
    for (const auto& r : reads) {
        SCOPED_TRACE(r.file);
        LogCapture log;
        rapidjson::Document document;
        // readJson called directly, outside any description.
        const bool read = ComRender::create()->readJson(r.file, document);
        const kaze::FileRefusal refusal = kaze::lastFileRefusal();
        // A read succeeds exactly when no refusal is left.
        EXPECT_EQ(read, refusal.empty());
        EXPECT_EQ(refusal.reason, r.reason);
        EXPECT_EQ(log.count(""), read ? 0u : 1u) << log.text();
        EXPECT_EQ(log.count("ComRender: " + std::string(r.file) + " is refused: " + r.reason), read ? 0u : 1u) << log.text();
    }
}

// A component that makes nodes or plays sounds serves the main thread only: asked for from another
// thread it makes nothing and says why on that thread; the same description then works on the
// main thread. The attribute component only parses a file into itself, on any thread.
TEST_F(ComponentTest, ComponentsThatMakeNodesOrSoundsLoadOnTheMainThreadOnly)
{
    write("attributes.json", R"({"speed": 7})");
    const std::string song = audiotest::writeTone("song.wav", audiotest::kWav16, 1, 22050, 22050);
    kaze::FileUtils::getInstance()->setSearchPaths({dir.string() + "/", std::filesystem::path(song).parent_path().string() + "/"});
    KazeSound::SimpleAudioEngine* audio = KazeSound::SimpleAudioEngine::getInstance();
    audio->stopBackgroundMusic();

    // A null reason marks a component that also works off the main thread.
    struct Case
    {
        const char* reader;
        Description description;
        // The start of the reason off the main thread; null when it is taken there too.
        const char* reason;
    } const cases[] = {
        {"ComRender", {"KZSprite", nullptr, "parts.png"},
         "it was asked for on a thread other than the main one: what makes nodes loads on the main thread only"},
        {"ComAudio", {"KZBackgroundAudio", nullptr, "song.wav"},
         "it was asked for on a thread other than the main one: the sound engine is used on the main thread only"},
        {"ComAttribute", {"KZAttr", nullptr, "attributes.json"}, nullptr},
    };
    for (const Case& c : cases) {
        for (bool json : {true, false}) {
            SCOPED_TRACE(std::string(c.reader) + (json ? " json" : " binary"));
            const std::string reader = c.reader;
            Source source(c.description, json, reader == "ComAttribute" ? 3 : 4);
            kaze::Component* component = reader == "ComRender"  ? static_cast<kaze::Component*>(ComRender::create())
                                         : reader == "ComAudio" ? static_cast<kaze::Component*>(ComAudio::create())
                                                                : static_cast<kaze::Component*>(ComAttribute::create());
            // Captures lines said on the other thread as well, which the counts below rely on.
            LogCapture log;
            bool result = false;
            kaze::FileRefusal refusal;
            // The other thread writes result and refusal; join comes before they are read.
            std::thread other([&] {
                result = component->serialize(&source.source);
                // Read on the other thread, since the refusal is kept per thread, as the check
                // below on the main thread shows.
                refusal = kaze::lastFileRefusal();
            });
            other.join();
            if (c.reason == nullptr) {
                EXPECT_TRUE(result);
                EXPECT_TRUE(refusal.empty()) << refusal.message();
                EXPECT_EQ(log.text(), "");
                continue;
            }
            EXPECT_FALSE(result);
            EXPECT_EQ(refusal.reader, reader);
            const std::string path = c.description.path;
            // Compares the refusal's file with the description's path by its ending; std::min
            // keeps the start within the string when the file is shorter, which then compares the
            // whole file and fails.
            EXPECT_EQ(refusal.file.substr(refusal.file.size() - std::min(refusal.file.size(), path.size())), path)
                << refusal.file;
            EXPECT_EQ(refusal.reason, c.reason);
            EXPECT_EQ(log.count(refusal.message()), 1u) << log.text();
            EXPECT_EQ(log.count(""), 1u) << log.text();
            EXPECT_TRUE(kaze::lastFileRefusal().empty()) << "the main thread's own stays as it was";
            if (auto* render = dynamic_cast<ComRender*>(component)) {
                EXPECT_EQ(render->getNode(), nullptr);
            }
            EXPECT_FALSE(audio->isBackgroundMusicPlaying());

            // The same component and description then succeed on the main thread.
            EXPECT_TRUE(component->serialize(&source.source)) << kaze::lastFileRefusal().message();
            if (auto* render = dynamic_cast<ComRender*>(component)) {
                EXPECT_NE(render->getNode(), nullptr);
            }
            // Only the audio component starts music; it is stopped for the next case.
            EXPECT_EQ(audio->isBackgroundMusicPlaying(), reader == "ComAudio");
            audio->stopBackgroundMusic();
        }
    }
}
