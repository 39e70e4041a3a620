/*
 * Serves a text console over sockets: each command name maps to a handler that parses its argument
 * text and answers on the client's descriptor. Handlers that touch the scene, the view or the
 * caches post closures through the Director's scheduler, and those closures send their output and
 * a fresh prompt when they run. Log lines reach the console as its log sink and wait in a bounded,
 * mutex-guarded queue until they are taken. Client descriptors live in both _readSet and
 * _clientFds, and the exit command keeps the two in step.
 */
#include "director/Console.h"

#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/Base64.h"
#include "base/Scheduler.h"
#include "director/Director.h"
#include "math/TextParsers.h"
#include "platform/Configuration.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "renderer/TextureCache.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <memory>
#include <sstream>

namespace kaze {

namespace {

// Returns the result of a single send call: the byte count, or -1 with errno set.
ssize_t sendAll(int fd, const char* data, size_t length)
{
    // A peer that went away must not kill the process with SIGPIPE: the send just fails.
    return ::send(fd, data, length, MSG_NOSIGNAL);
}

// Sent as it is for `director help` or `director -h`; commandDirector accepts the same five words.
const char* const kDirectorHelp =
    "available director directives:\n"
    "\tpause, pause all scheduled timers, the draw rate will be 4 FPS to reduce CPU consumption\n"
    "\tend, exit this app.\n"
    "\tresume, resume all scheduled timers\n"
    "\tstop, Stops the animation. Nothing will be drawn.\n"
    "\tstart, Restart the animation again, Call this function only if [director stop] was called earlier\n";

// Sent as it is for `touch help` or `touch -h`; commandTouch parses the coordinates.
const char* const kTouchHelp =
    "available touch directives:\n"
    "\ttap x y: simulate touch tap at (x,y)\n"
    "\tswipe x1 y1 x2 y2: simulate touch swipe from (x1,y1) to (x2,y2).\n";

// Characters an uploaded file's name may not hold: it must name a file in the writable folder
// itself, and one that every file system takes.
const char kRefusedNameCharacters[] = ":/\\?%*<>\"|\r\n\t";

// Longest swipe, in pixels along either axis.
constexpr float kMaxSwipeLength = 16384;

// Picks which of the GL view's three touch handlers a touchFunction closure calls.
enum class TouchPhase
{
    Begin,
    Move,
    End,
};

// One touch of the given id at (x, y) in frame pixels, sent to the GL view the Director has
// when the function runs.
std::function<void()> touchFunction(Director* director, TouchPhase phase, intptr_t id, float x, float y)
{
    // The view is looked up when the closure runs, not when it is made, so a closure that runs
    // while the Director has no view does nothing.
    return [director, phase, id, x, y] {
        GLView* view = director->getOpenGLView();
        if (!view)
            return;
        // One-element arrays, because each call reports exactly one touch with the count 1.
        intptr_t ids[] = {id};
        float xs[] = {x};
        float ys[] = {y};
        switch (phase) {
        case TouchPhase::Begin:
            view->handleTouchesBegin(1, ids, xs, ys);
            break;
        case TouchPhase::Move:
            view->handleTouchesMove(1, ids, xs, ys);
            break;
        case TouchPhase::End:
            view->handleTouchesEnd(1, ids, xs, ys);
            break;
        }
    };
}

} // namespace

// The generator for touch ids is seeded from the wall clock, so ids differ between runs.
Console::Console()
    : _random(static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()))
{
    // Starts with no descriptors watched; commandExit clears a client's bit from this set.
    FD_ZERO(&_readSet);

    // Each handler answers on the descriptor it is given. Work marked "posted" runs on the main
    // thread at the Director's next scheduler pass; the rest acts at once, in the caller's thread.
    addCommand("config", "Print the Configuration object",
               [this](int fd, const std::string& args) { commandConfig(fd, args); });
    addCommand("debugmsg",
               "Whether or not to forward the debug messages on the console. Args: [on | off]",
               [this](int fd, const std::string& args) {
                   // Any argument other than on or off, including none, reports the current
                   // setting instead of changing it.
                   if (args == "on")
                       setSendDebugStrings(true);
                   else if (args == "off")
                       setSendDebugStrings(false);
                   else
                       sendFormatted(fd, "Debug message is: %s\n", isSendDebugStrings() ? "on" : "off");
               });
    addCommand("exit", "Close connection to the console",
               [this](int fd, const std::string& args) { commandExit(fd, args); });
    addCommand("fileutils", "Flush or print the FileUtils info. Args: [flush | ] ",
               [this](int fd, const std::string& args) { commandFileUtils(fd, args); });
    addCommand("fps", "Turn on / off the FPS. Args: [on | off] ",
               [this](int fd, const std::string& args) {
                   Director* director = directorFor(fd);
                   if (!director)
                       return;
                   // Switching is posted to the main thread, while reading the current state
                   // happens at once in the caller's thread.
                   if (args == "on" || args == "off") {
                       const bool on = args == "on";
                       director->getScheduler()->performFunctionInMainThread(
                           [director, on] { director->setDisplayStats(on); });
                   } else {
                       sendFormatted(fd, "FPS is: %s\n", director->isDisplayStats() ? "on" : "off");
                   }
               });
    addCommand("help", "Print this message",
               [this](int fd, const std::string& args) { commandHelp(fd, args); });
    addCommand("projection", "Change or print the current projection. Args: [2d | 3d]",
               [this](int fd, const std::string& args) { commandProjection(fd, args); });
    addCommand("resolution",
               "Change or print the window resolution. Args: [width height resolution_policy | ]",
               [this](int fd, const std::string& args) { commandResolution(fd, args); });
    addCommand("scenegraph", "Print the scene graph",
               [this](int fd, const std::string& args) { commandSceneGraph(fd, args); });
    addCommand("texture", "Flush or print the TextureCache info. Args: [flush | ] ",
               [this](int fd, const std::string& args) { commandTextures(fd, args); });
    addCommand("director",
               "director commands, type -h or [director help] to list supported directives",
               [this](int fd, const std::string& args) { commandDirector(fd, args); });
    addCommand("touch",
               "simulate touch event via console, type -h or [touch help] to list supported directives",
               [this](int fd, const std::string& args) { commandTouch(fd, args); });
    addCommand("upload", "upload file. Args: [filename base64_encoded_data]",
               [this](int fd, const std::string& args) { commandUpload(fd, args); });
    addCommand("version", "print version string ",
               [this](int fd, const std::string&) { sendFormatted(fd, "%s\n", kazeVersion()); });

    // Uploads are written under this folder, read once here; without a FileUtils instance it is
    // left unset.
    if (FileUtils* files = FileUtils::getInstance())
        _writablePath = files->getWritablePath();
}

