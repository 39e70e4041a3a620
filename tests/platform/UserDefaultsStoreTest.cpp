/*
 * Tests that UserDefaultsStore keeps its values across reopening and survives crashes, damaged
 * files and failed writes. Each test works in its own folder under the directory named by
 * KAZE_TEST_SCRATCH, which the fixture's SetUp empties first. A typical test opens a store,
 * changes values with setValue, saves with synchronize, then opens the same path again to see what
 * reached disk. Stderr is captured around opening and saving, both to check the store's messages
 * and to keep expected complaints out of the test output. The crash test forks a child, and a
 * seccomp filter kills that child at its first rename.
 */
#include "platform/UserDefaultsStore.h"

#include "support/LogCapture.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace kaze;
using namespace kaze::test;
namespace fs = std::filesystem;

namespace {

// Makes the calling process die at its next rename, as a power cut or a kill would stop it
// between writing the new store and putting it in place.
bool dieAtNextRename()
{
    // The first instruction loads the system call number from seccomp_data, so each later
    // comparison tests which call is being made.
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    // __NR_rename is not defined on every architecture, hence the #ifdef. renameat and renameat2
    // are also covered, because a library rename may be carried out through either of them.
    for (long call : {
#ifdef __NR_rename
             static_cast<long>(__NR_rename),
#endif
             static_cast<long>(__NR_renameat), static_cast<long>(__NR_renameat2)}) {
        // On a match (jt 0) the filter falls through to the kill just below; otherwise (jf 1) it
        // skips the kill and moves to the next comparison. With all three calls the program has 1
        // + 3*2 + 1 = 8 instructions.
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(call), 0, 1));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    // sock_fprog only points at the vector's buffer, so the vector must still be alive when
    // PR_SET_SECCOMP is called.
    sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    // An unprivileged process may install a filter only after PR_SET_NO_NEW_PRIVS. A false result
    // tells the caller that the filter is unavailable, so the test can be skipped instead of
    // failing.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
        && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// A private folder per test, with the store file's path in it.
class UserDefaultsStoreTest : public ::testing::Test
{
protected:
    // Because the folder is named after the running test and wiped first, no files left by an
    // earlier run or another test can change the outcome. If the ASSERT fails, the test body does
    // not run.
    void SetUp() override
    {
        const char* scratch = std::getenv("KAZE_TEST_SCRATCH");
        ASSERT_NE(scratch, nullptr);
        _dir = fs::path(scratch) / "store" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        _path = (_dir / "UserDefaults.plist").string();
    }

    // Files in the folder besides the store.
    std::vector<std::string> otherFiles() const
    {
        std::vector<std::string> names;
        // The full path strings are compared, and _path is built from _dir, so only the store
        // itself is skipped. Folders and symlinks are listed along with plain files.
        for (const auto& entry : fs::directory_iterator(_dir)) {
            if (entry.path().string() != _path)
                names.push_back(entry.path().filename().string());
        }
        return names;
    }

    // Holds the per-test folder; it is removed and recreated by SetUp and by tests that loop over
    // cases.
    fs::path _dir;
    // The store's file path inside _dir, kept as a string so messages can be matched against it.
    std::string _path;
};

} // namespace

TEST_F(UserDefaultsStoreTest, ValuesSurviveReopening)
{
    {
        UserDefaultsStore store(_path);
        EXPECT_EQ(store.valueForKey("coins").getType(), Value::Type::NONE);
        EXPECT_FALSE(fs::exists(_path)) << "nothing is written before there is something to keep";
        // Written as -2147483647 - 1 because 2147483648 is not an int literal; the smallest int,
        // 0.1 and 1e300 check that integers and doubles round-trip exactly.
        store.setValue("coins", Value(-2147483647 - 1));
        store.setValue("money", Value(0.1));
        store.setValue("huge", Value(1e300));
        store.setValue("sound", Value(true));
        store.setValue("music", Value(false));
        EXPECT_TRUE(store.synchronize());
        // The reopened store reads 42, not the saved minimum, which shows the store writes pending
        // changes when it is destroyed.
        store.setValue("coins", Value(42)); // unsaved: written when the store goes away
    }
    UserDefaultsStore reopened(_path);
    EXPECT_EQ(reopened.valueForKey("coins").asInt(), 42);
    EXPECT_EQ(reopened.valueForKey("money").getType(), Value::Type::DOUBLE);
    // EXPECT_EQ rather than a near comparison: 0.1 must come back as the very same double, so the
    // store must write enough digits.
    EXPECT_EQ(reopened.valueForKey("money").asDouble(), 0.1);
    EXPECT_EQ(reopened.valueForKey("huge").asDouble(), 1e300);
    EXPECT_EQ(reopened.valueForKey("sound").getType(), Value::Type::BOOLEAN);
    EXPECT_TRUE(reopened.valueForKey("sound").asBool());
    EXPECT_FALSE(reopened.valueForKey("music").asBool());
    EXPECT_TRUE(otherFiles().empty()) << "no temporary file is left behind";
}

