/*
 * Tracks the layout loads under way on each thread as a chain of LayoutLoad objects. Each object
 * is created when a load starts, linked to the load it runs inside, and destroyed when the load
 * ends. mayStart checks the chain for the same path already being loaded and for nesting past
 * kMaxLayoutNesting, and reports the outcome through the load's reading record. While a load is
 * innermost, layoutFileInFolder and layoutText route names and texts through it, so names are
 * checked against its folder and texts count against its byte budget. With no load under way, they
 * fall back to a plain folder check and a per-text cut. The thread-local links require loads on
 * one thread to end in the reverse order of their start.
 */
#include "editor-support/layouts/internal/LayoutLoad.h"

#include "base/StringUtils.h"
#include "editor-support/layouts/internal/LayoutSupport.h"
#include "platform/PathInsideFolder.h"

#include <algorithm>
#include <utility>

namespace kazestudio {

namespace {

// The innermost load on this thread, and the folder and file name of the last one finished.
thread_local LayoutLoad* t_innermostLoad = nullptr;
thread_local std::string t_lastFolder;
thread_local std::string t_lastFileName;

// The text cut to `room` bytes at most, back to the start of the character the cut falls in
// (continuation bytes are 10xxxxxx); whether it was cut.
bool cutText(std::string_view text, size_t room, size_t& length)
{
    // For example, "aé" (bytes 61 C3 A9) with a room of 2 stops at A9, a continuation byte, and
    // steps back to a length of 1, giving "a".
    length = std::min(text.size(), room);
    if (length == text.size())
        return false;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return true;
}

} // namespace

LayoutLoad::LayoutLoad(const std::string& fileName, std::string folder, std::string path)
    : _reading("GUIReader", fileName)
    , _folder(std::move(folder))
    , _path(std::move(path))
    , _outer(t_innermostLoad)
    , _depth(t_innermostLoad ? t_innermostLoad->_depth + 1 : 1)
{
    // The load is registered in its constructor, so even a load that mayStart refuses stays
    // current until it is destroyed.
    t_innermostLoad = this;
}

bool LayoutLoad::mayStart()
{
    if (!_reading.requireMainThread())
        return false;
    for (const LayoutLoad* outer = _outer; outer != nullptr; outer = outer->_outer) {
        if (outer->_path != _path)
            continue;
        // Only a direct parent with the same path and file name is trimmed to a cut; any other
        // repeat on the chain refuses the load.
        if (outer == _outer && outer->fileName() == fileName())
            _reading.cut("it shows itself inside itself: the copy inside is left out");
        else
            _reading.refuse("it is being loaded already, by a load it is part of: a layout is not shown inside "
                            "itself");
        return false;
    }
    if (_depth > kMaxLayoutNesting)
        return _reading.refuse("it is loaded inside " + std::to_string(kMaxLayoutNesting)
                               + " other layout loads: layouts are shown inside each other "
                               + std::to_string(kMaxLayoutNesting) + " deep at most");
    return true;
}

LayoutLoad::~LayoutLoad()
{
    // Restores the outer load, which is correct only when loads end in reverse order of their
    // start.
    t_innermostLoad = _outer;
    t_lastFolder = _folder;
    t_lastFileName = fileName();
}

std::string LayoutLoad::fileInFolder(const std::string& name)
{
    const std::string refusal = kaze::fileNameRefusal(name);
    if (!refusal.empty()) {
        _reading.cut(refusal);
        return std::string();
    }
    // A refused name gives the empty result after the cut is logged.
    return name.empty() ? std::string() : _folder + name;
}

std::string LayoutLoad::text(std::string_view text)
{
    // The room falls to 0 once the file's budget is spent, so every later text comes back empty
    // and logs the cut again.
    const int64_t room = std::max<int64_t>(0, kMaxFileTextLength - _textLength);
    size_t length = 0;
    if (cutText(text, std::min(kMaxTextLength, static_cast<size_t>(room)), length))
        _reading.cut("texts longer than " + std::to_string(kMaxTextLength) + " bytes, or past "
                     + std::to_string(kMaxFileTextLength) + " bytes in all, are cut");
    // Only the bytes kept count against the budget, not the length requested.
    _textLength += static_cast<int64_t>(length);
    return std::string(text.substr(0, length));
}

void LayoutLoad::leaveOutClass(std::string_view className)
{
    size_t length = 0;
    // The class name is shortened for the message only.
    const bool cut = cutText(className, kMostClassNameShown, length);
    _reading.cut("widgets of class \"" + kaze::StringUtils::escapeForMessage(className.substr(0, length))
                 + (cut ? "...\"" : "\"") + ", which nothing makes, are left out with their children");
}

bool LayoutLoad::takesStoredName(const std::string& name)
{
    const std::string refusal = kaze::resourceRootsRefusal(name);
    // An accepted but empty name still answers false.
    if (refusal.empty())
        return !name.empty();
    _reading.cut(refusal);
    return false;
}

LayoutLoad* LayoutLoad::current()
{
    return t_innermostLoad;
}

const std::string& LayoutLoad::currentFolder()
{
    return t_innermostLoad ? t_innermostLoad->_folder : t_lastFolder;
}

const std::string& LayoutLoad::currentFileName()
{
    return t_innermostLoad ? t_innermostLoad->fileName() : t_lastFileName;
}

std::string layoutFileInFolder(const std::string& name)
{
    if (LayoutLoad* load = LayoutLoad::current())
        return load->fileInFolder(name);
    // With no load under way, the name is checked against an empty folder.
    return kaze::pathInsideFolder(std::string(), name, "a layout");
}

std::string layoutText(std::string_view text)
{
    if (LayoutLoad* load = LayoutLoad::current())
        return load->text(text);
    size_t length = 0;
    // Without a load there is no per-file budget; only the per-text limit applies.
    cutText(text, kMaxTextLength, length);
    return std::string(text.substr(0, length));
}

} // namespace kazestudio
