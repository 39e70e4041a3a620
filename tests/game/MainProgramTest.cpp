// Runs the main program itself, the way a user does, and checks what it answers.
#include "platform/Image.h"
#include "platform/PlatformPaths.h"
#include "platform/PropertyList.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <filesystem>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using kaze::test::readFileBytes;
using kaze::test::writeFileBytes;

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
    // frames (its first frame-rate line is out, on standard error with every diagnostic).
    // Settings of the form NAME=VALUE replace those of the environment; whileRunning is called
    // with the program's process id once it runs.
    Outcome run(std::vector<std::string> args, int signal = 0, const std::vector<std::string>& settings = {},
                const std::function<void(pid_t)>& whileRunning = nullptr)
    {
        std::vector<std::string> environment = settings;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string setting = *entry;
            const std::string name = setting.substr(0, setting.find('=') + 1);
            bool replaced = false;
            for (const std::string& own : settings)
                replaced = replaced || own.compare(0, name.size(), name) == 0;
            if (!replaced)
                environment.push_back(setting);
        }
        std::vector<char*> envp;
        for (std::string& setting : environment)
            envp.push_back(setting.data());
        envp.push_back(nullptr);

        args.insert(args.begin(), _program);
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
        const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        Outcome outcome;
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(spawned);
            return outcome;
        }

        if (whileRunning)
            whileRunning(pid);
        if (signal != 0) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (readFileBytes(err).find(" fps") == std::string::npos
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
    std::string _program = ZENTRI_PROGRAM;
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
        {{"--step", "0.05"}, "zentri: --step needs --frames N\n"},
        {{"--frames", "5", "--screenshot", ""}, "zentri: --screenshot needs a file name\n"},
        {{"--frames", "5", "--input", "missing.txt"}, "zentri: cannot read the input script: missing.txt: No such file"},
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
        // The usage line, and where to read more, follow the mistakes in the command line's form.
        const bool aboutThePath = c.error.find("cannot ") != std::string::npos;
        EXPECT_EQ(outcome.err.find("usage: zentri [--headless]") != std::string::npos, !aboutThePath)
            << outcome.err;
        EXPECT_EQ(outcome.err.find("run with --help for what each option does\n") != std::string::npos, !aboutThePath)
            << outcome.err;
        EXPECT_EQ(outcome.out, "");
    }
    fs::permissions(_folder / "locked", fs::perms::owner_all);
}

