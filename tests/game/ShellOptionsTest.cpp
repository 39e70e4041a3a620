/*
 * Checks the shell's command-line reading and the two path checks that run before the game writes
 * files. A helper puts a program name in front of the arguments and collects the flag, options and
 * error text from parseShellOptions. Bad command lines sit in a table and are matched against the
 * error by substring. The path tests share a fixture that wipes and remakes a scratch folder. They
 * expect whyNotWritable and whyNotUsableDataFolder to return an empty string for a usable path and
 * a reason otherwise.
 */
#include "shell/ShellOptions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using zentri::ShellOptions;

namespace fs = std::filesystem;

namespace {

// Holds the return flag together with what the parser writes through its two pointers, so one call
// gives a whole result to inspect.
struct Parsed
{
    bool ok;
    ShellOptions options;
    std::string error;
};

Parsed parse(std::vector<const char*> args)
{
    // Makes argv[0] the program name, as main would receive it, so the options start at index 1.
    args.insert(args.begin(), "zentri");
    // Value-initialised, so ok starts false and error empty.
    Parsed parsed{};
    parsed.ok = zentri::parseShellOptions(static_cast<int>(args.size()), args.data(), &parsed.options,
                                          &parsed.error);
    return parsed;
}

TEST(ShellOptions, GoodCommandLinesAreRead)
{
    const Parsed none = parse({});
    ASSERT_TRUE(none.ok);
    EXPECT_FALSE(none.options.headless);
    EXPECT_FALSE(none.options.help);
    // -1 stands for no frame count given; accepted counts run from 1 to 1000000.
    EXPECT_EQ(none.options.frames, -1);
    EXPECT_EQ(none.options.screenshot, "");

    const Parsed all = parse({"--headless", "--frames", "120", "--screenshot", "out.png"});
    ASSERT_TRUE(all.ok) << all.error;
    EXPECT_TRUE(all.options.headless);
    EXPECT_EQ(all.options.frames, 120);
    EXPECT_EQ(all.options.screenshot, "out.png");

    const Parsed scripted = parse({"--frames", "24", "--step", "0.05", "--input", "play.txt", "--data", "saves"});
    ASSERT_TRUE(scripted.ok) << scripted.error;
    EXPECT_EQ(scripted.options.step, 0.05);
    EXPECT_EQ(scripted.options.input, "play.txt");
    EXPECT_EQ(scripted.options.data, "saves");
    // The defaults for step and data come from the empty command line parsed first.
    EXPECT_EQ(none.options.step, 0.0);
    EXPECT_EQ(none.options.data, "");

    EXPECT_EQ(parse({"--frames", "1"}).options.frames, 1);
    // The upper bound of 1000000 is inclusive; 1000001 is refused in the next test.
    EXPECT_EQ(parse({"--frames", "1000000"}).options.frames, 1000000);
    EXPECT_TRUE(parse({"--help"}).options.help);
    EXPECT_TRUE(parse({"-h"}).options.help);
}

TEST(ShellOptions, MistakesSayWhatWasWrong)
{
    // Each expected text only has to occur somewhere in the error, so some cases give just the
    // quoted tail. For example, the 23-digit count, far too large for an int, must still be echoed
    // exactly as typed.
    const struct
    {
        std::vector<const char*> args;
        const char* error;
    } cases[] = {
        {{"--frames", "-1"}, "--frames takes a whole number from 1 to 1000000, not '-1'"},
        {{"--frames", "0"}, "--frames takes a whole number from 1 to 1000000, not '0'"},
        {{"--frames", "1000001"}, "--frames takes a whole number from 1 to 1000000, not '1000001'"},
        {{"--frames", "99999999999999999999999"}, "not '99999999999999999999999'"},
        {{"--frames", "abc"}, "--frames takes a whole number from 1 to 1000000, not 'abc'"},
        {{"--frames", "12x"}, "not '12x'"},
        {{"--frames", ""}, "not ''"},
        {{"--frames"}, "--frames needs a number of frames"},
        {{"--headless", "--frames"}, "--frames needs a number of frames"},
        {{"--frames", "5", "--screenshot"}, "--screenshot needs a file name"},
        {{"--frames", "5", "--screenshot", ""}, "--screenshot needs a file name"},
        {{"--screenshot", "out.png"}, "--screenshot needs --frames N"},
        {{"--fast"}, "unknown option '--fast'"},
        {{"--frames", "5", "--step", "0"}, "--step takes seconds from 0.001 to 10, not '0'"},
        {{"--frames", "5", "--step", "nan"}, "not 'nan'"},
        {{"--frames", "5", "--step", "11"}, "not '11'"},
        {{"--frames", "5", "--step"}, "--step needs a number of seconds"},
        {{"--step", "0.05"}, "--step needs --frames N"},
        {{"--input", "play.txt"}, "--input needs --frames N"},
        {{"--frames", "5", "--input", ""}, "--input needs a file name"},
        {{"--data"}, "--data needs a folder"},
        {{"out.png"}, "unknown option 'out.png'"},
        {{"--frames", "5", "--headles"}, "unknown option '--headles'"},
    };
    for (const auto& c : cases) {
        const Parsed parsed = parse(c.args);
        // Labels any failure with the expected text, since the argument list itself is not
        // printed.
        SCOPED_TRACE(c.error);
        EXPECT_FALSE(parsed.ok);
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
    }
}

class ScreenshotPath : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The scratch root must come from this environment variable; the assertion stops the test
        // when it is unset.
        const char* scratch = std::getenv("KAZE_TEST_SCRATCH");
        ASSERT_NE(scratch, nullptr);
        _folder = fs::path(scratch) / "screenshot-path";
        // Clears leftovers from earlier runs, so the existence checks below start from an empty
        // folder.
        fs::remove_all(_folder);
        fs::create_directories(_folder);
    }

    fs::path _folder;
};

