/*
 * Tests UserDefault on Linux, where values live in a UserDefaultsStore file under the documents
 * directory and an older XML settings file in the caches directory may still hold keys. The cases
 * cover defaults and read-back, conversion between stored kinds, null keys, moving legacy keys
 * into the store one lookup at a time, damaged legacy files, and when values reach disk. Fixture
 * tests go through TouchedDefaults, which records each key so TearDown can clear it from the
 * shared store. The last test runs the test binary twice in child processes to show that values
 * survive from one process to the next.
 */
#include "base/UserDefault.h"

#include "platform/linux/PlatformPaths.h"
#include "platform/linux/UserDefaultsStore.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

using namespace kaze;
using namespace kaze::test;
namespace fs = std::filesystem;

namespace {

// UserDefault, remembering every key it is asked about (a read can move a legacy key into the
// store) so that they can be taken out of the process's one store again.
class TouchedDefaults
{
public:
    bool getBoolForKey(const char* key, bool defaultValue = false)
    {
        return touch(key)->getBoolForKey(key, defaultValue);
    }
    int getIntegerForKey(const char* key, int defaultValue = 0)
    {
        return touch(key)->getIntegerForKey(key, defaultValue);
    }
    double getDoubleForKey(const char* key, double defaultValue = 0.0)
    {
        return touch(key)->getDoubleForKey(key, defaultValue);
    }
    void setBoolForKey(const char* key, bool value) { touch(key)->setBoolForKey(key, value); }
    void setIntegerForKey(const char* key, int value) { touch(key)->setIntegerForKey(key, value); }
    void setDoubleForKey(const char* key, double value) { touch(key)->setDoubleForKey(key, value); }
    // flush names no key, so nothing is recorded.
    bool flush() { return UserDefault::getInstance()->flush(); }

    // Takes the touched keys out of the store, in memory and on disk.
    void forgetTouchedKeys()
    {
        UserDefaultsStore* store = UserDefaultsStore::standard();
        // An empty Value is written over each key, and synchronize then pushes the change to the
        // store file.
        for (const std::string& key : _keys)
            store->setValue(key, Value());
        store->synchronize();
        _keys.clear();
    }

private:
    UserDefault* touch(const char* key)
    {
        // A null key is passed on but not recorded; building a std::string from a null pointer is
        // undefined.
        if (key != nullptr)
            _keys.insert(key);
        return UserDefault::getInstance();
    }

    // A set, so a key touched many times is cleared once.
    std::set<std::string> _keys;
};

// The older settings file some installs still carry, and the store file the values go to.
// Every test uses keys of its own, since the process shares one store, and takes them out of
// it again, so that it runs the same the next time.
class UserDefaultTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _legacyPath = PlatformPaths::getCachesDirectory() + "UserDefault.xml";
        fs::create_directories(PlatformPaths::getCachesDirectory());
        // Removing the legacy file first keeps one left by an earlier failed run from being
        // migrated into this test.
        fs::remove(_legacyPath);
        UserDefault::getInstance(); // which also sets where isXMLFileExist looks
    }
    void TearDown() override
    {
        _defaults.forgetTouchedKeys();
        fs::remove(_legacyPath);
    }

    void writeLegacy(const std::string& xml) const { writeFileBytes(_legacyPath, xml); }
    std::string legacy() const { return readFileBytes(_legacyPath); }

    // What a fresh process would read from the store file on disk.
    static Value onDisk(const char* key)
    {
        // A second store on the same file reads it fresh, without the singleton's unsaved values.
        return UserDefaultsStore(PlatformPaths::getDocumentsDirectory() + "UserDefaults.plist").valueForKey(key);
    }

    std::string _legacyPath;
    TouchedDefaults _defaults;
};

} // namespace