TEST_F(UserDefaultsStoreTest, CrashBetweenWritingAndRenamingKeepsThePreviousStore)
{
    {
        UserDefaultsStore store(_path);
        store.setValue("coins", Value(100));
        ASSERT_TRUE(store.synchronize());
    }
    // The saved bytes, compared later to prove the store file was never touched by the killed
    // writer.
    const std::string before = readFileBytes(_path);

    // The save runs in a child so that the kill at rename ends only the child, not the test
    // runner.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        UserDefaultsStore store(_path);
        store.setValue("coins", Value(999));
        store.setValue("extra", Value(true));
        // Exit code 3 is how the child tells the parent that no filter could be installed.
        if (!dieAtNextRename())
            _exit(3);
        store.synchronize();
        // _exit skips atexit handlers and destructors, so the child never runs test-framework
        // cleanup that belongs to the parent.
        _exit(0); // not reached when the rename stops the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
        GTEST_SKIP() << "no system-call filter here to stop the process at the rename";
    // Being killed by a signal means the child reached the rename after writing its temporary
    // file.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer should have died at its rename";

    EXPECT_EQ(readFileBytes(_path), before) << "the store file itself was never written";
    // Exactly one extra file must exist: the temporary file written before the rename.
    ASSERT_EQ(otherFiles().size(), 1u) << "the new contents had reached a temporary file";
    const std::string temporary = readFileBytes(_dir / otherFiles()[0]);
    // Finding 999 in it shows the new contents were fully written before the process died.
    EXPECT_NE(temporary.find("999"), std::string::npos) << temporary;

    // Reopening prints the name of each temporary file it removes, as the last test checks, so
    // that output is captured here.
    testing::internal::CaptureStderr();
    UserDefaultsStore reopened(_path);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(reopened.valueForKey("coins").asInt(), 100);
    EXPECT_EQ(reopened.valueForKey("extra").getType(), Value::Type::NONE);
    EXPECT_TRUE(otherFiles().empty()) << "reopening removes the unfinished write's temporary file";
    reopened.setValue("coins", Value(101));
    EXPECT_TRUE(reopened.synchronize()) << "a leftover temporary file does not block later saves";
    EXPECT_EQ(UserDefaultsStore(_path).valueForKey("coins").asInt(), 101);
}

