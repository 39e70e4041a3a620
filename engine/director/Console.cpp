#include "director/Console.h"

#include "platform/Configuration.h"
#include "platform/FileUtils.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <locale>
#include <sstream>

namespace kaze {

namespace {

ssize_t sendAll(int fd, const char* data, size_t length)
{
    // A peer that went away must not kill the process with SIGPIPE: the send just fails.
    return ::send(fd, data, length, MSG_NOSIGNAL);
}

} // namespace

Console::Console()
{
    FD_ZERO(&_readSet);

    addCommand("config", "Print the Configuration object", nullptr);
    addCommand("debugmsg",
               "Whether or not to forward the debug messages on the console. Args: [on | off]",
               [this](int fd, const std::string& args) {
                   if (args == "on")
                       setSendDebugStrings(true);
                   else if (args == "off")
                       setSendDebugStrings(false);
                   else
                       sendFormatted(fd, "Debug message is: %s\n", isSendDebugStrings() ? "on" : "off");
               });
    addCommand("exit", "Close connection to the console",
               [this](int fd, const std::string& args) { commandExit(fd, args); });
    addCommand("fileutils", "Flush or print the FileUtils info. Args: [flush | ] ", nullptr);
    addCommand("fps", "Turn on / off the FPS. Args: [on | off] ", nullptr);
    addCommand("help", "Print this message",
               [this](int fd, const std::string& args) { commandHelp(fd, args); });
    addCommand("projection", "Change or print the current projection. Args: [2d | 3d]", nullptr);
    addCommand("resolution",
               "Change or print the window resolution. Args: [width height resolution_policy | ]",
               nullptr);
    addCommand("scenegraph", "Print the scene graph", nullptr);
    addCommand("texture", "Flush or print the TextureCache info. Args: [flush | ] ", nullptr);
    addCommand("director",
               "director commands, type -h or [director help] to list supported directives", nullptr);
    addCommand("touch",
               "simulate touch event via console, type -h or [touch help] to list supported directives",
               nullptr);
    addCommand("upload", "upload file. Args: [filename base64_encoded_data]", nullptr);
    addCommand("version", "print version string ",
               [this](int fd, const std::string&) { sendFormatted(fd, "%s\n", kazeVersion()); });

    if (FileUtils* files = FileUtils::getInstance())
        _writablePath = files->getWritablePath();
}

Console::~Console()
{
    removeLogSink(this);
    if (_running) {
        _endThread = true;
        if (_serverThread.joinable())
            _serverThread.join();
    }
}

void Console::setLogConsole(Console* console)
{
    setLogSink(console);
}

Console* Console::getLogConsole()
{
    return static_cast<Console*>(getLogSink());
}

void Console::addCommand(const char* name, const char* help,
                         std::function<void(int, const std::string&)> callback)
{
    _commands[name] = Command{name, help, std::move(callback)};
}

void Console::logLine(const char* text)
{
    if (!_sendDebugStrings.load())
        return;
    std::lock_guard<std::mutex> lock(_debugStringsMutex);
    // Nothing in this build drains the queue on its own, so it keeps only the newest lines.
    if (_debugStrings.size() >= kMaxDebugStrings)
        _debugStrings.pop_front();
    _debugStrings.emplace_back(text);
}

std::vector<std::string> Console::takeDebugStrings()
{
    std::lock_guard<std::mutex> lock(_debugStringsMutex);
    std::vector<std::string> lines(std::make_move_iterator(_debugStrings.begin()),
                                   std::make_move_iterator(_debugStrings.end()));
    _debugStrings.clear();
    return lines;
}

ssize_t Console::sendFormatted(int fd, const char* format, ...)
{
    char buffer[kSendBufferSize];
    va_list args;
    va_start(args, format);
    const int written = vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (written <= 0)
        return 0;
    return sendAll(fd, buffer, std::min(static_cast<size_t>(written), sizeof(buffer) - 1));
}

void Console::sendPrompt(int fd)
{
    static const char prompt[] = "> ";
    sendAll(fd, prompt, sizeof(prompt) - 1);
}

ssize_t Console::readChars(int fd, char* buffer, size_t maxChars, bool* more)
{
    *more = false;
    size_t stored = 0;
    for (size_t attempt = 0; attempt < maxChars; ++attempt) {
        char c;
        const ssize_t received = ::recv(fd, &c, 1, 0);
        if (received == 1) {
            buffer[stored] = c;
            if (c == '\n')
                return static_cast<ssize_t>(stored);
            ++stored;
        } else if (received == 0) {
            return 0;
        } else if (errno != EINTR) {
            return -1;
        }
        // An interrupted receive still uses up one attempt.
    }
    *more = true;
    // Interrupted attempts store nothing: report only the bytes that are in the buffer.
    return static_cast<ssize_t>(stored);
}

std::vector<std::string> Console::splitArgs(const std::string& text)
{
    std::vector<std::string> items;
    std::istringstream in(text);
    std::string item;
    while (std::getline(in, item, ' '))
        items.push_back(item);
    return items;
}

bool Console::isFloatText(const std::string& text)
{
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double value = 0;
    in >> std::noskipws >> value;
    return !in.fail() && in.eof();
}

void Console::commandHelp(int fd, const std::string&)
{
    sendFormatted(fd, "\nAvailable commands:\n");
    for (const auto& entry : _commands) {
        const Command& command = entry.second;
        const long tabs = 3 - static_cast<long>(command.name.size() / 8);
        const std::string padding(static_cast<size_t>(std::max(tabs, 0L)), '\t');
        sendFormatted(fd, "\t%s%s%s\n", command.name.c_str(), padding.c_str(), command.help.c_str());
    }
}

void Console::commandExit(int fd, const std::string&)
{
    if (fd >= 0 && fd < FD_SETSIZE)
        FD_CLR(fd, &_readSet);
    _clientFds.erase(std::remove(_clientFds.begin(), _clientFds.end(), fd), _clientFds.end());
    ::close(fd);
}

} // namespace kaze
