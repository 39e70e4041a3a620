#pragma once

#include "base/FileRefusal.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include <rapidjson/fwd.h>

namespace kazestudio {

// What the layout readers share besides their public classes.

// The value cut toward zero, held to the range of int (NaN gives 0): numbers from files made
// into ints without the undefined conversion of a float out of range.
int truncateToInt(double value);

// Whether both keys are members of the options, whatever their values: the readers set a pair
// of values (a size, a touch area) only then.
bool hasBothKeys(const rapidjson::Value& options, const char* first, const char* second);

// ---- What one layout file may make ---------------------------------------------------------
// Past each of these the readers leave the rest out and say so once for the file (a cut of the
// load's reading, internal/LayoutLoad.h). They lie far above what the editor writes for a screen
// (hundreds of widgets, texts of a few lines, timelines of hundreds of key frames), and keep what
// a file of a few megabytes can make to tens of megabytes, where a widget costs kilobytes and
// every byte of a text a hundred bytes of glyphs.

// How deep the widget readers go into a tree of widgets: nodes below this many levels are left
// out, so that a file cannot exhaust the stack of the readers (or of the scene graph's walks
// that follow).
constexpr int kMaxWidgetDepth = 64;
// Layout loads started one inside another on a thread (a custom class's hook that shows a layout,
// whose own hook shows one, ...): a load past this many is refused, so that layouts that show
// each other cannot exhaust the stack. A load of a file that a load further up is loading is
// refused at any depth.
constexpr int kMaxLayoutNesting = 64;
// Widgets of one file's tree: the nodes after them are left out with their children.
constexpr int64_t kMaxWidgets = 16384;
// Bytes of one text a widget shows (a label's text, a button's title, a text field's text or
// place holder, a character map's string): a longer one is cut at the last whole UTF-8
// character within it.
constexpr size_t kMaxTextLength = 65536;
// Bytes of all those texts of one file together: the texts after them are cut or left empty.
constexpr int64_t kMaxFileTextLength = int64_t(1) << 20;
// Timelines, tracks and key frames of one file's animation, together.
constexpr int64_t kMaxTimelineEntries = 65536;

// Counts the entries of one file's animation against kMaxTimelineEntries. What it leaves out is
// a cut of its own reading of the file, which a layout load of the same file takes over (said
// once, with the load's), and which says it itself for a timeline read on its own.
class TimelineBudget
{
public:
    // `fileName` names the file.
    explicit TimelineBudget(const std::string& fileName)
        : _reading("ActionManagerEx", fileName)
    {
    }
    // Whether one more entry may be made (and counts it); false once the count is made.
    bool take();

private:
    kaze::FileReading _reading;
    int64_t _made = 0;
};

} // namespace kazestudio

// Defines a widget reader class's one instance (created on first use, never released), the
// factory's create function that answers it, and its registration under the class name.
#define KAZE_DEFINE_WIDGET_READER(Reader)                                                        \
    Reader* Reader::getInstance()                                                                \
    {                                                                                            \
        static Reader* const instance = new Reader();                                            \
        return instance;                                                                         \
    }                                                                                            \
    kaze::Ref* Reader::createInstance()                                                          \
    {                                                                                            \
        return getInstance();                                                                    \
    }                                                                                            \
    static const kaze::ObjectFactory::TypeEntry g_##Reader##Entry(#Reader, &Reader::createInstance);