Console::~Console()
{
    removeLogSink(this);
    // The console stops being the log sink before the rest of the teardown. Then, if the server is
    // running, it flags its thread to end and waits for it.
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
    // Registering a name again replaces the earlier entry under that name.
    _commands[name] = Command{name, help, std::move(callback)};
}

void Console::logLine(const char* text)
{
    // The atomic flag is read before the lock, so with forwarding off a log line takes no lock and
    // nothing is kept.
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
    // Moves the queued lines out under the lock and empties the queue, so each line is handed out
    // only once.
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
    // vsnprintf returns the length the whole text would need. A longer message is cut to the
    // buffer size less its terminator, and an empty or failed format sends nothing.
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

// Makes one receive per byte until a newline, the peer closing (0), an error (-1) or maxChars
// attempts. The newline is stored but not counted. *more is set only when the attempts run out:
// with maxChars 4 and input "QUJD\n", four bytes are stored, 4 is returned and *more is true. The
// newline left waiting makes the next call return 0 with *more false.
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
    // Splits at each single space, so "tap  1 2" yields an empty item between the two spaces,
    // while a trailing space adds no item.
    while (std::getline(in, item, ' '))
        items.push_back(item);
    return items;
}

// True only when the whole text is one number in the C locale. "2.5" passes, " 2.5" fails the
// leading-space check, and "2.5px" or "2.5 " leave input unread, so eof is not reached.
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
        // Pads with tabs to line up the help column: 3 tabs minus one for each 8 name characters.
        // So "help" gets 3, "scenegraph" gets 2, and names of 24 characters or more get none.
        const long tabs = 3 - static_cast<long>(command.name.size() / 8);
        const std::string padding(static_cast<size_t>(std::max(tabs, 0L)), '\t');
        sendFormatted(fd, "\t%s%s%s\n", command.name.c_str(), padding.c_str(), command.help.c_str());
    }
}

void Console::commandExit(int fd, const std::string&)
{
    // FD_CLR is only defined for descriptors below FD_SETSIZE, hence the range check. Every copy
    // of fd is also dropped from _clientFds before the socket is closed.
    if (fd >= 0 && fd < FD_SETSIZE)
        FD_CLR(fd, &_readSet);
    _clientFds.erase(std::remove(_clientFds.begin(), _clientFds.end(), fd), _clientFds.end());
    ::close(fd);
}

