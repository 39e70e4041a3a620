/*
 * Tests UserDefault, the settings singleton whose values live in a UserDefaultsStore property-list
 * file in the documents directory. A legacy UserDefault.xml in the caches directory is moved into
 * that store when the singleton is made, so tests write that file and then relaunch. Values are
 * checked through the getters, through isReadableAs and, with a separate store on the same file,
 * as a new process would read them from disk. Tests that need a fresh process re-run this test
 * program through fork and exec with their own XDG folders, to check saving at exit, folder naming
 * by program and a save that fails.
 */
#include "platform/UserDefault.h"

#include "platform/PlatformPaths.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaultsStore.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using namespace kaze;
using namespace kaze::test;
namespace fs = std::filesystem;

namespace {

// The older settings file some installs still carry, and the store file the values go to.
// Every test uses keys of its own, since the process shares one store, and the store is emptied
// after each, so that a test runs the same the next time.
class UserDefaultTest : public ::testing::Test
{
protected:
    // Removing the legacy file before getInstance keeps a file from an earlier test from being
    // moved in.
    void SetUp() override
    {
        _legacyPath = PlatformPaths::getCachesDirectory() + "UserDefault.xml";
        fs::create_directories(PlatformPaths::getCachesDirectory());
        fs::remove(_legacyPath);
        _defaults = UserDefault::getInstance();
    }
    // Empties the store so the next test starts clean: it synchronizes first so that all pending
    // values are on disk, reads back every key that was saved, sets each to an empty Value, and
    // saves again.
    void TearDown() override
    {
        fs::remove(_legacyPath);
        UserDefaultsStore* store = UserDefaultsStore::standard();
        store->synchronize();
        ValueMap saved;
        // Reads the file the store itself writes, not a path worked out here, so each key saved by
        // any test is found.
        const std::string xml = readFileBytes(store->getPath());
        PropertyList::parseValueMap(xml.data(), xml.size(), saved);
        for (const auto& entry : saved)
            store->setValue(entry.first, Value());
        store->synchronize();
    }

    void writeLegacy(const std::string& xml) const { writeFileBytes(_legacyPath, xml); }
    // What the next start of the game sees: the singleton is made anew and moves the legacy
    // file into the store.
    void relaunch()
    {
        // Destroying before getting makes getInstance build a new singleton, which is when the
        // legacy file is read.
        UserDefault::destroyInstance();
        _defaults = UserDefault::getInstance();
    }
    std::string legacy() const { return readFileBytes(_legacyPath); }

    // What a fresh process would read from the store file on disk.
    static Value onDisk(const char* key)
    {
        // The file name must match the standard store's, or this would read a different file.
        return UserDefaultsStore(PlatformPaths::getDocumentsDirectory() + "UserDefaults.plist").valueForKey(key);
    }

    // The legacy path is kept so that TearDown and the helpers can find the file SetUp removed.
    std::string _legacyPath;
    UserDefault* _defaults = nullptr;
};

} // namespace

TEST_F(UserDefaultTest, MissingKeysGiveTheDefaultAndWrittenKeysReadBack)
{
    // Missing keys return the default passed in.
    EXPECT_EQ(_defaults->getIntegerForKey("plain.int", 5), 5);
    EXPECT_TRUE(_defaults->getBoolForKey("plain.bool", true));
    EXPECT_EQ(_defaults->getDoubleForKey("plain.double", 2.5), 2.5);

    _defaults->setIntegerForKey("plain.int", 7);
    _defaults->setBoolForKey("plain.bool", false);
    _defaults->setDoubleForKey("plain.double", 123456789012.25);
    EXPECT_EQ(_defaults->getIntegerForKey("plain.int", 5), 7);
    EXPECT_FALSE(_defaults->getBoolForKey("plain.bool", true));
    EXPECT_EQ(_defaults->getDoubleForKey("plain.double", 2.5), 123456789012.25);
}