TEST_F(ScreenshotPath, WritablePlacesPassAndLeaveNothingBehind)
{
    // The check must not leave a trial file behind, which the next line confirms.
    EXPECT_EQ(zentri::whyNotWritable((_folder / "new.png").string()), "");
    EXPECT_FALSE(fs::exists(_folder / "new.png"));

    // A file already there is kept as it is.
    const fs::path old = _folder / "old.png";
    { std::ofstream(old) << "old"; }
    // An existing file passes and keeps its 3 bytes of content.
    EXPECT_EQ(zentri::whyNotWritable(old.string()), "");
    EXPECT_EQ(fs::file_size(old), 3u);
}

TEST_F(ScreenshotPath, UnwritablePlacesAreReportedWithTheReason)
{
    { std::ofstream(_folder / "file") << "x"; }
    const struct
    {
        fs::path path;
        const char* reason;
    } cases[] = {
        {_folder / "missing" / "out.png", "No such file or directory"},
        {_folder / "file" / "out.png", "Not a directory"},
        {_folder, "Is a directory"},
    };
    // Each path fails for a different reason: a missing parent, a parent that is a regular file,
    // and a path that is itself a directory.
    for (const auto& c : cases)
        EXPECT_EQ(zentri::whyNotWritable(c.path.string()), c.reason) << c.path;

    // Permissions do not hold back the superuser.
    if (geteuid() != 0) {
        const fs::path locked = _folder / "locked";
        fs::create_directories(locked);
        // Mode 0555 takes away write permission. This is skipped under root, because the superuser
        // could still write.
        chmod(locked.c_str(), 0555);
        EXPECT_EQ(zentri::whyNotWritable((locked / "out.png").string()), "Permission denied");
        // Restores write permission so the next SetUp can delete the folder.
        chmod(locked.c_str(), 0755);
    }
}

// The data folder is checked with the same means before the game runs in it.
TEST_F(ScreenshotPath, ADataFolderIsMadeWhenMissingAndRefusedWithTheReasonWhenUnusable)
{
    const fs::path made = _folder / "new" / "data";
    // Neither new nor data exists yet, so missing parents are made too.
    EXPECT_EQ(zentri::whyNotUsableDataFolder(made.string()), "");
    EXPECT_TRUE(fs::is_directory(made));
    EXPECT_TRUE(fs::is_empty(made)) << "the trial file is removed again";
    // A trailing slash is accepted, and an existing folder passes again.
    EXPECT_EQ(zentri::whyNotUsableDataFolder(made.string() + "/"), "");

    { std::ofstream(_folder / "file") << "x"; }
    EXPECT_EQ(zentri::whyNotUsableDataFolder((_folder / "file").string()), "Not a directory");
    // A regular file in the parent position gives the same reason as the folder itself being a
    // file.
    EXPECT_EQ(zentri::whyNotUsableDataFolder((_folder / "file" / "data").string()), "Not a directory");
    // Permissions do not hold back the superuser.
    if (geteuid() != 0) {
        const fs::path locked = _folder / "locked";
        fs::create_directories(locked);
        chmod(locked.c_str(), 0555);
        EXPECT_EQ(zentri::whyNotUsableDataFolder(locked.string()), "Permission denied");
        // A missing folder under a locked parent cannot be made.
        EXPECT_EQ(zentri::whyNotUsableDataFolder((locked / "data").string()), "Permission denied");
        chmod(locked.c_str(), 0755);
    }
}

} // namespace
