/*
 * Tests the logging functions and the Console's command server. A log line goes to standard error
 * with a "kaze: " prefix and, when the registered console has debug strings switched on, is also
 * queued on that console. The socket tests drive the console's static helpers and send methods
 * over a Unix socketpair, and read the replies back with non-blocking recv. The command tests
 * fetch callbacks from getCommands() and call them directly on the console end of the pair. The
 * registered console is global state, so each test that sets it clears it again before the test
 * ends.
 */
#include "director/Console.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace kaze;

namespace {

// A connected pair of stream sockets: the console works on one end, the test plays the client
// on the other.
class SocketPair
{
public:
    SocketPair()
    {
        // fds starts at -1, so both ends read as unset if socketpair does not fill them, and the
        // destructor then closes nothing.
        int fds[2] = {-1, -1};
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        console = fds[0];
        client = fds[1];
    }
    ~SocketPair()
    {
        // Going through closeConsoleEnd means an end a test already closed or set to -1 is never
        // closed a second time; client follows the same -1 rule.
        closeConsoleEnd();
        if (client >= 0)
            close(client);
    }
    void closeConsoleEnd()
    {
        if (console >= 0)
            close(console);
        // Marking the end as -1 is what lets the destructor skip it after an early close.
        console = -1;
    }
    void clientWrites(const std::string& text) const
    {
        // A single write must take the whole text; a short write fails the assertion, which in a
        // void helper only returns from the helper.
        ASSERT_EQ(write(client, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // Everything the console end has sent so far.
    std::string clientReads() const
    {
        std::string text;
        char chunk[4096];
        ssize_t n;
        // MSG_DONTWAIT makes recv fail instead of blocking once nothing is queued, so the loop
        // collects only what was sent before the call; a closed peer (0) also ends it.
        while ((n = recv(client, chunk, sizeof(chunk), MSG_DONTWAIT)) > 0)
            text.append(chunk, static_cast<size_t>(n));
        return text;
    }

    int console = -1;
    int client = -1;
};

// Runs body with standard error captured and answers what it printed there; standard output
// must stay untouched, since diagnostics never mix with what a program prints as its output.
template <typename Body>
std::string printedBy(Body body)
{
    // Standard output is captured as well, so any stray print to it is caught by the check below.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    body();
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    return printed;
}

// Unregisters the console when a test ends, whatever happened in it.
struct RegisteredConsole
{
    RegisteredConsole()
        : console(new Console())
    {
        // The console is created with new because it is released by reference count rather than
        // deleted.
        Console::setLogConsole(console);
    }
    ~RegisteredConsole()
    {
        // Unregistering comes before the release, so no log call can reach the console once it is
        // freed.
        Console::setLogConsole(nullptr);
        console->release();
    }
    Console* console;
};

} // namespace

TEST(Log, WritesPrefixedLineToStandardError)
{
    EXPECT_EQ(printedBy([] { kaze::log("value %d", 3); }), "kaze: value 3\n");
    // An empty message still gets both the prefix and the line end.
    EXPECT_EQ(printedBy([] { kaze::log("%s", ""); }), "kaze: \n");
}

// Details are printed only when asked for, but the console hears them either way.
TEST(Log, DetailsArePrintedOnlyWhenVerboseAndAlwaysReachTheConsole)
{
    RegisteredConsole registered;
    registered.console->setSendDebugStrings(true);
    struct Case
    {
        bool verbose;
        const char* printed;
    };
    // Quiet mode prints nothing for logDetail and verbose mode prints it, but both rounds queue
    // both lines, without the prefix and with the newline kept.
    for (const Case& c : {Case{false, ""}, Case{true, "kaze: pastTime:42\n"}}) {
        SCOPED_TRACE(c.verbose ? "verbose" : "quiet");
        kaze::setVerboseLog(c.verbose);
        EXPECT_EQ(printedBy([] { kaze::logDetail("pastTime:%d", 42); }), c.printed);
        EXPECT_EQ(printedBy([] { kaze::log("cannot write %s", "x"); }), "kaze: cannot write x\n");
        EXPECT_EQ(registered.console->takeDebugStrings(), (std::vector<std::string>{"pastTime:42\n", "cannot write x\n"}));
    }
    // Restores the global verbose flag so later tests start quiet.
    kaze::setVerboseLog(false);
}

TEST(Log, CutsLongMessagesButKeepsTheLineEnd)
{
    const std::string longText(20000, 'x');
    const std::string printed = printedBy([&] { kaze::log("%s", longText.c_str()); });
    // The 20000 characters are cut to 16380, and the newline is still appended after the cut:
    // "kaze: " plus 16380 'x' plus "\n".
    EXPECT_EQ(printed, "kaze: " + std::string(16380, 'x') + "\n");
}

TEST(Log, QueuesLinesOnTheRegisteredConsoleOnlyWhenSwitchedOn)
{
    RegisteredConsole registered;
    Console* console = registered.console;
    // With debug strings still off, the registered console queues nothing.
    printedBy([] { kaze::log("before %d", 1); });
    EXPECT_TRUE(console->takeDebugStrings().empty());

    console->setSendDebugStrings(true);
    printedBy([] {
        kaze::log("first");
        kaze::log("second %s", "line");
    });
    EXPECT_EQ(console->takeDebugStrings(), (std::vector<std::string>{"first\n", "second line\n"}));
    EXPECT_TRUE(console->takeDebugStrings().empty()) << "taking the lines empties the queue";

    // Unregistering by hand here; the RegisteredConsole destructor later sets nullptr again, which
    // changes nothing.
    Console::setLogConsole(nullptr);
    printedBy([] { kaze::log("after"); });
    EXPECT_TRUE(console->takeDebugStrings().empty()) << "an unregistered console hears nothing";
}

TEST(Log, DeletedConsoleIsNoLongerReached)
{
    auto* console = new Console();
    console->setSendDebugStrings(true);
    Console::setLogConsole(console);
    // This release drops the last reference, and the deletion alone must clear the registration,
    // since setLogConsole(nullptr) is never called.
    console->release();
    EXPECT_EQ(Console::getLogConsole(), nullptr);
    // Would touch freed memory if the console had stayed registered (caught under ASan).
    EXPECT_EQ(printedBy([] { kaze::log("still fine"); }), "kaze: still fine\n");
}

TEST(Log, QueueKeepsOnlyTheNewestLines)
{
    Console console;
    console.setSendDebugStrings(true);
    // With ten lines over the limit, the oldest ten ("0" to "9") are dropped, so the queue starts
    // at "10" and ends at total - 1; logLine is called directly, with no registration needed.
    const size_t total = Console::kMaxDebugStrings + 10;
    for (size_t i = 0; i < total; ++i)
        console.logLine(std::to_string(i).c_str());
    const std::vector<std::string> lines = console.takeDebugStrings();
    ASSERT_EQ(lines.size(), Console::kMaxDebugStrings);
    EXPECT_EQ(lines.front(), "10");
    EXPECT_EQ(lines.back(), std::to_string(total - 1));
}

// Many threads log while the console is swapped and deleted under them: every printed line
// must come out whole, and no thread may reach a deleted console (run under ASan or TSan).
TEST(Log, ManyThreadsAtOnceWithConsolesComingAndGoing)
{
    // Six threads log 300 lines each while the swapper keeps registering, draining and releasing
    // fresh consoles.
    constexpr int kThreads = 6;
    constexpr int kLines = 300;
    std::atomic<bool> logging{true};
    const std::string printed = printedBy([&] {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([t] {
                for (int i = 0; i < kLines; ++i)
                    kaze::log("thread %d line %d %s", t, i, "payload-payload-payload");
            });
        }
        std::thread swapper([&] {
            while (logging.load()) {
                auto* console = new Console();
                console->setSendDebugStrings(true);
                Console::setLogConsole(console);
                std::this_thread::yield();
                console->takeDebugStrings();
                console->release();
            }
        });
        for (auto& thread : threads)
            thread.join();
        // The stop flag is set only after every logger has joined, so swapping covers the whole
        // logging period.
        logging.store(false);
        swapper.join();
    });
    // After the swapper's last release the registration is empty again.
    EXPECT_EQ(Console::getLogConsole(), nullptr);

    std::istringstream in(printed);
    std::string line;
    // Holds the next expected index for each thread: lines from different threads may interleave,
    // but one thread's lines must come in order.
    std::vector<int> nextLine(kThreads, 0);
    int count = 0;
    while (std::getline(in, line)) {
        int t = -1;
        int i = -1;
        char payload[64] = {};
        // The scan reports 3 only for a whole line; %63s keeps the payload within its 64-byte
        // buffer.
        ASSERT_EQ(sscanf(line.c_str(), "kaze: thread %d line %d %63s", &t, &i, payload), 3) << line;
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        EXPECT_EQ(i, nextLine[t]++) << "each thread's lines arrive whole and in order";
        EXPECT_STREQ(payload, "payload-payload-payload");
        ++count;
    }
    // The total count catches lines that were lost or merged into one.
    EXPECT_EQ(count, kThreads * kLines);
}

TEST(Console, SplitArgs)
{
    // Splitting is on single spaces: a double space gives an empty item, and a leading space gives
    // a leading empty item, but a trailing space adds none and empty text gives no items at all.
    const struct
    {
        const char* text;
        std::vector<std::string> items;
    } cases[] = {
        {"tap 100 200", {"tap", "100", "200"}},
        {"tap  100", {"tap", "", "100"}},
        {" tap", {"", "tap"}},
        {"tap ", {"tap"}},
        {"", {}},
        {"one", {"one"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Console::splitArgs(c.text), c.items) << '"' << c.text << '"';
}

TEST(Console, IsFloatText)
{
    // The whole text must be a number: surrounding whitespace, trailing letters, a bare exponent
    // or a lone sign all fail.
    const struct
    {
        const char* text;
        bool isFloat;
    } cases[] = {
        {"12", true},  {"-3.5", true},  {"1e3", true},  {".5", true},   {"0", true},
        {" 12", false}, {"12 ", false}, {"12abc", false}, {"abc", false}, {"", false},
        {"1e", false}, {"-", false},    {"\t1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Console::isFloatText(c.text), c.isFloat) << '"' << c.text << '"';
}

TEST(Console, ReadCharsStopsAtLineEndOrLimit)
{
    // The result counts characters before the newline; the newline is stored but not counted, and
    // more is set when the limit is reached first. For "abcd\n" with a limit of 4, the four
    // letters fill the limit before the newline is reached, so the result is 4 and more is true.
    const struct
    {
        const char* input;
        size_t maxChars;
        ssize_t result;
        bool more;
        const char* stored; // bytes in the buffer after the call
    } cases[] = {
        {"ab\n", 4, 2, false, "ab\n"},
        {"abcdef", 4, 4, true, "abcd"},
        {"abcd\n", 4, 4, true, "abcd"},
        {"\n", 4, 0, false, "\n"},
    };
    for (const auto& c : cases) {
        SocketPair pair;
        pair.clientWrites(c.input);
        // Zeroing the buffer gives std::string a terminator right after the stored bytes.
        char buffer[16] = {};
        // Starting more at the opposite of the expected value proves that readChars wrote it.
        bool more = !c.more;
        EXPECT_EQ(Console::readChars(pair.console, buffer, c.maxChars, &more), c.result) << c.input;
        EXPECT_EQ(more, c.more) << c.input;
        EXPECT_EQ(std::string(buffer), c.stored) << c.input;
    }
}

TEST(Console, ReadCharsReportsClosedPeerAndErrors)
{
    SocketPair pair;
    pair.clientWrites("ab");
    // After the shutdown the console end sees end-of-stream without a newline; the call then
    // answers 0 and clears more.
    shutdown(pair.client, SHUT_WR);
    char buffer[8];
    bool more = true;
    EXPECT_EQ(Console::readChars(pair.console, buffer, sizeof(buffer), &more), 0);
    EXPECT_FALSE(more);

    // An invalid descriptor is reported as -1.
    EXPECT_EQ(Console::readChars(-1, buffer, sizeof(buffer), &more), -1);
}

TEST(Console, SendFormattedSendsTextWithoutTerminator)
{
    Console console;
    SocketPair pair;
    // Nine bytes go out, "320 x 480" with no terminator, so the prompt "> " follows directly.
    EXPECT_EQ(console.sendFormatted(pair.console, "%d x %d", 320, 480), 9);
    console.sendPrompt(pair.console);
    EXPECT_EQ(pair.clientReads(), std::string("320 x 480> "));
}

TEST(Console, SendFormattedCutsLongReplies)
{
    Console console;
    SocketPair pair;
    int size = 1 << 20;
    // The enlarged socket buffers hold the whole reply without blocking, so clientReads sees all
    // of it.
    setsockopt(pair.console, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
    setsockopt(pair.client, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    const std::string longText(20000, 'y');
    EXPECT_EQ(console.sendFormatted(pair.console, "%s", longText.c_str()),
              static_cast<ssize_t>(Console::kSendBufferSize - 1));
    EXPECT_EQ(pair.clientReads(), std::string(Console::kSendBufferSize - 1, 'y'));
}

TEST(Console, SendingToAGoneClientFailsQuietly)
{
    Console console;
    SocketPair pair;
    close(pair.client);
    // Setting the client to -1 keeps SocketPair from closing it again.
    pair.client = -1;
    // Without care the write would raise SIGPIPE and end the test program.
    EXPECT_EQ(console.sendFormatted(pair.console, "hello"), -1);
    // The prompt to the gone client and a send to descriptor -1 must fail without ending the
    // process.
    console.sendPrompt(pair.console);
    EXPECT_EQ(console.sendFormatted(-1, "hello"), -1);
}

TEST(Console, CommandTableHoldsEveryCommandByName)
{
    Console console;
    std::vector<std::string> names;
    // The table iterates in key order, which is why the names come out sorted; each key must equal
    // the entry's own name.
    for (const auto& entry : console.getCommands()) {
        EXPECT_EQ(entry.first, entry.second.name);
        names.push_back(entry.first);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"config", "debugmsg", "director", "exit", "fileutils",
                                               "fps", "help", "projection", "resolution",
                                               "scenegraph", "texture", "touch", "upload",
                                               "version"}));
}

TEST(Console, HelpListsCommandsWithAlignedHelpTexts)
{
    Console console;
    SocketPair pair;
    console.getCommands().at("help").callback(pair.console, "");
    const std::string reply = pair.clientReads();

    ASSERT_EQ(reply.rfind("\nAvailable commands:\n", 0), 0u) << reply;
    // 21 is the length of the "\nAvailable commands:\n" heading checked above.
    std::istringstream in(reply.substr(21));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // There is one line per command. The tabs bring every help text to one column: with 8-column
    // stops after the leading tab, "config" ends at column 14 and needs three tabs to reach 32,
    // while "fileutils" ends at 17 and needs two.
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "\tconfig\t\t\tPrint the Configuration object");
    EXPECT_EQ(lines[4], "\tfileutils\t\tFlush or print the FileUtils info. Args: [flush | ] ");
    EXPECT_EQ(lines[5], "\tfps\t\t\tTurn on / off the FPS. Args: [on | off] ");
    EXPECT_EQ(lines[9], "\tscenegraph\t\tPrint the scene graph");
}

TEST(Console, DebugMessageSwitch)
{
    Console console;
    SocketPair pair;
    // An empty or unknown argument only reports the state, while "on" and "off" switch it
    // silently; matching is case-sensitive, so "ON" only reports off.
    const auto& debugmsg = console.getCommands().at("debugmsg").callback;
    const struct
    {
        const char* args;
        bool stateAfter;
        const char* reply;
    } steps[] = {
        {"", false, "Debug message is: off\n"},
        {"on", true, ""},
        {"maybe", true, "Debug message is: on\n"},
        {"on", true, ""},
        {"off", false, ""},
        {"ON", false, "Debug message is: off\n"},
    };
    for (const auto& step : steps) {
        debugmsg(pair.console, step.args);
        EXPECT_EQ(console.isSendDebugStrings(), step.stateAfter) << step.args;
        EXPECT_EQ(pair.clientReads(), step.reply) << step.args;
    }
}

TEST(Console, VersionAnswersTheEngineVersion)
{
    Console console;
    SocketPair pair;
    // The argument is ignored.
    console.getCommands().at("version").callback(pair.console, "ignored");
    EXPECT_EQ(pair.clientReads(), "kaze 1.0\n");
}

TEST(Console, ExitClosesTheConnection)
{
    Console console;
    SocketPair pair;
    console.getCommands().at("exit").callback(pair.console, "");
    char byte;
    // recv returning 0 is the end of the stream, seen after the exit command closes the console
    // end.
    EXPECT_EQ(recv(pair.client, &byte, 1, 0), 0) << "the client sees the end of the connection";
    // Keeps SocketPair from closing the descriptor a second time.
    pair.console = -1; // already closed by the command
}