TEST_F(UserDefaultTest, StoredNumbersAnswerEveryKindOfQuestion)
{
    // Each value is stored as one kind and then read as the others.
    _defaults->setDoubleForKey("mixed.real", 2.9);
    _defaults->setDoubleForKey("mixed.hugeReal", 1e300);
    _defaults->setDoubleForKey("mixed.negativeReal", -1e300);
    _defaults->setIntegerForKey("mixed.int", 3);
    _defaults->setBoolForKey("mixed.bool", true);
    _defaults->setIntegerForKey("mixed.zero", 0);

    // Reading a real number as an integer truncates: 2.9 gives 2, and any nonzero number reads as
    // true.
    EXPECT_EQ(_defaults->getIntegerForKey("mixed.real"), 2);
    EXPECT_TRUE(_defaults->getBoolForKey("mixed.real"));
    // Out-of-range reals clamp to the int limits: 1e300 gives INT_MAX and -1e300 gives INT_MIN.
    EXPECT_EQ(_defaults->getIntegerForKey("mixed.hugeReal"), INT_MAX) << "saturates, never overflows";
    EXPECT_EQ(_defaults->getIntegerForKey("mixed.negativeReal"), INT_MIN);
    // A boolean reads as 1 in both numeric kinds.
    EXPECT_EQ(_defaults->getDoubleForKey("mixed.int"), 3.0);
    EXPECT_TRUE(_defaults->getBoolForKey("mixed.int"));
    EXPECT_EQ(_defaults->getDoubleForKey("mixed.bool"), 1.0);
    EXPECT_EQ(_defaults->getIntegerForKey("mixed.bool"), 1);
    EXPECT_FALSE(_defaults->getBoolForKey("mixed.zero", true)) << "a stored value beats the default";
}

TEST_F(UserDefaultTest, ValuesReadAsTheKindAskedForOnlyWhenTheyAreOne)
{
    using ValueKind = UserDefault::Kind;
    // Values are written straight into the store, bypassing UserDefault's setters, to reach kinds
    // those setters cannot make.
    UserDefaultsStore* store = UserDefaultsStore::standard();
    ValueMap map{{"a", Value(1)}};
    struct Case
    {
        const char* key;
        Value stored;
        bool asBoolean;
        bool asInteger;
        bool asDouble;
    };
    // An absent key can be read as any kind, because the default is answered. Integers need a
    // whole value within int range, so 1e12 and "99999999999" count only as doubles. Texts are
    // parsed, and surrounding spaces are accepted in " 42 ". Only a text equal to "true" is a
    // boolean, and maps and lists are never readable.
    const Case cases[] = {
        {"kind.absent", Value(), true, true, true},
        {"kind.bool", Value(true), true, false, false},
        {"kind.int", Value(7), false, true, true},
        {"kind.wholeReal", Value(3.0), false, true, true},
        {"kind.real", Value(2.5), false, false, true},
        {"kind.hugeReal", Value(1e12), false, false, true},
        {"kind.notANumber", Value(std::nan("")), false, false, true},
        // Texts moved over from the legacy file.
        {"kind.textTrue", Value("true"), true, false, false},
        {"kind.textWhole", Value(" 42 "), false, true, true},
        {"kind.textReal", Value("2.5"), false, false, true},
        {"kind.textWord", Value("lots"), false, false, false},
        {"kind.textEmpty", Value(""), false, false, false},
        {"kind.textHuge", Value("99999999999"), false, false, true},
        {"kind.map", Value(map), false, false, false},
        {"kind.list", Value(ValueVector{Value(1)}), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        store->setValue(c.key, c.stored);
        EXPECT_EQ(_defaults->isReadableAs(c.key, ValueKind::BOOLEAN), c.asBoolean);
        EXPECT_EQ(_defaults->isReadableAs(c.key, ValueKind::INTEGER), c.asInteger);
        EXPECT_EQ(_defaults->isReadableAs(c.key, ValueKind::DOUBLE), c.asDouble);
    }
}

TEST_F(UserDefaultTest, NullKeysAreIgnored)
{
    // Null keys return the default and the setters do nothing, with no crash.
    EXPECT_EQ(_defaults->getIntegerForKey(nullptr, 9), 9);
    EXPECT_TRUE(_defaults->getBoolForKey(nullptr, true));
    EXPECT_EQ(_defaults->getDoubleForKey(nullptr, 1.5), 1.5);
    _defaults->setIntegerForKey(nullptr, 1);
    _defaults->setBoolForKey(nullptr, true);
    _defaults->setDoubleForKey(nullptr, 1.0);
}

TEST_F(UserDefaultTest, LegacyFileMovesIntoTheStoreAtOnceAndIsDeleted)
{
    writeLegacy("<userDefaultRoot><legacyA>12</legacyA><legacyB>true</legacyB><legacyC>0.5</legacyC>"
                "</userDefaultRoot>");
    // isXMLFileExist reports the legacy file by its presence on disk.
    EXPECT_TRUE(UserDefault::isXMLFileExist());
    relaunch();
    // The move happens in getInstance itself, before any getter runs.
    EXPECT_FALSE(UserDefault::isXMLFileExist()) << "moved before any key is asked for";
    // The store is on disk before the legacy file is deleted; the values keep the legacy file's
    // text, so "true" is a string here.
    EXPECT_EQ(onDisk("legacyA").asInt(), 12) << "the store was saved before the file went";
    EXPECT_EQ(onDisk("legacyB").asString(), "true");
    EXPECT_EQ(onDisk("legacyC").asDouble(), 0.5);

    EXPECT_EQ(_defaults->getIntegerForKey("legacyA", 0), 12);
    EXPECT_TRUE(_defaults->getBoolForKey("legacyB", false));
    EXPECT_EQ(_defaults->getDoubleForKey("legacyC", 0), 0.5);
}

TEST_F(UserDefaultTest, WritingAMovedKeyReplacesItsOldValue)
{
    // Moved keys can be overwritten like any other, and the new value survives the next relaunch.
    writeLegacy("<root><legacyD>99</legacyD><legacyE>1.5</legacyE></root>");
    relaunch();
    _defaults->setIntegerForKey("legacyD", 3);
    EXPECT_EQ(_defaults->getIntegerForKey("legacyD", 0), 3);
    EXPECT_EQ(_defaults->getDoubleForKey("legacyE", 0), 1.5);
    relaunch();
    EXPECT_EQ(_defaults->getIntegerForKey("legacyD", 0), 3);
}

TEST_F(UserDefaultTest, LegacyTextsConvertAsTheOldFileWroteThem)
{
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
        {"textLongReal", "0.123456789", 'd', 0.123456789},
    };
    // All cases go into one legacy file so that a single relaunch moves them together.
    std::string xml = "<root>";
    for (const auto& c : cases)
        xml += std::string("<") + c.key + ">" + c.text + "</" + c.key + ">";
    writeLegacy(xml + "</root>");
    // Each text is then read as its kind, with a default that would show any fall-back. Only
    // "true" is true, so "TRUE" and "1" read false. A text that does not parse gives 0, not the
    // default. A number prefix such as "12abc" gives 12, and a real keeps all nine of its digits.
    relaunch();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        switch (c.kind) {
        case 'b':
            EXPECT_EQ(_defaults->getBoolForKey(c.key, true), c.expected != 0);
            break;
        case 'i':
            EXPECT_EQ(_defaults->getIntegerForKey(c.key, 77), static_cast<int>(c.expected));
            break;
        default:
            EXPECT_EQ(_defaults->getDoubleForKey(c.key, 77), c.expected);
        }
    }
}

