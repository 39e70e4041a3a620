#pragma once

#include <string>

namespace kazestudio {

// What the layout readers share besides their public classes.

// LOCAL STAND-IN for the engine's shared helper that resolves file names read from data files
// (beside FileUtils); it repeats TMXMapInfo::pathInsideMap's rule until that helper is here.
// `name` joined to `folder` (empty, or ending in '/'). The name may go down into folders and back
// up, never above `folder`: an absolute name, one whose ".." climbs out and one holding a zero
// byte give the empty text, with one log line naming `layoutFile`, the name and why. An empty
// name gives the empty text without a log line.
std::string pathInsideLayoutFolder(const std::string& folder, const std::string& name, const std::string& layoutFile);

// Whether `name` would be refused by pathInsideLayoutFolder (it is not empty and not a name
// inside the folder); says why in one log line naming `layoutFile` when it is.
bool isRefusedLayoutName(const std::string& name, const std::string& layoutFile);

// The value cut toward zero, held to the range of int (NaN gives 0): numbers from files made
// into ints without the undefined conversion of a float out of range.
int truncateToInt(double value);

// How deep the widget readers go into a tree of widgets: nodes below this many levels are left
// out, with one log line, so that a file cannot exhaust the stack of the readers (or of the
// scene graph's walks that follow).
constexpr int kMaxWidgetDepth = 64;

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