TEST_F(MainProgram, HelpIsPrintedToStandardOutput)
{
    const Outcome outcome = run({"--help"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out.rfind("usage: zentri [--headless] [--frames N] [--step S] [--input FILE] [--screenshot FILE] [--data DIR]\n", 0), 0u)
        << outcome.out;
    EXPECT_NE(outcome.out.find("--frames N"), std::string::npos);
    // Where the game keeps its files unless told, and how to tell it.
    EXPECT_NE(outcome.out.find("  --data DIR         keep the saved game, the settings and the service logs in DIR "
                               "instead\n                     of the default folder, $XDG_DATA_HOME/zentri/"),
              std::string::npos)
        << outcome.out;
    EXPECT_EQ(outcome.err, "");
}

// The text without its frame-rate lines ("kaze: Zentri - 0.4 fps"): a headless run logs one a
// second, and a run of a few frames on a busy machine (or under a sanitizer) may last that long.
std::string withoutFrameRates(const std::string& text)
{
    std::string kept;
    for (size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size() - 1;
        const std::string line = text.substr(start, end - start + 1);
        if (line.rfind("kaze: Zentri - ", 0) != 0 || line.find(" fps") == std::string::npos)
            kept += line;
    }
    return kept;
}

TEST_F(MainProgram, AHeadlessRunWritesItsLastFrameWhereTheCallerStands)
{
    // Quietly: the start-up's details (the search path, the resolution, the time since the last
    // save) are printed only when asked for.
    const Outcome outcome = run({"--headless", "--frames", "3", "--screenshot", "shot.png"});
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    EXPECT_EQ(withoutFrameRates(outcome.err), "");
    EXPECT_EQ(outcome.out, "");
    setenv("KAZE_VERBOSE", "1", 1);
    const Outcome verbose = run({"--headless", "--frames", "3"});
    unsetenv("KAZE_VERBOSE");
    EXPECT_EQ(verbose.status, 0);
    EXPECT_NE(verbose.err.find("kaze: search path: for_iOS\nkaze: resolution: retina, 480\n"), std::string::npos)
        << verbose.err;
    EXPECT_EQ(verbose.out, "");

    const std::string png = readFileBytes(_folder / "cwd" / "shot.png");
    kaze::Image image;
    ASSERT_TRUE(image.initWithImageData(reinterpret_cast<const unsigned char*>(png.data()),
                                        static_cast<ssize_t>(png.size())));
    // The phone screen, 320 x 480 points at scale 2.
    EXPECT_EQ(image.getWidth(), 640);
    EXPECT_EQ(image.getHeight(), 960);
    // The game's data went to the XDG data folder: the launch cleared the notifications.
    EXPECT_NE(readFileBytes(fs::path(std::getenv("XDG_DATA_HOME")) / "zentri" / "notifications.jsonl")
                  .find(R"({"op":"clear","badge":0})"),
              std::string::npos);
}

// The game names its own folder: a player who renames or copies the program keeps the saves,
// which stay in the game's folder, not in one named after the copy.
TEST_F(MainProgram, ARenamedProgramKeepsTheGamesFolder)
{
    const fs::path copy = _folder / "zentri-1.2";
    std::error_code error;
    fs::create_hard_link(ZENTRI_PROGRAM, copy, error);
    if (error)
        fs::copy_file(ZENTRI_PROGRAM, copy);
    _program = copy.string();
    const fs::path data = _folder / "xdg";
    const Outcome outcome = run({"--headless", "--frames", "3"}, 0, {"XDG_DATA_HOME=" + data.string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(fs::exists(data / "zentri" / "UserDefaults.plist"));
    EXPECT_FALSE(fs::exists(data / "zentri-1.2"));
}

TEST_F(MainProgram, AHeadlessRunWithoutAnEndSaysOnceWhyAndHowToStopIt)
{
    const std::string howToStop =
        ": drawing headless, the frame rate logged once a second; stop it with Ctrl-C, or run a number of frames "
        "with --frames N\n";
    struct Case
    {
        std::vector<std::string> args;
        std::vector<std::string> settings;
        std::string why;
    };
    const Case cases[] = {
        {{"--headless"}, {}, "asked to draw without a window (--headless)"},
        {{}, {"KAZE_HEADLESS=1"}, "asked to draw without a window (KAZE_HEADLESS)"},
        {{}, {"KAZE_HEADLESS=", "DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="}, "no display to open a window on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--data", (_folder / "data").string()});
        const Outcome outcome = run(args, SIGINT, c.settings);
        const std::string said = "zentri: " + c.why + howToStop;
        EXPECT_EQ(outcome.err.rfind(said, 0), 0u) << outcome.err;
        EXPECT_EQ(outcome.err.find(said, 1), std::string::npos) << "said once";
        EXPECT_NE(outcome.err.find(" fps\n", said.size()), std::string::npos) << "the frame rate follows";
    }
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

// A saved game: two workers on 1F, last saved at `saveTime`.
void writeStore(const fs::path& folder, int saveTime)
{
    fs::create_directories(folder);
    kaze::ValueMap keys;
    keys["facilityLevel0"] = kaze::Value(2);
    keys["saveTime"] = kaze::Value(saveTime);
    keys["gamePoint"] = kaze::Value(10.0);
    writeFileBytes(folder / "UserDefaults.plist", kaze::PropertyList::serialize(keys));
}

kaze::ValueMap readStore(const fs::path& folder)
{
    const std::string text = readFileBytes(folder / "UserDefaults.plist");
    kaze::ValueMap keys;
    EXPECT_TRUE(kaze::PropertyList::parseValueMap(text.data(), text.size(), keys));
    return keys;
}

double storedMoney(const fs::path& folder)
{
    const kaze::ValueMap keys = readStore(folder);
    const auto found = keys.find("gamePoint");
    return found != keys.end() ? found->second.asDouble() : -1.0;
}

// How often part occurs in text.
size_t occurrences(const std::string& text, const std::string& part)
{
    size_t found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++found;
    return found;
}

TEST_F(MainProgram, TheEndOfARunSavesTheGame)
{
    // A run on the real clock pays the time since the save; its end keeps what was paid.
    writeStore(_folder / "data", 1700000000);
    const Outcome outcome = run({"--headless", "--frames", "3", "--data", (_folder / "data").string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_GT(storedMoney(_folder / "data"), 10.0);

    // So does a stop signal.
    writeStore(_folder / "signal", 1700000000);
    const Outcome stopped =
        run({"--headless", "--frames", "1000000", "--data", (_folder / "signal").string()}, SIGTERM);
    EXPECT_EQ(stopped.status, 1) << stopped.err;
    EXPECT_GT(storedMoney(_folder / "signal"), 10.0);
}

TEST_F(MainProgram, AnUnusableDataFolderIsRefusedBeforeAnythingRuns)
{
    // A file where the folder belongs: nothing can be saved in it, whether it is the XDG one
    // or the one --data names. The default one was no choice of the player's: the refusal says
    // how to choose another.
    fs::create_directories(_folder / "xdg");
    writeFileBytes(_folder / "xdg" / "zentri", "not a folder");
    writeFileBytes(_folder / "file", "not a folder");
    fs::create_directories(_folder / "locked");
    fs::permissions(_folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const std::string xdg = "XDG_DATA_HOME=" + (_folder / "xdg").string();
    struct Case
    {
        std::vector<std::string> args;
        std::vector<std::string> settings;
        std::string said;
    };
    std::vector<Case> cases = {
        {{"--headless", "--frames", "3"}, {xdg},
         "zentri: cannot use the data folder " + (_folder / "xdg" / "zentri").string()
             + "/: Not a directory; choose another with --data DIR\n"},
        {{"--headless", "--frames", "3", "--data", (_folder / "file").string()}, {},
         "zentri: cannot use the data folder " + (_folder / "file").string() + ": Not a directory\n"},
        {{"--headless", "--frames", "3", "--data", (_folder / "file" / "data").string()}, {},
         "zentri: cannot use the data folder " + (_folder / "file" / "data").string() + ": Not a directory\n"},
    };
    // Permissions do not hold back the superuser.
    if (geteuid() != 0) {
        cases.push_back({{"--headless", "--frames", "3"}, {"XDG_DATA_HOME=" + (_folder / "locked").string()},
                         "zentri: cannot use the data folder " + (_folder / "locked" / "zentri").string()
                             + "/: Permission denied; choose another with --data DIR\n"});
        cases.push_back({{"--headless", "--frames", "3", "--data", (_folder / "locked").string()}, {},
                         "zentri: cannot use the data folder " + (_folder / "locked").string()
                             + ": Permission denied\n"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        const Outcome outcome = run(c.args, 0, c.settings);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.err, c.said) << "said before anything ran, and nothing else";
        EXPECT_EQ(outcome.out, "");
    }
    EXPECT_EQ(readFileBytes(_folder / "xdg" / "zentri"), "not a folder");
    EXPECT_TRUE(fs::is_empty(_folder / "locked"));
    fs::permissions(_folder / "locked", fs::perms::owner_all);
}

TEST_F(MainProgram, AGameThatStopsBeingSavableSaysSoOnceAndFailsAtTheEnd)
{
    // The data folder goes away under the running game (a disk unmounted, a folder removed):
    // the save on the way out cannot be written.
    const fs::path data = _folder / "data";
    writeStore(data, 1700000000);
    const Outcome outcome =
        run({"--headless", "--frames", "1000000", "--data", data.string()}, SIGTERM, {}, [&](pid_t game) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (readFileBytes(_folder / "err.txt").find(" fps") == std::string::npos
                   && std::chrono::steady_clock::now() < deadline && waitpid(game, nullptr, WNOHANG) == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            fs::rename(data, _folder / "moved");
            writeFileBytes(data, "not a folder");
        });
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    EXPECT_EQ(occurrences(outcome.err, "kaze: cannot write " + (data / "UserDefaults.plist").string() + ": Not a directory\n"), 1u)
        << outcome.err;
    EXPECT_EQ(occurrences(outcome.err, "zentri: the game could not be saved at the end: the progress since its last save is lost\n"),
              1u)
        << outcome.err;
    EXPECT_EQ(readFileBytes(data), "not a folder");
}

TEST_F(MainProgram, StoredValuesTheGameCannotTakeAsTheyAreAreSaidOnceEach)
{
    // What another program may leave in the store: a date where the save time belongs, a text
    // for the sound switch, a money figure that is not a number.
    const fs::path data = _folder / "data";
    fs::create_directories(data);
    writeFileBytes(data / "UserDefaults.plist",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                   "<key>saveTime</key><date>2024-05-01T10:00:00Z</date>"
                   "<key>soundOnOff</key><string>yes</string>"
                   "<key>gamePoint</key><real>nan</real>"
                   "<key>facilityLevel0</key><integer>2</integer>"
                   "</dict></plist>\n");
    // A stepped run reads the save time before the game loads: nothing may be said twice.
    const Outcome outcome = run({"--headless", "--frames", "3", "--step", "0.05", "--data", data.string()});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    const std::string said[] = {
        "kaze: the settings store " + (data / "UserDefaults.plist").string()
            + " holds a date under saveTime, of a kind it does not read: that key reads as unset, and goes at its "
              "next write\n",
        "kaze: the saved soundOnOff is neither true nor false: it reads as false, so sound starts off\n",
        "kaze: the saved gamePoint is nan, not a finite number: it starts from 0\n",
    };
    for (const std::string& line : said)
        EXPECT_EQ(occurrences(outcome.err, line), 1u) << line << "\nin:\n" << outcome.err;
}

TEST_F(MainProgram, AMissingOrCutShortSoundIsSaidOnceInOurOwnWords)
{
    const fs::path assets = _folder / "assets";
    fs::copy(kaze::PlatformPaths::getResourceRoot(), assets, fs::copy_options::recursive);
    fs::remove(assets / "for_iOS" / "Coin.mp3");
    const std::string tap = readFileBytes(assets / "for_iOS" / "Tap.mp3");
    ASSERT_GT(tap.size(), 1000u);
    writeFileBytes(assets / "for_iOS" / "Tap.mp3", tap.substr(0, tap.size() * 3 / 4));
    const fs::path data = _folder / "data";
    fs::create_directories(data);
    kaze::ValueMap keys;
    keys["tutorialStatus"] = kaze::Value(5);
    writeFileBytes(data / "UserDefaults.plist", kaze::PropertyList::serialize(keys));
    // Three taps on the building (each plays the coin), then the shop's tab and the way back
    // (each plays the tap).
    writeFileBytes(_folder / "cwd" / "play.txt",
                   "45 tap 160 214\n47 tap 160 214\n49 tap 160 214\n52 tap 120 80\n56 tap 160 25\n");
    setenv("KAZE_RESOURCE_ROOT", assets.c_str(), 1);
    const Outcome outcome = run({"--headless", "--frames", "70", "--step", "0.05", "--input", "play.txt", "--data",
                                 data.string()});
    unsetenv("KAZE_RESOURCE_ROOT");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(occurrences(outcome.err, "kaze: KSSoundEngine: Coin.mp3 is refused: there is no such file\n"), 1u)
        << outcome.err;
    EXPECT_EQ(occurrences(outcome.err, "kaze: KSSoundEngine: " + (assets / "for_iOS" / "Tap.mp3").string()
                                           + ": it ends after "),
              1u)
        << outcome.err;
    EXPECT_NE(outcome.err.find("s its header gives: the file is cut short: it plays what decodes\n"), std::string::npos)
        << outcome.err;
    EXPECT_EQ(occurrences(outcome.err, "Coin.mp3"), 1u) << outcome.err;
    EXPECT_EQ(occurrences(outcome.err, "Tap.mp3"), 1u) << outcome.err;
    // Only our lines: nothing the decoding library prints on its own.
    for (const std::string& line : {std::string("libmpg123"), std::string("Warning"), std::string("warning"),
                                    std::string("Note:")})
        EXPECT_EQ(outcome.err.find(line), std::string::npos) << outcome.err;
}

// An X server of its own (Xvfb) on a free display, for as long as it lives; it keeps taking
// connections when its last client goes, where a server would reset.
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-noreset", "-nolisten", "tcp", "-screen", "0", "800x1000x24"};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        const bool started = posix_spawnp(&_pid, "Xvfb", &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(ready[1]);
        // The server writes its display number once it takes connections.
        std::string number;
        char c = 0;
        while (started && read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(ready[0]);
        if (!number.empty())
            _name = ":" + number;
    }
    ~VirtualDisplay()
    {
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            waitpid(_pid, nullptr, 0);
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Empty when no server could start.
    const std::string& name() const { return _name; }

private:
    pid_t _pid = -1;
    std::string _name;
};

// The top-level window whose title starts with `title`, or 0. A window listed may be gone by
// the time its name is asked for (the game makes and drops windows as it starts): the error
// that brings is ignored, where Xlib's own handler would end the test.
Window findWindow(Display* display, const std::string& title)
{
    const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    struct Restore
    {
        Display* display;
        XErrorHandler previous;
        ~Restore()
        {
            XSync(display, False);
            XSetErrorHandler(previous);
        }
    } restore{display, previous};
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
        return 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
            if (std::string(name).rfind(title, 0) == 0)
                found = children[i];
            XFree(name);
        }
    }
    XFree(children);
    return found;
}

TEST_F(MainProgram, AWindowTakenAwayByTheXServerSavesTheGameFirst)
{
    VirtualDisplay server;
    if (server.name().empty())
        GTEST_SKIP() << "no Xvfb to run the game's window on";
    struct Case
    {
        const char* name;
        // What another client does to the game's window.
        void (*remove)(Display*, Window);
    };
    const Case cases[] = {
        {"its connection killed", [](Display* display, Window window) { XKillClient(display, window); }},
        {"its window destroyed", [](Display* display, Window window) { XDestroyWindow(display, window); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path data = _folder / c.name;
        writeStore(data, 1700000000);
        Display* display = XOpenDisplay(server.name().c_str());
        ASSERT_NE(display, nullptr);
        const Outcome outcome = run({"--data", data.string()}, 0,
                                    {"DISPLAY=" + server.name(), "SDL_VIDEODRIVER=x11", "KAZE_HEADLESS="},
                                    [&](pid_t game) {
                                        // Once the title shows a frame rate, the game has been
                                        // drawing for a second.
                                        Window window = 0;
                                        const auto deadline =
                                            std::chrono::steady_clock::now() + std::chrono::seconds(60);
                                        while ((window = findWindow(display, "Zentri - ")) == 0
                                               && std::chrono::steady_clock::now() < deadline
                                               && waitpid(game, nullptr, WNOHANG) == 0)
                                            std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                        if (window == 0) {
                                            ADD_FAILURE() << "the game's window never showed";
                                            kill(game, SIGKILL);
                                            return;
                                        }
                                        c.remove(display, window);
                                        XSync(display, False);
                                    });
        XCloseDisplay(display);
        EXPECT_EQ(outcome.status, 1) << outcome.out << outcome.err;
        EXPECT_NE((outcome.out + outcome.err).find("video: the "), std::string::npos) << outcome.out << outcome.err;
        // The time since the save was paid when the game started, and the end kept it.
        EXPECT_GT(storedMoney(data), 10.0);
        EXPECT_GT(readStore(data).at("saveTime").asInt(), 1700000000);
    }
}

TEST_F(MainProgram, AScriptReplayedOnTheSameStoreGivesTheSameGame)
{
    writeFileBytes(_folder / "cwd" / "play.txt",
                   "# taps, a drag, and ten minutes away\n"
                   "2 tap 160 100\n"
                   "4 drag 20 300 200 320 5\n"
                   "12 background\n"
                   "12 away 600\n"
                   "13 foreground\n"
                   "15 tap 40 40\n");
    std::string stores[2];
    std::string shots[2];
    std::string notifications[2];
    for (int i = 0; i < 2; ++i) {
        const fs::path data = _folder / ("data" + std::to_string(i));
        writeStore(data, 1700000000);
        const Outcome outcome = run({"--headless", "--frames", "24", "--step", "0.05", "--input", "play.txt",
                                     "--screenshot", "shot" + std::to_string(i) + ".png", "--data", data.string()});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        stores[i] = readFileBytes(data / "UserDefaults.plist");
        shots[i] = readFileBytes(_folder / "cwd" / ("shot" + std::to_string(i) + ".png"));
        notifications[i] = readFileBytes(data / "notifications.jsonl");
    }
    EXPECT_FALSE(shots[0].empty());
    EXPECT_TRUE(stores[0] == stores[1]);
    EXPECT_TRUE(shots[0] == shots[1]);
    EXPECT_EQ(notifications[0], notifications[1]);
    // The game's own clock: started at the save, ten minutes away, 24 steps of 0.05 s.
    const kaze::ValueMap keys = readStore(_folder / "data0");
    EXPECT_EQ(keys.at("saveTime").asInt(), 1700000000 + 600 + 1);
    EXPECT_GT(keys.at("gamePoint").asDouble(), 10.0);
    // Going away called the player back: the first when both workers are idle.
    EXPECT_NE(notifications[0].find(R"("text":"戈布们很寂寞")"), std::string::npos) << notifications[0];
}

TEST_F(MainProgram, AScriptedFirstGameSkipsTheOpeningFollowsTheTutorialAndHires)
{
    // Frames of 1/60 s from an empty store: the fade into the game, the opening skipped, the
    // first tutorial step's OK, ten taps on the building, the second step's OK, then 1F's hire
    // button and the hire dialog's OK.
    std::string script = "150 tap 290 460\n"
                         "300 tap 160 127\n";
    for (int frame = 305; frame <= 323; frame += 2)
        script += std::to_string(frame) + " tap 160 214\n";
    script += "420 tap 160 127\n"
              "440 tap 292 428\n"
              "450 tap 160 127\n";
    writeFileBytes(_folder / "cwd" / "play.txt", script);
    const Outcome outcome = run({"--headless", "--frames", "480", "--step", "0.016666668", "--input", "play.txt",
                                 "--data", (_folder / "data").string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;

    const kaze::ValueMap keys = readStore(_folder / "data");
    ASSERT_EQ(keys.count("facilityLevel0"), 1u) << "nothing was hired";
    EXPECT_EQ(keys.at("facilityLevel0").asInt(), 1);
    EXPECT_EQ(keys.at("tutorialStatus").asInt(), 3) << "the tutorial waits for the worker to fall asleep";
    // Ten taps earned 10.09 yen, the hire cost 10, and the worker has earned a little since.
    EXPECT_GT(keys.at("gamePoint").asDouble(), 0.09);
    EXPECT_LT(keys.at("gamePoint").asDouble(), 1.0);
}

// A missing or damaged file of the game's own is a clear error naming it, never a crash: what
// the game cannot be drawn without stops it at the start, leaving the saved game as it was;
// what only decorates it is left out, and the log says why.
TEST_F(MainProgram, ADamagedAssetStopsTheGameNamingItOrIsLeftOut)
{
    const auto garbage = [](const fs::path& file) { writeFileBytes(file, "garbage"); };
    const struct
    {
        const char* file;
        std::function<void(const fs::path&)> damage;
        int status;
        const char* said;
    } cases[] = {
        {"for_iOS/retina/base.plist", garbage, 1,
         "zentri: cannot start: the game's sprite sheet base.plist with base.png cannot be loaded: missing or damaged"},
        {"for_iOS/retina/game.png", [](const fs::path& file) { fs::remove(file); }, 1,
         "zentri: cannot start: the game's sprite sheet game.plist with game.png cannot be loaded"},
        {"for_iOS/retina/status.plist",
         [](const fs::path& file) {
             kaze::ValueMap noFrames;
             noFrames["metadata"] = kaze::Value(kaze::ValueMap{{"format", kaze::Value(2)}});
             writeFileBytes(file, kaze::PropertyList::serialize(noFrames));
         },
         1, "zentri: cannot start: the game's sprite sheet status.plist with status.png cannot be loaded"},
        // A sheet past the first screen: its property list is read at the start, its image
        // decoded while the game runs, and the game stops as it turns out damaged.
        {"for_iOS/retina/subFrame1.plist", garbage, 1,
         "zentri: cannot start: the game's sprite sheet subFrame1.plist with subFrame1.png cannot be loaded"},
        {"for_iOS/retina/howTo.png", garbage, 1,
         "zentri: cannot go on: the game's sprite sheet howTo.plist with howTo.png cannot be loaded"},
        {"for_iOS/mplus-1c-heavy.ttf", garbage, 1,
         "zentri: cannot start: the game's font mplus-1c-heavy.ttf cannot be loaded: missing or damaged"},
        // An embedded image the particle reader refuses, in place of the one beside the file.
        {"for_iOS/bubble.plist",
         [](const fs::path& file) {
             std::string text = readFileBytes(file);
             const std::string image = "<string>bubble.png</string>";
             ASSERT_NE(text.find(image), std::string::npos);
             text.replace(text.find(image), image.size(),
                          "<string>none.png</string><key>textureImageData</key><string>"
                              + std::string(9 * 1024 * 1024, 'A') + "</string>");
             writeFileBytes(file, text);
         },
         0, "bubble.plist is refused: its embedded image of 9437184 characters is refused"},
        {"for_iOS/bubble.plist", [](const fs::path& file) { fs::remove(file); }, 0, "bubble.plist is refused: there is no such file"},
    };
    const fs::path original = kaze::PlatformPaths::getResourceRoot();
    ASSERT_TRUE(fs::exists(original / "for_iOS" / "bubble.plist")) << original;
    int copy = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path assets = _folder / ("assets" + std::to_string(++copy));
        fs::copy(original, assets, fs::copy_options::recursive);
        c.damage(assets / c.file);
        const fs::path data = _folder / ("data" + std::to_string(copy));
        writeStore(data, 1700000000);
        const std::string stored = readFileBytes(data / "UserDefaults.plist");

        setenv("KAZE_RESOURCE_ROOT", assets.c_str(), 1);
        const Outcome outcome = run({"--headless", "--frames", "12", "--data", data.string()});
        unsetenv("KAZE_RESOURCE_ROOT");
        EXPECT_EQ(outcome.status, c.status) << outcome.out << outcome.err;
        EXPECT_NE((outcome.out + outcome.err).find(c.said), std::string::npos) << outcome.out << outcome.err;
        if (c.status != 0) {
            EXPECT_TRUE(readFileBytes(data / "UserDefaults.plist") == stored) << "the saved game changed";
        }
        fs::remove_all(assets);
    }
}

} // namespace