TEST_F(UserDefaultsStoreTest, DamagedStoreIsSetAsideAndReported)
{
    // Each case holds contents the store cannot accept: unparsable text, a truncated document, an
    // empty file, a root that is not a dict, and a key with no value.
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not XML", "coins=100"},
        {"cut short", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>coins</key><integer>1"},
        {"empty", ""},
        {"an array at the root", "<plist version=\"1.0\"><array><integer>1</integer></array></plist>"},
        {"binary noise", std::string("\0\x01\xff\xfe bplist00", 14)},
        {"a key without a value", "<plist version=\"1.0\"><dict><key>coins</key></dict></plist>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty folder, so a .corrupt file from an earlier case cannot
        // push this one to another name.
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        writeFileBytes(_path, c.bytes);

        testing::internal::CaptureStderr();
        {
            UserDefaultsStore store(_path);
            EXPECT_EQ(store.valueForKey("coins").getType(), Value::Type::NONE) << "starts from defaults";
            store.setValue("coins", Value(5));
            EXPECT_TRUE(store.synchronize());
        }
        const std::string printed = testing::internal::GetCapturedStderr();
        // Opening a damaged store must report it with this exact sentence, naming the path.
        EXPECT_NE(printed.find("kaze: the settings store " + _path + " could not be read"), std::string::npos)
            << printed;

        // The damaged file is moved to path + ".corrupt" byte for byte, and the new save then
        // lands at the original path.
        EXPECT_EQ(readFileBytes(_path + ".corrupt"), c.bytes) << "the damaged file is kept as it was";
        EXPECT_EQ(UserDefaultsStore(_path).valueForKey("coins").asInt(), 5);
    }
}

TEST_F(UserDefaultsStoreTest, EarlierDamagedCopiesAreNeverReplaced)
{
    // With .corrupt already taken, the next damaged file goes to .corrupt.1 and the older copy is
    // left as it was.
    writeFileBytes(_path + ".corrupt", "first damage");
    writeFileBytes(_path, "second damage");
    testing::internal::CaptureStderr();
    UserDefaultsStore store(_path);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(readFileBytes(_path + ".corrupt"), "first damage");
    EXPECT_EQ(readFileBytes(_path + ".corrupt.1"), "second damage");
}

TEST_F(UserDefaultsStoreTest, DirectoryInPlaceOfTheStoreIsSetAside)
{
    // A folder at the store's path counts as damage; the whole folder, contents included, is moved
    // to .corrupt.
    fs::create_directories(fs::path(_path) / "inside");
    testing::internal::CaptureStderr();
    {
        UserDefaultsStore store(_path);
        store.setValue("coins", Value(7));
        EXPECT_TRUE(store.synchronize());
    }
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fs::is_directory(fs::path(_path + ".corrupt") / "inside"));
    EXPECT_EQ(UserDefaultsStore(_path).valueForKey("coins").asInt(), 7);
}

TEST_F(UserDefaultsStoreTest, DamagedStoreThatCannotBeSetAsideIsNeverOverwritten)
{
    // Taking .corrupt and .corrupt.1 through .corrupt.99 leaves no free name, so the test relies
    // on the store trying no name past .corrupt.99.
    writeFileBytes(_path + ".corrupt", "taken");
    for (int i = 1; i < 100; ++i)
        writeFileBytes(_path + ".corrupt." + std::to_string(i), "taken");
    writeFileBytes(_path, "only copy");

    testing::internal::CaptureStderr();
    {
        UserDefaultsStore store(_path);
        store.setValue("coins", Value(1));
        // When the damaged file cannot be moved, synchronize returns false rather than overwrite
        // the only copy.
        EXPECT_FALSE(store.synchronize()) << "a save that cannot happen is not reported as done";
    }
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("nor moved aside"), std::string::npos) << printed;
    EXPECT_NE(printed.find("settings not saved"), std::string::npos) << printed;
    EXPECT_EQ(readFileBytes(_path), "only copy");
}