TEST_F(UserDefaultTest, MissingKeysGiveTheDefaultAndWrittenKeysReadBack)
{
    EXPECT_EQ(_defaults.getIntegerForKey("plain.int", 5), 5);
    EXPECT_TRUE(_defaults.getBoolForKey("plain.bool", true));
    EXPECT_EQ(_defaults.getDoubleForKey("plain.double", 2.5), 2.5);

    _defaults.setIntegerForKey("plain.int", 7);
    _defaults.setBoolForKey("plain.bool", false);
    // 123456789012.25 is exact in a double, so it must come back unchanged.
    _defaults.setDoubleForKey("plain.double", 123456789012.25);
    EXPECT_EQ(_defaults.getIntegerForKey("plain.int", 5), 7);
    EXPECT_FALSE(_defaults.getBoolForKey("plain.bool", true));
    EXPECT_EQ(_defaults.getDoubleForKey("plain.double", 2.5), 123456789012.25);
}

TEST_F(UserDefaultTest, StoredNumbersAnswerEveryKindOfQuestion)
{
    _defaults.setDoubleForKey("mixed.real", 2.9);
    _defaults.setDoubleForKey("mixed.hugeReal", 1e300);
    _defaults.setDoubleForKey("mixed.negativeReal", -1e300);
    _defaults.setIntegerForKey("mixed.int", 3);
    _defaults.setBoolForKey("mixed.bool", true);
    _defaults.setIntegerForKey("mixed.zero", 0);

    // A real is truncated: 2.9 gives 2, and values beyond the int range stop at INT_MAX or
    // INT_MIN. true reads as 1 and 1.0.
    EXPECT_EQ(_defaults.getIntegerForKey("mixed.real"), 2);
    EXPECT_TRUE(_defaults.getBoolForKey("mixed.real"));
    EXPECT_EQ(_defaults.getIntegerForKey("mixed.hugeReal"), INT_MAX) << "saturates, never overflows";
    EXPECT_EQ(_defaults.getIntegerForKey("mixed.negativeReal"), INT_MIN);
    EXPECT_EQ(_defaults.getDoubleForKey("mixed.int"), 3.0);
    EXPECT_TRUE(_defaults.getBoolForKey("mixed.int"));
    EXPECT_EQ(_defaults.getDoubleForKey("mixed.bool"), 1.0);
    EXPECT_EQ(_defaults.getIntegerForKey("mixed.bool"), 1);
    EXPECT_FALSE(_defaults.getBoolForKey("mixed.zero", true)) << "a stored value beats the default";
}

TEST_F(UserDefaultTest, NullKeysAreIgnored)
{
    EXPECT_EQ(_defaults.getIntegerForKey(nullptr, 9), 9);
    EXPECT_TRUE(_defaults.getBoolForKey(nullptr, true));
    EXPECT_EQ(_defaults.getDoubleForKey(nullptr, 1.5), 1.5);
    // Setters with a null key must return without effect, just as the getters above return their
    // defaults.
    _defaults.setIntegerForKey(nullptr, 1);
    _defaults.setBoolForKey(nullptr, true);
    _defaults.setDoubleForKey(nullptr, 1.0);
}

TEST_F(UserDefaultTest, LegacyKeysMoveIntoTheStoreOneByOneUntilTheFileIsGone)
{
    writeLegacy("<userDefaultRoot><legacyA>12</legacyA><legacyB>true</legacyB></userDefaultRoot>");
    EXPECT_TRUE(UserDefault::isXMLFileExist());

    // The first lookup of legacyA returns 12, writes it to the store file at once and removes only
    // that element from the XML.
    EXPECT_EQ(_defaults.getIntegerForKey("legacyA", 0), 12);
    EXPECT_EQ(onDisk("legacyA").asInt(), 12) << "the migrated value is saved at once";
    EXPECT_EQ(legacy().find("legacyA"), std::string::npos) << legacy();
    EXPECT_NE(legacy().find("<legacyB>true</legacyB>"), std::string::npos) << legacy();

    EXPECT_TRUE(_defaults.getBoolForKey("legacyB", false));
    EXPECT_TRUE(UserDefault::isXMLFileExist()) << "an empty root stays until the next look-up";
    EXPECT_EQ(legacy().find("legacyB"), std::string::npos) << legacy();

    EXPECT_EQ(_defaults.getIntegerForKey("legacyA", 0), 12) << "now from the store";
    // After this third lookup the file no longer exists, its root having been left empty by the
    // second.
    EXPECT_FALSE(UserDefault::isXMLFileExist());
    EXPECT_TRUE(_defaults.getBoolForKey("legacyB", false));
}

