#pragma once

#include "base/Log.h"
#include "base/Ref.h"

#include <sys/select.h>
#include <sys/types.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace kaze {

class Director;
class Node;

// The debug console: named text commands whose handlers answer on a descriptor, and a queue of
// log lines for connected clients. This build opens no socket and starts no thread; the
// handlers and helpers work on any connected descriptor.
class Console : public Ref, public LogSink
{
public:
    struct Command
    {
        std::string name;
        std::string help;
        // (descriptor, arguments after the command word). Empty until its handler exists.
        std::function<void(int, const std::string&)> callback;
    };

    // Queued log lines kept at most; older lines are dropped first once nobody drains them.
    static constexpr size_t kMaxDebugStrings = 256;
    // Formatting buffer of sendFormatted: longer replies are cut.
    static constexpr size_t kSendBufferSize = 16386;

    Console();
    ~Console() override;

    // Makes `console` the receiver of kaze::log's lines (null: none). The owner of the console
    // (the Director) registers it after creating it and unregisters it before deleting it; once
    // this returns, no log call is still inside the previous console.
    static void setLogConsole(Console* console);
    static Console* getLogConsole();

    // Queues a copy of text when debug strings are switched on.
    void logLine(const char* text) override;

    bool isSendDebugStrings() const { return _sendDebugStrings.load(); }
    void setSendDebugStrings(bool on) { _sendDebugStrings.store(on); }
    // Hands over the queued lines (oldest first) and empties the queue.
    std::vector<std::string> takeDebugStrings();

    const std::map<std::string, Command>& getCommands() const { return _commands; }

    // Sends the formatted text (no terminating zero) on fd; answers the count sent, or -1.
    ssize_t sendFormatted(int fd, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void sendPrompt(int fd);

    // Reads up to maxChars bytes one at a time, stopping after a line feed (stored too). Answers
    // the count before the line feed, 0 when the peer closed, -1 on an error; after maxChars
    // bytes without a line feed answers maxChars with *more set.
    static ssize_t readChars(int fd, char* buffer, size_t maxChars, bool* more);
    // Splits at every single space; a trailing space leaves no empty last item.
    static std::vector<std::string> splitArgs(const std::string& text);
    // True when the whole text is one floating-point number, with nothing around it.
    static bool isFloatText(const std::string& text);

private:
    void addCommand(const char* name, const char* help,
                    std::function<void(int, const std::string&)> callback);
    // The running Director; without one, says so on fd and answers null.
    Director* directorFor(int fd);
    // Runs the function on the main thread at the Director's next scheduler pass.
    static void post(Director* director, std::function<void()> function);

    void commandConfig(int fd, const std::string& args);
    void commandDirector(int fd, const std::string& args);
    void commandExit(int fd, const std::string& args);
    void commandFileUtils(int fd, const std::string& args);
    void commandHelp(int fd, const std::string& args);
    void commandProjection(int fd, const std::string& args);
    void commandResolution(int fd, const std::string& args);
    void commandSceneGraph(int fd, const std::string& args);
    void commandTextures(int fd, const std::string& args);
    void commandTouch(int fd, const std::string& args);
    // Reads "<name> <base64 groups>\n" from fd and writes the decoded bytes to the writable
    // folder under that name.
    void commandUpload(int fd, const std::string& args);

    // Main thread only.
    void printFileUtilsInfo(int fd);
    void printSceneGraphRoot(int fd, Node* root);
    // Sends the node's line and its children's, each level one "-" deeper; answers the count.
    int printSceneGraph(int fd, Node* node, int level);

    // The listening side stays closed in this build (no sockets are opened); the fields keep
    // the console's shape for the commands that use them.
    [[maybe_unused]] int _listenFd = -1;
    [[maybe_unused]] int _maxFd = -1;
    std::vector<int> _clientFds;
    std::thread _serverThread;
    fd_set _readSet;
    bool _running = false;
    bool _endThread = false;
    std::string _writablePath;
    std::map<std::string, Command> _commands;
    std::atomic<bool> _sendDebugStrings{false};
    std::mutex _debugStringsMutex;
    std::deque<std::string> _debugStrings;
    // The id of the last simulated gesture: every tap or swipe draws a fresh one.
    intptr_t _touchId = 0;
    std::minstd_rand _random;
};

} // namespace kaze
