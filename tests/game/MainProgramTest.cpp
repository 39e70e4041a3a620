// Runs the main program itself, the way a user does, and checks what it answers.
#include "shell/TapSound.h"

#include "platform/Image.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using kaze::test::readFileBytes;

namespace {

struct Outcome
{
    int status = -1; // the exit code, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

class MainProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* scratch = std::getenv("KAZE_TEST_SCRATCH");
        ASSERT_NE(scratch, nullptr);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        _folder = fs::path(scratch) / (std::string("main-") + info->name());
        fs::remove_all(_folder);
        fs::create_directories(_folder / "cwd");
    }

    // Runs the program in _folder/cwd. With a signal, sends it once the program is drawing
    // frames (its first frame-rate line is out).
    Outcome run(std::vector<std::string> args, int signal = 0)
    {
        args.insert(args.begin(), ZENTRI_PROGRAM);
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        const std::string out = (_folder / "out.txt").string();
        const std::string err = (_folder / "err.txt").string();

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, (_folder / "cwd").c_str());
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Whatever the test runner ignores or blocks, the program gets the usual signal handling.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t signals;
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&attributes, &signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        posix_spawnattr_setsigdefault(&attributes, &signals);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        Outcome outcome;
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(spawned);
            return outcome;
        }

        if (signal != 0) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (readFileBytes(out).find(" fps") == std::string::npos
                   && std::chrono::steady_clock::now() < deadline && waitpid(pid, nullptr, WNOHANG) == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            kill(pid, signal);
        }
        int status = 0;
        if (waitpid(pid, &status, 0) == pid)
            outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        outcome.out = readFileBytes(out);
        outcome.err = readFileBytes(err);
        return outcome;
    }

    fs::path _folder;
};

TEST_F(MainProgram, CommandLineMistakesAreReportedBeforeAnythingRuns)
{
    fs::create_directories(_folder / "locked");
    fs::permissions(_folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    struct Case
    {
        std::vector<std::string> args;
        std::string error;
    };
    std::vector<Case> cases = {
        {{"--frames", "-1"}, "zentri: --frames takes a whole number from 1 to 1000000, not '-1'\n"},
        {{"--frames", "abc"}, "zentri: --frames takes a whole number from 1 to 1000000, not 'abc'\n"},
        {{"--headless", "--frames"}, "zentri: --frames needs a number of frames\n"},
        {{"--headless", "--fast"}, "zentri: unknown option '--fast'\n"},
        {{"--frames", "5", "--screenshot", ""}, "zentri: --screenshot needs a file name\n"},
        // A long run would show if the path were only tried after the frames.
        {{"--headless", "--frames", "1000000", "--screenshot", "missing/out.png"},
         "zentri: cannot write the screenshot missing/out.png: No such file or directory\n"},
    };
    // Permissions do not hold back the superuser.
    if (geteuid() != 0)
        cases.push_back({{"--headless", "--frames", "1000000", "--screenshot", "../locked/out.png"},
                         "zentri: cannot write the screenshot ../locked/out.png: Permission denied\n"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const Outcome outcome = run(c.args);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.err.substr(0, c.error.size()), c.error);
        // The usage line follows the mistakes in the command line's form.
        const bool aboutThePath = c.error.find("cannot write") != std::string::npos;
        EXPECT_EQ(outcome.err.find("usage: zentri [--headless]") != std::string::npos, !aboutThePath)
            << outcome.err;
        EXPECT_EQ(outcome.out, "");
    }
    fs::permissions(_folder / "locked", fs::perms::owner_all);
}

TEST_F(MainProgram, HelpIsPrintedToStandardOutput)
{
    const Outcome outcome = run({"--help"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out.rfind("usage: zentri [--headless] [--frames N] [--screenshot out.png]\n", 0), 0u)
        << outcome.out;
    EXPECT_NE(outcome.out.find("--frames N"), std::string::npos);
    EXPECT_EQ(outcome.err, "");
}

TEST_F(MainProgram, AHeadlessRunWritesItsLastFrameWhereTheCallerStands)
{
    const Outcome outcome = run({"--headless", "--frames", "3", "--screenshot", "shot.png"});
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    EXPECT_EQ(outcome.err, "");

    const std::string png = readFileBytes(_folder / "cwd" / "shot.png");
    kaze::Image image;
    ASSERT_TRUE(image.initWithImageData(reinterpret_cast<const unsigned char*>(png.data()),
                                        static_cast<ssize_t>(png.size())));
    // The phone screen, 320 x 480 points at scale 2.
    EXPECT_EQ(image.getWidth(), 640);
    EXPECT_EQ(image.getHeight(), 960);
    // Cleared to the first colour of the palette, (0.10, 0.12, 0.20).
    const unsigned char* pixel = image.getData();
    EXPECT_NEAR(pixel[0], 26, 1);
    EXPECT_NEAR(pixel[1], 31, 1);
    EXPECT_NEAR(pixel[2], 51, 1);

    // The click it made is whole.
    const auto sound = zentri::tapSoundBytes();
    EXPECT_TRUE(readFileBytes(fs::path(std::getenv("XDG_DATA_HOME")) / "zentri" / "tap.wav")
                == std::string(sound.begin(), sound.end()));
}

TEST_F(MainProgram, AnInterruptedRunSaysSoAndFails)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        fs::remove(_folder / "cwd" / "shot.png");
        const Outcome outcome = run({"--headless", "--frames", "1000000", "--screenshot", "shot.png"}, signal);
        EXPECT_EQ(outcome.status, 1);
        const std::string::size_type at = outcome.err.find("zentri: interrupted after ");
        ASSERT_NE(at, std::string::npos) << outcome.err;
        EXPECT_NE(outcome.err.find(" of 1000000 frames; no screenshot written\n", at), std::string::npos)
            << outcome.err;
        EXPECT_FALSE(fs::exists(_folder / "cwd" / "shot.png"));
    }
}

} // namespace