TEST_F(UserDefaultsStoreTest, AStoreItsUserFindsDamagedIsSetAsideAndStartsEmpty)
{
    // A file the store itself parses correctly but that its user rejects, here because coins holds
    // an array.
    const std::string saved = "<plist version=\"1.0\"><dict><key>coins</key><array/></dict></plist>";
    struct Case
    {
        const char* what;
        bool onDisk;
        bool namesTaken;
        // onDisk writes the file first; namesTaken fills every .corrupt name so the file cannot be
        // moved.
        bool written; // what the next synchronize answers
    };
    const Case cases[] = {
        {"a store on disk", true, false, true},
        {"a store never written", false, false, true},
        {"a store whose file cannot be moved aside", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        if (c.onDisk)
            writeFileBytes(_path, saved);
        if (c.namesTaken) {
            writeFileBytes(_path + ".corrupt", "taken");
            for (int i = 1; i < 100; ++i)
                writeFileBytes(_path + ".corrupt." + std::to_string(i), "taken");
        }
        LogCapture log;
        UserDefaultsStore store(_path);
        store.setValue("pending", Value(1));
        store.setAsideAsDamaged("coins is not a number");
        // The user's reason appears in parentheses after the usual damaged-store sentence.
        EXPECT_TRUE(log.contains("the settings store " + _path + " could not be read (coins is not a number)"));
        EXPECT_EQ(store.valueForKey("coins").getType(), Value::Type::NONE);
        EXPECT_EQ(store.valueForKey("pending").getType(), Value::Type::NONE) << "nothing of the damaged store is kept";

        store.setValue("coins", Value(5));
        // Setting aside works with no file on disk too; it fails only when no .corrupt name is
        // free, and then synchronize answers false.
        EXPECT_EQ(store.synchronize(), c.written);
        if (c.onDisk && !c.namesTaken) {
            EXPECT_EQ(readFileBytes(_path + ".corrupt"), saved) << "the damaged file is kept as it was";
        }
        if (c.namesTaken) {
            EXPECT_EQ(readFileBytes(_path), saved) << "a file that could not be moved is never overwritten";
        } else {
            EXPECT_EQ(UserDefaultsStore(_path).valueForKey("coins").asInt(), 5);
        }
    }
}

TEST_F(UserDefaultsStoreTest, FailedWriteIsReportedAndKeepsChangesPending)
{
    UserDefaultsStore store(_path);
    store.setValue("coins", Value(3));
    // Removing the folder makes the next write fail while the store still holds an unsaved change.
    fs::remove_all(_dir); // the folder vanished under the running game

    testing::internal::CaptureStderr();
    EXPECT_FALSE(store.synchronize());
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("kaze: cannot write " + _path + ": its folder does not exist"), std::string::npos)
        << printed;
    EXPECT_EQ(store.writeFailure(), "its folder does not exist");

    fs::create_directories(_dir);
    // The change that failed to save is still pending, so this save writes it without calling
    // setValue again.
    EXPECT_TRUE(store.synchronize()) << "the unsaved change is written at the next chance";
    EXPECT_EQ(store.writeFailure(), "");
    EXPECT_EQ(UserDefaultsStore(_path).valueForKey("coins").asInt(), 3);
}

TEST_F(UserDefaultsStoreTest, ARunOfFailedWritesIsReportedOnceUntilOneSucceeds)
{
    UserDefaultsStore store(_path);
    // Removes the folder, then makes two failing saves with different values, and returns
    // everything printed to stderr.
    const auto failTwice = [&] {
        fs::remove_all(_dir);
        testing::internal::CaptureStderr();
        for (int coins = 1; coins <= 2; ++coins) {
            store.setValue("coins", Value(coins));
            EXPECT_FALSE(store.synchronize());
        }
        return testing::internal::GetCapturedStderr();
    };
    const std::string line = "kaze: cannot write " + _path + ": its folder does not exist\n";
    // Two failures in a row print exactly one line, so the store remembers that it has already
    // reported this failure.
    EXPECT_EQ(failTwice(), line) << "the second failure in a row says nothing";
    fs::create_directories(_dir);
    EXPECT_TRUE(store.synchronize());
    // After a successful write, the next failure is reported again.
    EXPECT_EQ(failTwice(), line) << "after a write that worked, the next failure is said again";
}

TEST_F(UserDefaultsStoreTest, FolderThatIsAFileIsReportedAsNotAFolder)
{
    const std::string folder = (_dir / "data").string();
    // A plain file stands where the store's folder should be, so the store's parent path is not a
    // folder.
    writeFileBytes(folder, "not a folder");
    const std::string path = folder + "/UserDefaults.plist";

    testing::internal::CaptureStderr();
    {
        UserDefaultsStore store(path);
        store.setValue("coins", Value(2));
        EXPECT_FALSE(store.synchronize());
    }
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("kaze: the settings folder of " + path + " is not a folder"), std::string::npos)
        << printed;
    // Not a directory is the system's text for ENOTDIR, passed through from the failed write.
    EXPECT_NE(printed.find("kaze: cannot write " + path + ": Not a directory"), std::string::npos) << printed;
    // The store must not report running out of free .corrupt names here: a bad folder is a write
    // failure, not damage to the store.
    EXPECT_EQ(printed.find("no free name"), std::string::npos) << printed;
    EXPECT_EQ(readFileBytes(folder), "not a folder");
}

