#include "editor-support/layouts/internal/LayoutLoad.h"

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
    length = std::min(text.size(), room);
    if (length == text.size())
        return false;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return true;
}

} // namespace

LayoutLoad::LayoutLoad(const std::string& fileName, std::string folder)
    : _reading("GUIReader", fileName)
    , _folder(std::move(folder))
    , _outer(t_innermostLoad)
{
    t_innermostLoad = this;
}

LayoutLoad::~LayoutLoad()
{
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
    return name.empty() ? std::string() : _folder + name;
}

std::string LayoutLoad::text(std::string_view text)
{
    const int64_t room = std::max<int64_t>(0, kMaxFileTextLength - _textLength);
    size_t length = 0;
    if (cutText(text, std::min(kMaxTextLength, static_cast<size_t>(room)), length))
        _reading.cut("texts longer than " + std::to_string(kMaxTextLength) + " bytes, or past "
                     + std::to_string(kMaxFileTextLength) + " bytes in all, are cut");
    _textLength += static_cast<int64_t>(length);
    return std::string(text.substr(0, length));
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
    return kaze::pathInsideFolder(std::string(), name, "a layout");
}

std::string layoutText(std::string_view text)
{
    if (LayoutLoad* load = LayoutLoad::current())
        return load->text(text);
    size_t length = 0;
    cutText(text, kMaxTextLength, length);
    return std::string(text.substr(0, length));
}

} // namespace kazestudio