TEST_F(UserDefaultTest, KeysWithoutTextOrAlreadyStoredKeepTheStoresAnswer)
{
    _defaults->setIntegerForKey("legacyStored", 8);
    // The stored value is flushed to disk before the legacy file is written, so it is already
    // there when the relaunch moves the file.
    ASSERT_TRUE(_defaults->flush());
    writeLegacy("<root><legacyEmpty/><legacyStored>99</legacyStored><legacyBlank></legacyBlank><other>1</other></root>");
    relaunch();
    // Elements with no text are not moved, so the default is answered for them, and a key the
    // store already holds keeps its stored value, 8, rather than the legacy 99.
    EXPECT_EQ(_defaults->getIntegerForKey("legacyEmpty", 4), 4);
    EXPECT_EQ(_defaults->getIntegerForKey("legacyBlank", 4), 4);
    EXPECT_EQ(_defaults->getIntegerForKey("legacyStored", 4), 8) << "the store's value is the newer one";
    EXPECT_EQ(_defaults->getIntegerForKey("other", 0), 1);
    EXPECT_FALSE(UserDefault::isXMLFileExist());
}

TEST_F(UserDefaultTest, DamagedLegacyFileIsReportedOnceByNameAndLeftAlone)
{
    const struct
    {
        const char* what;
        std::string xml;
    } cases[] = {
        {"empty", ""},
        {"zero byte first", std::string("\0<root/>", 8)},
        {"no root", "<?xml version=\"1.0\"?>"},
        {"cut short", "<root><legacyF>5</legacyF><legacyG>6</leg"},
        {"not XML", "legacyF=5"},
    };
    // The report names the full legacy path.
    const std::string report = "kaze: the legacy settings file " + _legacyPath + " could not be read";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeLegacy(c.xml);
        // stderr is captured across the relaunch and the later reads and write, so that a report
        // repeated by any of them would show.
        testing::internal::CaptureStderr();
        relaunch();
        // Nothing is moved from a damaged file, not even the keys that parsed before it was cut
        // short.
        EXPECT_EQ(_defaults->getIntegerForKey("legacyF", 31), 31);
        EXPECT_EQ(_defaults->getIntegerForKey("legacyG", 32), 32);
        _defaults->setIntegerForKey("legacyH", 1);
        const std::string printed = testing::internal::GetCapturedStderr();
        const size_t first = printed.find(report);
        EXPECT_NE(first, std::string::npos) << printed;
        EXPECT_EQ(printed.find(report, first + 1), std::string::npos) << "reported once: " << printed;
        // A file that cannot be parsed stays byte for byte as written, including one with a zero
        // byte.
        EXPECT_EQ(legacy(), c.xml) << "a file that cannot be parsed is never rewritten";
    }
}

