#pragma once

#include "base/Ref.h"

namespace kaze::ui {
class Widget;
}

namespace kazestudio {

// The widget kinds the layout readers know: for each, the widget class's name (its reader is
// "<class>Reader"), the factory functions of the widget and of its reader, and the test that
// a widget is of the kind. The rows stand each kind before its bases (ListView and PageView
// before ScrollView, ScrollView before Layout; TextAtlas and TextBMFont before Text), so that the
// first row a widget passes is its nearest known kind. A new kind is a row here and its reader.
struct WidgetKind
{
    const char* className;
    const char* readerName;
    kaze::Ref* (*createWidget)();
    kaze::Ref* (*createReader)();
    bool (*isKind)(kaze::ui::Widget* widget);
};

// The rows, and their number.
extern const WidgetKind kWidgetKinds[];
extern const int kWidgetKindCount;

} // namespace kazestudio