TEST_F(UserDefaultTest, WritingALegacyKeyDropsItsOldValue)
{
    writeLegacy("<root><legacyC>99</legacyC><legacyD>1.5</legacyD></root>");
    // Setting a legacy key removes its element from the XML without reading the old 99; legacyD
    // stays there and is still migrated by the read below.
    _defaults.setIntegerForKey("legacyC", 3);
    EXPECT_EQ(legacy().find("legacyC"), std::string::npos) << legacy();
    EXPECT_EQ(_defaults.getIntegerForKey("legacyC", 0), 3);
    EXPECT_EQ(_defaults.getDoubleForKey("legacyD", 0), 1.5);
}

TEST_F(UserDefaultTest, LegacyTextsConvertAsTheOldFileWroteThem)
{
    // Booleans are true only for the exact text true, so TRUE and 1 read false; integers and reals
    // take a leading number, so 12abc gives 12, and junk gives 0, never the default 77.
    const struct
    {
        const char* key;
        const char* text;
        char kind; // 'b'ool, 'i'nt, 'd'ouble
        double expected;
    } cases[] = {
        {"textTrue", "true", 'b', 1},   {"textCaps", "TRUE", 'b', 0},   {"textOne", "1", 'b', 0},
        {"textInt", "-42", 'i', -42},   {"textJunkInt", "abc", 'i', 0}, {"textPrefix", "12abc", 'i', 12},
        {"textReal", "0.25", 'd', 0.25}, {"textJunkReal", "x", 'd', 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Each case rewrites the file with that one key, so the earlier ones are gone from it.
        writeLegacy(std::string("<root><") + c.key + ">" + c.text + "</" + c.key + "></root>");
        switch (c.kind) {
        case 'b':
            EXPECT_EQ(_defaults.getBoolForKey(c.key, true), c.expected != 0);
            break;
        case 'i':
            EXPECT_EQ(_defaults.getIntegerForKey(c.key, 77), static_cast<int>(c.expected));
            break;
        default:
            EXPECT_EQ(_defaults.getDoubleForKey(c.key, 77), c.expected);
        }
    }
}

TEST_F(UserDefaultTest, LegacyKeyWithoutTextIsDroppedAndTheStoreAnswers)
{
    _defaults.setIntegerForKey("legacyEmptyStored", 8);
    writeLegacy("<root><legacyEmpty/><legacyEmptyStored></legacyEmptyStored><other>1</other></root>");
    EXPECT_EQ(_defaults.getIntegerForKey("legacyEmpty", 4), 4);
    EXPECT_EQ(_defaults.getIntegerForKey("legacyEmptyStored", 4), 8);
    // find("legacyEmpty") also matches legacyEmptyStored, so this one check shows both elements
    // were removed while other stays.
    EXPECT_EQ(legacy().find("legacyEmpty"), std::string::npos) << legacy();
    EXPECT_NE(legacy().find("<other>1</other>"), std::string::npos) << legacy();
}

TEST_F(UserDefaultTest, DamagedLegacyFileIsReportedAndLeftAlone)
{
    // The zero-byte case builds its string with length 8 so the leading zero stays in the file.
    const struct
    {
        const char* what;
        std::string xml;
        const char* message;
    } cases[] = {
        {"empty", "", "kaze: can not read xml file\n"},
        {"zero byte first", std::string("\0<root/>", 8), "kaze: can not read xml file\n"},
        {"no root", "<?xml version=\"1.0\"?>", "kaze: read root node error\n"},
        {"cut short", "<root><legacyE>5</legacyE><legacyF>6</leg", "kaze: read root node error\n"},
        {"not XML", "legacyE=5", "kaze: read root node error\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeLegacy(c.xml);
        // Both the read and the write are captured, so the message may come from either.
        testing::internal::CaptureStdout();
        EXPECT_EQ(_defaults.getIntegerForKey("legacyE", 31), 31);
        _defaults.setIntegerForKey("legacyF", 1);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
        EXPECT_EQ(legacy(), c.xml) << "a file that cannot be parsed is never rewritten";
    }
}

TEST_F(UserDefaultTest, DestroyingTheSingletonSavesPendingValues)
{
    _defaults.setIntegerForKey("destroy.saved", 1234);
    EXPECT_EQ(onDisk("destroy.saved").getType(), Value::Type::NONE) << "setters alone do not write";
    // destroyInstance saves the pending value, and the getter after it goes through getInstance
    // again and reads 1234 back.
    UserDefault::destroyInstance();
    EXPECT_EQ(onDisk("destroy.saved").asInt(), 1234);
    EXPECT_EQ(_defaults.getIntegerForKey("destroy.saved"), 1234);
}

TEST_F(UserDefaultTest, FlushWritesTheStore)
{
    // Near 1e15 a double's spacing is 0.125, so 1e15 + 0.5 is exact and comparing with == shows
    // the file keeps every bit.
    _defaults.setDoubleForKey("flush.money", 1e15 + 0.5);
    EXPECT_TRUE(_defaults.flush());
    EXPECT_EQ(onDisk("flush.money").asDouble(), 1e15 + 0.5);
}

// One step of the two-process test below, run in a process of its own.
TEST(UserDefaultProcess, DISABLED_Step)
{
    // The DISABLED_ prefix keeps this step out of ordinary runs; it runs only when the test below
    // starts it with --gtest_also_run_disabled_tests and names the step in KAZE_SETTINGS_STEP.
    const char* step = std::getenv("KAZE_SETTINGS_STEP");
    ASSERT_NE(step, nullptr);
    UserDefault* defaults = UserDefault::getInstance();
    if (std::strcmp(step, "write") == 0) {
        defaults->setIntegerForKey("coins", 1234);
        defaults->setDoubleForKey("money", 98765432.125);
        defaults->setBoolForKey("sound", false);
        // No flush: ending the process normally must be enough.
    } else {
        EXPECT_EQ(defaults->getIntegerForKey("coins", -1), 1234);
        EXPECT_EQ(defaults->getDoubleForKey("money", -1), 98765432.125);
        EXPECT_FALSE(defaults->getBoolForKey("sound", true));
    }
}

TEST(UserDefaultProcess, ValuesSetInOneProcessReadBackInTheNext)
{
    const std::string dataHome = std::string(std::getenv("KAZE_TEST_SCRATCH")) + "/two-processes";
    fs::remove_all(dataHome); // the reading step must find only what this run wrote
    const auto run = [&](const char* step) {
        const pid_t child = fork();
        if (child == 0) {
            // XDG_DATA_HOME points the child's store into the scratch folder, where the file check
            // below looks for it.
            setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
            setenv("KAZE_SETTINGS_STEP", step, 1);
            // /proc/self/exe starts this same test binary again, filtered to the step.
            execl("/proc/self/exe", "test_base", "--gtest_filter=UserDefaultProcess.DISABLED_Step",
                  "--gtest_also_run_disabled_tests", "--gtest_brief=1", static_cast<char*>(nullptr));
            // Reached only if execl fails; _exit ends the child without running exit handlers or
            // carrying on with the parent's tests.
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // The child's exit status is 0 when its test passed; a child ended by a signal gives -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    ASSERT_EQ(run("write"), 0);
    EXPECT_TRUE(fs::exists(dataHome + "/" + PlatformPaths::getApplicationName() + "/UserDefaults.plist"));
    EXPECT_EQ(run("read"), 0);
    fs::remove_all(dataHome);
}