TEST_F(UserDefaultTest, DestroyingTheSingletonSavesPendingValues)
{
    _defaults->setIntegerForKey("destroy.saved", 1234);
    // Setters change only memory; onDisk reads the file through a separate store.
    EXPECT_EQ(onDisk("destroy.saved").getType(), Value::Type::NONE) << "setters alone do not write";
    UserDefault::destroyInstance();
    // destroyInstance saves before the singleton goes, and the next instance reads the value back.
    EXPECT_EQ(onDisk("destroy.saved").asInt(), 1234);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("destroy.saved"), 1234);
}

TEST_F(UserDefaultTest, FlushWritesTheStore)
{
    // 1e15 + 0.5 is exact in a double, since the spacing of doubles near 1e15 is 0.125, so the
    // store must keep full precision.
    _defaults->setDoubleForKey("flush.money", 1e15 + 0.5);
    EXPECT_TRUE(_defaults->flush());
    EXPECT_EQ(onDisk("flush.money").asDouble(), 1e15 + 0.5);
}

// Runs one of the disabled steps below in a process of its own, with its own settings folders
// and the environment given, as this program or as the copy of it at `program`; answers its
// exit status.
static int runStep(const char* test, const std::string& home, const std::vector<std::pair<const char*, std::string>>& env,
                   const std::string& program = "/proc/self/exe")
{
    // The child points both settings folders at home, so it never touches the settings of the
    // running tests.
    const pid_t child = fork();
    if (child == 0) {
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
        for (const auto& variable : env)
            setenv(variable.first, variable.second.c_str(), 1);
        const std::string filter = std::string("--gtest_filter=") + test;
        const std::string name = fs::path(program).filename().string();
        // argv[0] is the program's file name, so a renamed copy runs under its new name; the
        // filter runs just one disabled test.
        execl(program.c_str(), name.c_str(), filter.c_str(), "--gtest_also_run_disabled_tests", "--gtest_brief=1",
              static_cast<char*>(nullptr));
        // Reached only if exec fails; 127 cannot pass as success.
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal answers -1, so it never counts as a pass.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One step of the two-process test below, run in a process of its own.
TEST(UserDefaultProcess, DISABLED_Step)
{
    // Set only by runStep; run directly, this step fails here.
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
    // Both steps share one home, so the read step sees the file the write step left.
    const std::string home = std::string(std::getenv("KAZE_TEST_SCRATCH")) + "/two-processes";
    ASSERT_EQ(runStep("UserDefaultProcess.DISABLED_Step", home, {{"KAZE_SETTINGS_STEP", "write"}}), 0);
    // The store lives in a folder named after the application under XDG_DATA_HOME.
    EXPECT_TRUE(fs::exists(home + "/data/" + PlatformPaths::getApplicationName() + "/UserDefaults.plist"));
    EXPECT_EQ(runStep("UserDefaultProcess.DISABLED_Step", home, {{"KAZE_SETTINGS_STEP", "read"}}), 0);
}

// A program that keeps one setting and never names itself.
TEST(UserDefaultProcess, DISABLED_KeepOneSetting)
{
    // Run as "probe-one" or "probe two", this sets a key that the parent then looks for under that
    // name.
    UserDefault::getInstance()->setIntegerForKey("probeHighScore", 7);
    EXPECT_TRUE(UserDefault::getInstance()->flush());
}

TEST(UserDefaultProcess, EachProgramKeepsItsSettingsInAFolderOfItsOwnName)
{
    const std::string home = std::string(std::getenv("KAZE_TEST_SCRATCH")) + "/program-names";
    fs::create_directories(home + "/bin");
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const char* const names[] = {"probe-one", "probe two"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // This program under another name: linked where it can be, else copied.
        const fs::path program = fs::path(home) / "bin" / name;
        std::error_code error;
        // A hard link keeps the file name the child runs under, with no copy; copying is used only
        // when linking fails.
        fs::create_hard_link(self, program, error);
        if (error) {
            ASSERT_TRUE(fs::copy_file(self, program, error)) << error.message();
        }
        ASSERT_EQ(runStep("UserDefaultProcess.DISABLED_KeepOneSetting", home, {}, program.string()), 0);
        // Each copy's store is in a folder named exactly as the program, even one with a space in
        // it.
        const std::string store = home + "/data/" + name + "/UserDefaults.plist";
        ASSERT_TRUE(fs::exists(store));
        EXPECT_EQ(UserDefaultsStore(store).valueForKey("probeHighScore").asInt(), 7);
    }
    // Neither wrote into the game's folder, nor into the one of the program they were copied from.
    std::vector<std::string> folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(home + "/data"))
        folders.push_back(entry.path().filename().string());
    std::sort(folders.begin(), folders.end());
    // Only the two programs' folders exist, so nothing was written under the running program's own
    // name.
    EXPECT_EQ(folders, (std::vector<std::string>{"probe two", "probe-one"}));
}

// A start of the game that reads one setting, on a disk that takes files of at most
// KAZE_FILE_SIZE_LIMIT bytes when that is set.
TEST(UserDefaultProcess, DISABLED_Start)
{
    if (const char* limit = std::getenv("KAZE_FILE_SIZE_LIMIT")) {
        // Without this, a write past RLIMIT_FSIZE would raise SIGXFSZ and kill the step.
        signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of ending the process
        // Both limits are set to the same byte count, so the step cannot raise its own limit
        // again.
        const rlim_t bytes = std::strtoul(limit, nullptr, 10);
        const rlimit full{bytes, bytes};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    }
    // k0 answers 0 even when the store could not be saved.
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("k0", -1), 0);
}

