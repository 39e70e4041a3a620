// How an armature data file that cannot be used, or is used only in part, says so: one log line
// naming the file and the reason, the reason kept for the caller, whatever the file's form.
#include "ArmatureFixture.h"

#include "base/FileRefusal.h"
#include "editor-support/armature/ArmatureData.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/DataReaderHelper.h"
#include "support/ArmatureFiles.h"
#include "support/LogCapture.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

using namespace kazestudio;
namespace af = armaturefiles;

namespace {

// `armatures` armatures "a0", "a1", ... of `bones` bones each, and the sprite sheet `named`
// (JSON and binary only: XML names no sheets).
af::Tree armatureFile(int armatures, int bones, const std::string& named)
{
    std::vector<af::Tree> list;
    for (int a = 0; a < armatures; ++a) {
        std::vector<af::Tree> boneList;
        for (int b = 0; b < bones; ++b)
            boneList.push_back(af::object("", {af::text("name", "b" + std::to_string(b))}));
        list.push_back(af::armature("a" + std::to_string(a), 0.3, std::move(boneList)));
    }
    std::vector<af::Tree> members{af::array("armature_data", std::move(list))};
    if (!named.empty())
        members.push_back(af::array("config_file_path", {af::text("", named)}));
    return af::object("", std::move(members));
}

std::string armatureXml(int armatures, int bones)
{
    std::string xml = "<skeleton version=\"2.0\"><armatures>";
    for (int a = 0; a < armatures; ++a) {
        xml += "<armature name=\"a" + std::to_string(a) + "\">";
        for (int b = 0; b < bones; ++b)
            xml += "<b name=\"b" + std::to_string(b) + "\"/>";
        xml += "</armature>";
    }
    return xml + "</armatures></skeleton>";
}

} // namespace

// Per form: a missing file, a damaged one, one too long to be read whole, one past a cap, one
// naming a file outside its folder and a good one, each loaded through the data manager. A file
// refused or cut says one line naming the reader, the file and the reason; the reason is the
// caller's to ask for; a good file says nothing and leaves no reason behind.
TEST(ArmatureRefusal, EachFormSaysWhyOnceAndKeepsTheReason)
{
    const std::filesystem::path dir = std::filesystem::path(std::getenv("KAZE_TEST_SCRATCH")) / "refusals";
    std::filesystem::create_directories(dir);
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();

    enum Content
    {
        MISSING,
        DAMAGED,
        TOO_LONG,
        OVER_A_CAP,
        NAMES_OUTSIDE,
        GOOD,
    };
    struct Case
    {
        const char* what;
        Content content;
        // The start of the reason (empty: none).
        const char* reason;
        // Whether the file is taken (its first armature registered).
        bool taken;
    };
    const Case cases[] = {
        {"missing", MISSING, "there is no such file", false},
        {"damaged", DAMAGED, "it is not ", false},
        // A good file with a sparse tail: past the 16 MiB of the text forms, the 129 MiB a
        // binary file's container holds with its header.
        {"too long", TOO_LONG, nullptr, false},
        {"over a cap", OVER_A_CAP, "more than 16384 bones: the rest are left out", true},
        {"naming a file outside", NAMES_OUTSIDE, "the file name '../secret.plist' is refused", true},
        {"good", GOOD, "", true},
    };
    for (const std::string format : {"xml", "json", "csb"}) {
        for (const Case& c : cases) {
            if (format == "xml" && c.content == NAMES_OUTSIDE)
                continue; // an XML file names no other file
            SCOPED_TRACE(format + ": " + c.what);
            const std::string path = (dir / (std::string(c.what) + "." + format)).string();
            // 70 armatures of 250 bones: past the file's 16,384 bones (a binary list holds 255).
            const int armatures = c.content == OVER_A_CAP ? 70 : 1;
            const int bones = c.content == OVER_A_CAP ? 250 : 2;
            const af::Tree tree = armatureFile(armatures, bones, c.content == NAMES_OUTSIDE ? "../secret.plist" : "");
            std::string bytes = format == "xml" ? armatureXml(armatures, bones)
                                : format == "json" ? af::toJson(tree)
                                                   : af::toCsbText(tree);
            if (c.content == DAMAGED)
                bytes = format == "csb" ? bytes.substr(0, bytes.size() / 2) : bytes.substr(0, bytes.size() - 3) + "<{[";
            if (c.content != MISSING)
                kaze::test::writeFileBytes(path, bytes);
            const std::string reason = c.content != TOO_LONG ? c.reason
                                       : format == "csb"
                                           ? "it is 135,266,305 bytes long, past the 129 MiB this reader takes"
                                           : "it is 16,777,217 bytes long, past the 16 MiB this reader takes";
            if (c.content == TOO_LONG)
                std::filesystem::resize_file(path, (format == "csb" ? 129u << 20 : 16u << 20) + 1);

            LogCapture log;
            manager->addArmatureFileInfo(path);
            const kaze::FileRefusal& refusal = kaze::lastFileRefusal();
            EXPECT_EQ(manager->getArmatureData("a0") != nullptr, c.taken);
            if (reason.empty()) {
                EXPECT_TRUE(refusal.empty()) << refusal.message();
                EXPECT_EQ(log.text(), "");
            } else {
                EXPECT_EQ(refusal.reader, "armature file");
                EXPECT_EQ(refusal.file, path);
                EXPECT_EQ(refusal.taken, c.taken);
                EXPECT_EQ(refusal.reason.rfind(reason, 0), 0u) << refusal.reason;
                EXPECT_EQ(log.count(path), 1u) << log.text();
                EXPECT_EQ(log.count("armature file: " + path + (c.taken ? ": " : " is refused: ") + reason), 1u)
                    << log.text();
            }
            manager->removeArmatureFileInfo(path);
            std::filesystem::remove(path);
        }
    }
}