Director* Console::directorFor(int fd)
{
    // When no Director exists, the client is told so, and each caller returns without sending
    // anything more.
    Director* director = Director::getInstanceIfExists();
    if (!director)
        sendFormatted(fd, "No Director is running.\n");
    return director;
}

// Queues the function with the Director's scheduler; whatever it captures, such as this or
// director, must still be valid when it runs.
void Console::post(Director* director, std::function<void()> function)
{
    director->getScheduler()->performFunctionInMainThread(function);
}

void Console::commandConfig(int fd, const std::string&)
{
    Director* director = directorFor(fd);
    if (!director)
        return;
    // Both the output and the prompt are sent from the main thread once the posted function runs.
    post(director, [this, fd] {
        sendFormatted(fd, "%s", Configuration::getInstance()->getInfo().c_str());
        sendPrompt(fd);
    });
}

void Console::commandFileUtils(int fd, const std::string& args)
{
    // flush acts at once in the caller's thread and needs no Director; only printing is posted.
    if (args == "flush") {
        FileUtils::getInstance()->purgeCachedEntries();
    } else if (args.empty()) {
        if (Director* director = directorFor(fd))
            post(director, [this, fd] { printFileUtilsInfo(fd); });
    } else {
        sendFormatted(fd, "Unsupported argument: '%s'. Supported arguments: 'flush' or nothing", args.c_str());
    }
}

// Runs as a posted function, so FileUtils is read on the main thread; a heading comes before each
// list and a prompt after all of them.
void Console::printFileUtilsInfo(int fd)
{
    FileUtils* files = FileUtils::getInstance();
    sendFormatted(fd, "\nSearch Paths:\n");
    for (const std::string& path : files->getSearchPaths())
        sendFormatted(fd, "%s\n", path.c_str());
    sendFormatted(fd, "\nResolution Order:\n");
    for (const std::string& order : files->getSearchResolutionsOrder())
        sendFormatted(fd, "%s\n", order.c_str());
    sendFormatted(fd, "\nWriteble Path:\n");
    sendFormatted(fd, "%s\n", files->getWritablePath().c_str());
    sendFormatted(fd, "\nFull Path Cache:\n");
    for (const auto& entry : files->getFullPathCache())
        sendFormatted(fd, "%s -> %s\n", entry.first.c_str(), entry.second.c_str());
    sendPrompt(fd);
}

void Console::commandProjection(int fd, const std::string& args)
{
    Director* director = directorFor(fd);
    if (!director)
        return;
    if (args.empty()) {
        // The projection is read at once in the caller's thread; a value not listed below prints
        // "unknown".
        const char* name = "unknown";
        switch (director->getProjection()) {
        case Director::Projection::_2D: name = "2d"; break;
        case Director::Projection::_3D: name = "3d"; break;
        case Director::Projection::CUSTOM: name = "custom"; break;
        }
        sendFormatted(fd, "Current projection: %s\n", name);
    } else if (args == "2d" || args == "3d") {
        const Director::Projection projection = args == "2d" ? Director::Projection::_2D : Director::Projection::_3D;
        // Only the change is posted, and no reply is sent for it.
        post(director, [director, projection] { director->setProjection(projection); });
    } else {
        sendFormatted(fd, "Unsupported argument: '%s'. Supported arguments: '2d' or '3d'\n", args.c_str());
    }
}

void Console::commandResolution(int fd, const std::string& args)
{
    Director* director = directorFor(fd);
    if (!director)
        return;
    GLView* view = director->getOpenGLView();
    if (args.empty()) {
        // Printing needs the view; without one nothing is sent.
        if (!view)
            return;
        const Size points = director->getWinSize();
        const Size pixels = director->getWinSizeInPixels();
        const Size design = view->getDesignResolutionSize();
        const Rect visible = view->getVisibleRect();
        sendFormatted(fd,
                      "Window Size:\n\t%d x %d (points)\n\t%d x %d (pixels)\n\t%d x %d (design resolution)\n"
                      "Resolution Policy: %d\nVisible Rect:\n\torigin: %d x %d\n\tsize: %d x %d\n",
                      int(points.width), int(points.height), int(pixels.width), int(pixels.height),
                      int(design.width), int(design.height), static_cast<int>(view->getResolutionPolicy()),
                      int(visible.origin.x), int(visible.origin.y), int(visible.size.width),
                      int(visible.size.height));
        return;
    }
    // Exactly a width, a height and one of the policies; anything else changes nothing.
    std::istringstream in(args);
    int width = 0;
    int height = 0;
    int policy = -1;
    std::string rest;
    // If reading a further token into rest succeeds, there is trailing text, so "1024 768 2 x" is
    // refused. Sizes of zero or less are refused too, as are policies outside the EXACT_FIT to
    // FIXED_WIDTH range.
    if (!(in >> width >> height >> policy) || (in >> rest) || width <= 0 || height <= 0
        || policy < static_cast<int>(ResolutionPolicy::EXACT_FIT)
        || policy > static_cast<int>(ResolutionPolicy::FIXED_WIDTH))
        return;
    // The view is looked up again when the function runs, so the change is skipped if there is no
    // view by then.
    post(director, [director, width, height, policy] {
        if (GLView* current = director->getOpenGLView())
            current->setDesignResolutionSize(float(width), float(height), static_cast<ResolutionPolicy>(policy));
    });
}