TEST(UserDefaultProcess, ADiskTooFullToSaveTheStoreLosesNoLegacyKey)
{
    const std::string home = std::string(std::getenv("KAZE_TEST_SCRATCH")) + "/full-disk";
    const std::string name = PlatformPaths::getApplicationName();
    const std::string legacyPath = home + "/cache/" + name + "/UserDefault.xml";
    const std::string storePath = home + "/data/" + name + "/UserDefaults.plist";
    std::string xml = "<userDefaultRoot>";
    // 300 keys give a store far larger than the 2048-byte limit, so its save fails partway.
    for (int i = 0; i < 300; ++i)
        xml += "<k" + std::to_string(i) + ">" + std::to_string(i) + "</k" + std::to_string(i) + ">";
    xml += "</userDefaultRoot>";
    fs::create_directories(fs::path(legacyPath).parent_path());
    writeFileBytes(legacyPath, xml);

    // Room for a file the size of a few keys, not for all of them.
    ASSERT_EQ(runStep("UserDefaultProcess.DISABLED_Start", home, {{"KAZE_FILE_SIZE_LIMIT", "2048"}}), 0);
    // No key may be missing from both files: each must still be in the legacy text or be stored
    // with its own value.
    const auto everyKeyIsOnDisk = [&]() -> ::testing::AssertionResult {
        const std::string legacyText = fs::exists(legacyPath) ? readFileBytes(legacyPath) : std::string();
        UserDefaultsStore store(storePath);
        for (int i = 0; i < 300; ++i) {
            const std::string key = "k" + std::to_string(i);
            const bool inLegacy = legacyText.find("<" + key + ">" + std::to_string(i) + "</" + key + ">") != std::string::npos;
            const Value stored = store.valueForKey(key);
            // A key that is in neither file was deleted from the legacy file before the store held
            // it.
            if (!inLegacy && (stored.getType() == Value::Type::NONE || stored.asInt() != i))
                return ::testing::AssertionFailure() << key << " is lost";
        }
        return ::testing::AssertionSuccess();
    };
    EXPECT_TRUE(everyKeyIsOnDisk());

    // With room again, the next start moves the file.
    ASSERT_EQ(runStep("UserDefaultProcess.DISABLED_Start", home, {}), 0);
    // The second start runs with no limit, so the store saves fully and the legacy file can then
    // go.
    EXPECT_TRUE(everyKeyIsOnDisk());
    EXPECT_FALSE(fs::exists(legacyPath));
}