// A file of no armature form is refused by its name; one read before is taken again without a
// word and leaves the last load's reason behind it empty.
TEST(ArmatureRefusal, OtherNamesAreRefusedAndAFileReadBeforeSaysNothing)
{
    const std::filesystem::path dir = std::filesystem::path(std::getenv("KAZE_TEST_SCRATCH")) / "refusals";
    std::filesystem::create_directories(dir);
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    const std::string json = af::toJson(armatureFile(1, 1, ""));
    for (const std::string name : {"hero.txt", "hero"}) {
        SCOPED_TRACE(name);
        const std::string path = (dir / name).string();
        kaze::test::writeFileBytes(path, json);
        LogCapture log;
        manager->addArmatureFileInfo(path);
        EXPECT_EQ(log.count(path + " is refused: its name ends in none of .xml, .json, .exportjson and .csb"), 1u)
            << log.text();
        EXPECT_EQ(kaze::lastFileRefusal().file, path);
        manager->removeArmatureFileInfo(path);
    }

    const std::string path = (dir / "twice.json").string();
    kaze::test::writeFileBytes(path, json);
    manager->addArmatureFileInfo(path);
    manager->addArmatureFileInfo((dir / "missing.json").string());
    EXPECT_FALSE(kaze::lastFileRefusal().empty());
    LogCapture log;
    manager->addArmatureFileInfo(path);
    EXPECT_TRUE(kaze::lastFileRefusal().empty()) << kaze::lastFileRefusal().message();
    EXPECT_EQ(log.text(), "");
    EXPECT_NE(manager->getArmatureData("a0"), nullptr);
    manager->removeArmatureFileInfo(path);
    manager->removeArmatureFileInfo((dir / "missing.json").string());
}

