// How an armature data file that cannot be used, or is used only in part, says so: one log line
// naming the file and the reason, the reason kept for the caller, whatever the file's form.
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

// Per form: a missing file, a damaged one, one past a cap, one naming a file outside its folder
// and a good one, each loaded through the data manager. A file refused or cut says one line
// naming it; the reason is the caller's to ask for; a good file says nothing and leaves no
// reason behind.
TEST(ArmatureRefusal, EachFormSaysWhyOnceAndKeepsTheReason)
{
    const std::filesystem::path dir = std::filesystem::path(std::getenv("KAZE_TEST_SCRATCH")) / "refusals";
    std::filesystem::create_directories(dir);
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();

    enum Content
    {
        MISSING,
        DAMAGED,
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

            LogCapture log;
            manager->addArmatureFileInfo(path);
            const kaze::FileRefusal& refusal = kaze::lastFileRefusal();
            EXPECT_EQ(manager->getArmatureData("a0") != nullptr, c.taken);
            if (c.reason[0] == '\0') {
                EXPECT_TRUE(refusal.empty()) << refusal.message();
                EXPECT_EQ(log.text(), "");
            } else {
                EXPECT_EQ(refusal.reader, "armature file");
                EXPECT_EQ(refusal.file, path);
                EXPECT_EQ(refusal.reason.rfind(c.reason, 0), 0u) << refusal.reason;
                EXPECT_EQ(log.count(path), 1u) << log.text();
                EXPECT_EQ(log.count(path + " is refused: " + c.reason) == 1, !c.taken) << log.text();
            }
            manager->removeArmatureFileInfo(path);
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