void Console::commandSceneGraph(int fd, const std::string&)
{
    // The running scene is read on the main thread when the posted function runs, not when the
    // command arrives.
    if (Director* director = directorFor(fd))
        post(director, [this, director, fd] { printSceneGraphRoot(fd, director->getRunningScene()); });
}

void Console::printSceneGraphRoot(int fd, Node* root)
{
    sendFormatted(fd, "\n");
    // A missing scene counts as zero nodes, and only the total is printed.
    const int total = root ? printSceneGraph(fd, root, 0) : 0;
    sendFormatted(fd, "Total Nodes: %d\n", total);
    sendPrompt(fd);
}

// Depth-first: each node's line starts with one dash per level, and the count includes the node
// itself. A scene with two children, one of which has a child, prints four lines and returns 4.
int Console::printSceneGraph(int fd, Node* node, int level)
{
    sendFormatted(fd, "%s %s\n", std::string(static_cast<size_t>(level), '-').c_str(),
                  node->getDescription().c_str());
    int total = 1;
    for (Node* child : node->getChildren())
        total += printSceneGraph(fd, child, level + 1);
    return total;
}

void Console::commandTextures(int fd, const std::string& args)
{
    // Arguments are checked before the Director is looked for, so a bad argument gets the usage
    // message even when no Director is running.
    if (!args.empty() && args != "flush") {
        sendFormatted(fd, "Unsupported argument: '%s'. Supported arguments: 'flush' or nothing", args.c_str());
        return;
    }
    Director* director = directorFor(fd);
    if (!director)
        return;
    if (args == "flush") {
        // Both flushing and printing are posted, and the cache is fetched from the Director when
        // they run; a null cache is skipped.
        post(director, [director] {
            if (TextureCache* cache = director->getTextureCache())
                cache->removeAllTextures();
        });
    } else {
        post(director, [this, director, fd] {
            if (TextureCache* cache = director->getTextureCache())
                sendFormatted(fd, "%s", cache->getCachedTextureInfo().c_str());
            sendPrompt(fd);
        });
    }
}

void Console::commandDirector(int fd, const std::string& args)
{
    if (args == "help" || args == "-h") {
        sendFormatted(fd, "%s", kDirectorHelp);
        return;
    }
    // Unknown words are ignored without a reply.
    if (args != "pause" && args != "resume" && args != "stop" && args != "start" && args != "end")
        return;
    Director* director = directorFor(fd);
    if (!director)
        return;
    // Only pause and stop are posted; resume, start and end are called at once in the caller's
    // thread.
    if (args == "pause")
        post(director, [director] { director->pause(); });
    else if (args == "resume")
        director->resume();
    else if (args == "stop")
        post(director, [director] { director->stopAnimation(); });
    else if (args == "start")
        director->startAnimation();
    else
        director->end();
}