TEST_F(UserDefaultsStoreTest, KeysOfAKindTheStoreDoesNotKeepAreSaidAndReadAsUnset)
{
    writeFileBytes(_path, "<plist version=\"1.0\"><dict><key>saveTime</key><date>2024-05-01T10:00:00Z</date>"
                          "<key>coins</key><integer>7</integer></dict></plist>");
    testing::internal::CaptureStderr();
    UserDefaultsStore store(_path);
    const std::string printed = testing::internal::GetCapturedStderr();
    // A date value is not kept: its key reads as unset, the other keys still load, and the next
    // write drops it, as this one message says.
    EXPECT_EQ(printed, "kaze: the settings store " + _path
                           + " holds a date under saveTime, of a kind it does not read: that key reads as unset, and "
                             "goes at its next write\n");
    EXPECT_EQ(store.valueForKey("saveTime").getType(), Value::Type::NONE);
    EXPECT_EQ(store.valueForKey("coins").asInt(), 7) << "the rest of the store is read";

    // Many are named by the first few.
    std::string many = "<plist version=\"1.0\"><dict>";
    // Even-numbered keys get a date and odd ones get data, so k0 to k5 alternate date, data, date,
    // data and so on.
    for (int i = 0; i < 6; ++i)
        many += "<key>k" + std::to_string(i) + "</key>" + (i % 2 ? "<data>AA==</data>" : "<date>2024-05-01T10:00:00Z</date>");
    writeFileBytes(_path, many + "</dict></plist>");
    testing::internal::CaptureStderr();
    UserDefaultsStore crowded(_path);
    // Six unread keys: the first four are named, the remaining two are counted as "2 more", and
    // the message switches to the plural.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "kaze: the settings store " + _path
                  + " holds a date under k0, data under k1, a date under k2, data under k3 and 2 more, of a kind it "
                    "does not read: those keys read as unset, and go at its next write\n");
}

TEST_F(UserDefaultsStoreTest, OpeningRemovesOnlyTheStoresOwnUnfinishedWrites)
{
    {
        UserDefaultsStore store(_path);
        store.setValue("coins", Value(8));
        ASSERT_TRUE(store.synchronize());
    }
    // Only names made of the store's file name, then .tmp-, then exactly six letters or digits are
    // treated as unfinished writes.
    const std::vector<std::string> leftovers = {
        "UserDefaults.plist.tmp-a1B2c3",
        "UserDefaults.plist.tmp-XXXXXX",
        "UserDefaults.plist.tmp-000000",
    };
    // Each of these differs from that pattern by length, by character, by suffix or by its start,
    // so it must survive reopening.
    const std::vector<std::string> kept = {
        "UserDefaults.plist.tmp-a1B2c",   // too short
        "UserDefaults.plist.tmp-a1B2c3d", // too long
        "UserDefaults.plist.tmp-a1B2c_",
        "UserDefaults.plist.tmp-",
        "UserDefaults.plist.corrupt",
        "UserDefaults.plist.bak",
        "Other.plist.tmp-a1B2c3",
        "XUserDefaults.plist.tmp-a1B2c3",
        "serDefaults.plist.tmp-a1B2c3",
    };
    for (const std::string& name : leftovers)
        writeFileBytes(_dir / name, "<plist><dict><key>coins</key><integer>9</integer></dict></plist>");
    for (const std::string& name : kept)
        writeFileBytes(_dir / name, "kept");
    // Its six-character suffix matches the pattern, but a folder is kept: only regular files are
    // removed.
    fs::create_directories(_dir / "UserDefaults.plist.tmp-folder" / "inside"); // not the writer's
    // The symlink points at the store itself and has a matching suffix; it is kept, so removal
    // does not follow links.
    fs::create_symlink(_path, _dir / "UserDefaults.plist.tmp-link00");

    testing::internal::CaptureStderr();
    UserDefaultsStore reopened(_path);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(reopened.valueForKey("coins").asInt(), 8);
    for (const std::string& name : leftovers) {
        EXPECT_FALSE(fs::exists(_dir / name)) << name;
        EXPECT_NE(printed.find(name), std::string::npos) << printed;
    }
    for (const std::string& name : kept)
        EXPECT_EQ(readFileBytes(_dir / name), "kept") << name;
    EXPECT_TRUE(fs::is_directory(_dir / "UserDefaults.plist.tmp-folder" / "inside"));
    EXPECT_TRUE(fs::is_symlink(_dir / "UserDefaults.plist.tmp-link00"));
}
