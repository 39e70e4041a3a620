#pragma once

#include "base/FileRefusal.h"
#include "math/Size.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kazestudio {

// One load of one layout file, from its entry point to its end: the file's name as given to the
// load, its folder (in which every file the layout names must lie), its design size once read,
// what its texts have taken of their cap, and the reading through which the file is refused, or
// cut where a cap or a refused name leaves part of it out (said once, when the load ends).
//
// The entry point makes it and hands it to the file's tree reader, which hands it on. The widget
// readers are reached through an interface whose calls carry no load (WidgetReaderProtocol):
// they ask for the innermost load of their thread (current()). Loads nest: a load made inside
// another (a custom class's hook that shows a layout of its own) is the current one until it
// ends, and then the outer one is again, with its own folder. They nest kMaxLayoutNesting deep at
// most (internal/LayoutSupport.h), and never a load inside a load of the same file.
class LayoutLoad
{
public:
    // `fileName` names the file in what is said about it; `folder` ends in '/' or is empty;
    // `path` tells the file from others (its full path, where it was looked up; else its name).
    LayoutLoad(const std::string& fileName, std::string folder, std::string path);
    ~LayoutLoad();
    LayoutLoad(const LayoutLoad&) = delete;
    LayoutLoad& operator=(const LayoutLoad&) = delete;

    const std::string& fileName() const { return _reading.file(); }
    const std::string& folder() const { return _folder; }
    kaze::FileReading& reading() { return _reading; }

    // Whether the load may go on to read its file and make nodes from it, asked by the entry point
    // before anything else: on the main thread only (FileReading::requireMainThread), at most
    // kMaxLayoutNesting loads deep, and not of a file that a load further up this thread's loads
    // is reading (a layout shown inside itself, directly or through others). Otherwise the file
    // is refused through the reading, with the reason, and the entry point answers null; only a
    // load made directly inside a load of the same file, whose reading takes over its reasons,
    // is instead a cut of that load: the copy of the layout inside itself is left out.
    bool mayStart();

    // The design size the file gives (the window's where it gives none), once its root is read.
    const kaze::Size& designSize() const { return _designSize; }
    void setDesignSize(const kaze::Size& size) { _designSize = size; }

    // The path of the file the layout names as `name`, inside the layout's folder: an absolute
    // name or one that climbs out of the folder is refused, and its part of the layout left out
    // (a cut of the reading, naming it): the empty text, as for an empty name.
    std::string fileInFolder(const std::string& name);

    // The text the layout gives a widget, within the caps of internal/LayoutSupport.h, counted
    // against this file; the first cut is said through the reading.
    std::string text(std::string_view text);

    // The widget of a node whose class makes no widget (a misspelt class, a class never
    // registered) is left out with its children: a cut of the reading once per class, naming it
    // (cut to kMostClassNameShown bytes, made safe to show).
    void leaveOutClass(std::string_view className);
    static constexpr size_t kMostClassNameShown = 64;

    // Whether a file that a binary layout names as stored, to be found through the search paths
    // (a sprite sheet), may be opened: not when pathInsideResourceRoots would refuse it, which is
    // then a cut of the reading naming it (as fileInFolder cuts a name of a JSON layout).
    bool takesStoredName(const std::string& name);

    // The innermost load of this thread, or null outside any load.
    static LayoutLoad* current();
    // The folder and the file name of the current load, or of the last load that finished on this
    // thread when none is in progress (empty before the first).
    static const std::string& currentFolder();
    static const std::string& currentFileName();

private:
    kaze::FileReading _reading;
    std::string _folder;
    std::string _path;
    kaze::Size _designSize;
    int64_t _textLength = 0;
    LayoutLoad* _outer;
    // 1 for a load started outside any other, one more than its outer load's for one inside it.
    int _depth;
};

// A file name the layout of the current load names, resolved as LayoutLoad::fileInFolder does;
// outside any load, inside the empty folder (the search paths), a refusal logged on its own.
std::string layoutFileInFolder(const std::string& name);

// The text a layout gives a widget, within the caps, counted against the current load; outside
// any load, within the cap of one text only.
std::string layoutText(std::string_view text);

} // namespace kazestudio