void Console::commandTouch(int fd, const std::string& args)
{
    if (args == "help" || args == "-h") {
        sendFormatted(fd, "%s", kTouchHelp);
        return;
    }
    const std::vector<std::string> items = splitArgs(args);
    // Anything but tap or swipe is ignored without a reply.
    if (items.empty() || (items[0] != "tap" && items[0] != "swipe"))
        return;
    // tap takes two numbers and swipe takes four; items must hold exactly that many plus the verb.
    const size_t numbers = items[0] == "tap" ? 2 : 4;
    bool valid = items.size() == numbers + 1;
    for (size_t i = 1; valid && i <= numbers; ++i)
        valid = isFloatText(items[i]);
    if (!valid) {
        sendFormatted(fd, "touch: invalid arguments.\n");
        return;
    }
    float values[4] = {};
    for (size_t i = 0; i < numbers; ++i) {
        values[i] = static_cast<float>(utils::atof(items[i + 1].c_str()));
        // isfinite refuses any infinite or NaN result of the conversion, even for text that passed
        // isFloatText.
        valid = valid && std::isfinite(values[i]);
    }
    // A swipe posts one move per pixel: its length has to stay within reach of a screen.
    if (numbers == 4)
        valid = valid && std::fabs(values[0] - values[2]) <= kMaxSwipeLength
                && std::fabs(values[1] - values[3]) <= kMaxSwipeLength;
    if (!valid) {
        sendFormatted(fd, "touch: invalid arguments.\n");
        return;
    }
    Director* director = directorFor(fd);
    if (!director)
        return;
    // Each gesture is a new touch.
    _touchId = static_cast<intptr_t>(_random());
    const intptr_t id = _touchId;

    if (items[0] == "tap") {
        // Begin and end are posted as one function, so they run back to back in a single
        // main-thread pass.
        post(director, [begin = touchFunction(director, TouchPhase::Begin, id, values[0], values[1]),
                        end = touchFunction(director, TouchPhase::End, id, values[0], values[1])] {
            begin();
            end();
        });
        return;
    }

    // A swipe moves one pixel at a time along its longer axis and a matching share along the
    // other, ending exactly where it was told to.
    const float x1 = values[0], y1 = values[1], x2 = values[2], y2 = values[3];
    // Begin, each move and the end are posted as separate functions, in that order.
    post(director, touchFunction(director, TouchPhase::Begin, id, x1, y1));
    float dx = std::fabs(x1 - x2);
    float dy = std::fabs(y1 - y2);
    const float stepX = x1 < x2 ? 1.0f : -1.0f;
    const float stepY = y1 < y2 ? 1.0f : -1.0f;
    float x = x1;
    float y = y1;
    if (dx > dy) {
        // Moves are posted while the remaining run exceeds one pixel. For a run of 4 pixels along
        // x, moves land at x1+1, x1+2 and x1+3; a run of one pixel or less posts no move.
        for (; dx > 1; dx -= 1) {
            x += stepX;
            y += stepY * dy / dx;
            post(director, touchFunction(director, TouchPhase::Move, id, x, y));
        }
    } else {
        for (; dy > 1; dy -= 1) {
            x += stepX * dx / dy;
            y += stepY;
            post(director, touchFunction(director, TouchPhase::Move, id, x, y));
        }
    }
    // The end always uses the exact target rather than the accumulated x and y.
    post(director, touchFunction(director, TouchPhase::End, id, x2, y2));
}

void Console::commandUpload(int fd, const std::string&)
{
    std::string name;
    // The name is read byte by byte from the socket, not from args. It ends at the first space, at
    // a receive that closes or fails, or at 511 bytes. A refused character or NUL aborts the
    // upload with a message.
    while (name.size() < 511) {
        char c;
        const ssize_t received = ::recv(fd, &c, 1, 0);
        if (received < 0 && errno == EINTR)
            continue;
        if (received != 1 || c == ' ')
            break;
        if (std::strchr(kRefusedNameCharacters, c) != nullptr || c == '\0') {
            sendFormatted(fd, "upload: invalid file name!\n");
            return;
        }
        name += c;
    }

    struct FileCloser
    {
        void operator()(FILE* file) const { std::fclose(file); }
    };
    // The file is created in the writable folder, or truncated if it exists; the unique_ptr closes
    // it on every return.
    const std::unique_ptr<FILE, FileCloser> file(std::fopen((_writablePath + name).c_str(), "wb"));
    if (!file) {
        sendFormatted(fd, "can't create file!\n");
        return;
    }
    // Complete groups of four base64 characters until the line ends; a partial group is dropped.
    for (;;) {
        // Any slot an interrupted receive leaves unfilled keeps '=', base64's padding character.
        char group[4] = {'=', '=', '=', '='};
        bool more = false;
        readChars(fd, group, sizeof(group), &more);
        // A newline inside the group, the peer closing or an error ends the upload, and that last
        // group is not written.
        if (!more)
            break;
        unsigned char* decoded = nullptr;
        // Each group of four characters decodes to at most three bytes; the decoded buffer is
        // freed here whether or not it held data.
        const int length = base64Decode(reinterpret_cast<const unsigned char*>(group), sizeof(group), &decoded);
        if (length > 0)
            std::fwrite(decoded, 1, static_cast<size_t>(length), file.get());
        std::free(decoded);
    }
}

} // namespace kaze