// The decoding entry points, handed a file's bytes, refuse them the same way, under the
// context's file name.
TEST(ArmatureRefusal, DecodingEntryPointsRefuseUnderTheContextsName)
{
    DataReaderHelper* reader = DataReaderHelper::getInstance();
    using Decode = void (DataReaderHelper::*)(const std::string&, DataReadContext&);
    const struct
    {
        const char* file;
        Decode decode;
        const char* bytes;
        const char* reason;
    } cases[] = {
        {"broken.xml", &DataReaderHelper::addDataFromXml, "<skeleton><armatures>", "it is not XML: "},
        {"empty.xml", &DataReaderHelper::addDataFromXml, "", "it is not XML: "},
        {"broken.json", &DataReaderHelper::addDataFromJson, "{\"armature_data\": [", "it is not a JSON object or array"},
        {"broken.csb", &DataReaderHelper::addDataFromBinary, "garbage", "it is not a whole binary editor file"},
        {"list.csb", &DataReaderHelper::addDataFromBinary, nullptr, "its root is not an object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        DataReadContext context;
        context.filename = c.file;
        LogCapture log;
        (reader->*c.decode)(c.bytes != nullptr ? std::string(c.bytes) : af::toCsbText(af::array("", {af::number("", 1)})),
                            context);
        EXPECT_EQ(kaze::lastFileRefusal().file, c.file);
        EXPECT_EQ(kaze::lastFileRefusal().reason.rfind(c.reason, 0), 0u) << kaze::lastFileRefusal().reason;
        EXPECT_EQ(log.count(std::string("armature file: ") + c.file + " is refused: " + c.reason), 1u) << log.text();
    }
}

// Armature data belongs to the main thread (the data manager's maps, the sprite sheets a file
// loads): every entry point that reads a file refuses a call from another thread, on that
// thread, and registers nothing; the same load on the main thread then reads the file.
TEST(ArmatureRefusal, EntryPointsRefuseAnotherThread)
{
    const std::filesystem::path dir = std::filesystem::path(std::getenv("KAZE_TEST_SCRATCH")) / "refusals";
    std::filesystem::create_directories(dir);
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    DataReaderHelper* reader = DataReaderHelper::getInstance();
    const af::Tree tree = armatureFile(1, 2, "");
    const std::string json = af::toJson(tree);
    const std::string csb = af::toCsbText(tree);
    const std::string xml = armatureXml(1, 2);

    const std::string path = (dir / "threaded.json").string();
    kaze::test::writeFileBytes(path, json);
    auto decode = [](void (DataReaderHelper::*decoder)(const std::string&, DataReadContext&), std::string bytes,
                     std::string file) {
        return [=] {
            DataReadContext context;
            context.filename = file;
            (DataReaderHelper::getInstance()->*decoder)(bytes, context);
        };
    };
    const struct
    {
        const char* entryPoint;
        std::string file;
        std::function<void()> load;
        std::function<void()> unload;
    } cases[] = {
        {"ArmatureDataManager::addArmatureFileInfo", path, [&] { manager->addArmatureFileInfo(path); },
         [&] { manager->removeArmatureFileInfo(path); }},
        {"DataReaderHelper::addDataFromFile", path, [&] { reader->addDataFromFile(path); },
         [&] { manager->removeArmatureFileInfo(path); }},
        {"DataReaderHelper::addDataFromXml", "given.xml", decode(&DataReaderHelper::addDataFromXml, xml, "given.xml"),
         [&] { manager->removeArmatureFileInfo("given.xml"); }},
        {"DataReaderHelper::addDataFromJson", "given.json",
         decode(&DataReaderHelper::addDataFromJson, json, "given.json"),
         [&] { manager->removeArmatureFileInfo("given.json"); }},
        {"DataReaderHelper::addDataFromBinary", "given.csb",
         decode(&DataReaderHelper::addDataFromBinary, csb, "given.csb"),
         [&] { manager->removeArmatureFileInfo("given.csb"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entryPoint);
        LogCapture log;
        kaze::FileRefusal refusal;
        std::thread other([&] {
            c.load();
            refusal = kaze::lastFileRefusal();
        });
        other.join();
        EXPECT_EQ(manager->getArmatureData("a0"), nullptr);
        EXPECT_EQ(refusal.reader, "armature file");
        EXPECT_EQ(refusal.file, c.file);
        EXPECT_FALSE(refusal.taken);
        EXPECT_EQ(refusal.reason.rfind("it was asked for on a thread other than the main one", 0), 0u) << refusal.reason;
        EXPECT_EQ(log.count("armature file: " + c.file + " is refused: it was asked for on a thread"), 1u) << log.text();

        c.load();
        EXPECT_TRUE(kaze::lastFileRefusal().empty()) << kaze::lastFileRefusal().message();
        EXPECT_NE(manager->getArmatureData("a0"), nullptr);
        c.unload();
    }
}

// Bones whose parent cannot be theirs (their own, a missing one, one leading round a loop) and
// bones of a name taken before load safely; the file says each kind once, in every form, and
// the armature built from it does what the line says.
TEST_F(ArmatureTest, BonesWithoutAUsableParentAreSaidOncePerKind)
{
    struct BoneRow
    {
        const char* name;
        const char* parent;
        int z;
    };
    const struct
    {
        const char* what;
        std::vector<BoneRow> bones;
        // What the file leaves out ("": nothing).
        const char* said;
        // The armature's bones without a parent, and the bones, each in the armature's order.
        std::vector<std::string> topBones;
        std::vector<std::string> boneOrder;
        // The z of the bone "a" built.
        int zOfA;
    } cases[] = {
        {"their own parents", {{"a", "", 0}, {"b", "b", 0}, {"c", "c", 0}},
         "bones whose parent is themselves are left without a parent", {"a", "b", "c"}, {"a", "b", "c"}, 0},
        {"missing parents", {{"a", "", 0}, {"b", "ghost", 0}, {"c", "nobody", 0}, {"d", "b", 0}},
         "bones whose parent is not in their armature are left without a parent", {"a", "b", "c"},
         {"a", "b", "c", "d"}, 0},
        // The loop a, b, c and the loop d, e: each built from its first bone up, so that the
        // last one reached is the loop's top.
        {"loops of parents", {{"a", "b", 0}, {"b", "c", 0}, {"c", "a", 0}, {"d", "e", 0}, {"e", "d", 0}},
         "bones whose parents lead round in a loop: one bone of each loop is left without a parent", {"c", "e"},
         {"c", "b", "a", "e", "d"}, 0},
        // The later bone of a name takes the earlier one's place and keys.
        {"names taken twice", {{"a", "", 1}, {"b", "a", 1}, {"a", "", 7}, {"c", "a", 0}, {"b", "a", 7}},
         "bones named as an earlier bone of their armature replace that bone", {"a"}, {"a", "b", "c"}, 7},
        {"a good tree", {{"a", "", 0}, {"b", "a", 0}, {"c", "b", 0}}, "", {"a"}, {"a", "b", "c"}, 0},
    };
    int number = 0;
    for (const auto& c : cases) {
        const std::string name = "parents" + std::to_string(number++);
        std::vector<af::Tree> bones;
        std::string xml = "<skeleton version=\"2.0\"><armatures><armature name=\"" + name + "\">";
        for (const BoneRow& b : c.bones) {
            bones.push_back(af::object("", {af::text("name", b.name), af::text("parent", b.parent), af::number("z", b.z)}));
            xml += std::string("<b name=\"") + b.name + "\" z=\"" + std::to_string(b.z) + "\""
                   + (b.parent[0] != '\0' ? std::string(" parent=\"") + b.parent + "\"" : std::string()) + "/>";
        }
        xml += "</armature></armatures></skeleton>";
        const af::Tree tree = af::object("", {af::array("armature_data", {af::armature(name, 0.3, bones)})});
        for (const std::string format : {"xml", "json", "csb"}) {
            SCOPED_TRACE(std::string(c.what) + " " + format);
            const std::string file = name + "." + format;
            write(file, format == "xml" ? xml : format == "json" ? af::toJson(tree) : af::toCsbText(tree));
            LogCapture log;
            manager->addArmatureFileInfo(file);
            const kaze::FileRefusal& refusal = kaze::lastFileRefusal();
            if (c.said[0] == '\0') {
                EXPECT_TRUE(refusal.empty()) << refusal.message();
                EXPECT_EQ(log.text(), "");
            } else {
                EXPECT_TRUE(refusal.taken);
                EXPECT_EQ(refusal.reason, c.said);
                EXPECT_EQ(log.count(c.said), 1u) << log.text();
                EXPECT_EQ(log.count("armature file: " + file + ": " + c.said), 1u) << log.text();
            }

            kazestudio::Armature* armature = kazestudio::Armature::create(name);
            ASSERT_NE(armature, nullptr);
            std::vector<std::string> top;
            for (const kazestudio::Bone* bone : armature->getTopBoneList()) {
                top.push_back(bone->getName());
                EXPECT_EQ(bone->getParentBone(), nullptr);
            }
            EXPECT_EQ(top, c.topBones);
            std::vector<std::string> order;
            for (const kazestudio::Bone* bone : armature->getBoneList())
                order.push_back(bone->getName());
            EXPECT_EQ(order, c.boneOrder);
            EXPECT_EQ(armature->getBone("a")->getBoneData()->zOrder, c.zOfA);
            manager->removeArmatureFileInfo(file);
        }
    }
}
