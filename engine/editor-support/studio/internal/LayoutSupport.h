#pragma once

namespace kazestudio {

// What the layout readers share besides their public classes.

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
