#pragma once

#include "base/Event.h"

namespace kaze {

namespace ui {
class Widget;
}

// Focus moving from one widget to another; neither widget is retained.
class EventFocus : public Event
{
public:
    // The widget losing focus comes first, the one gaining it second.
    EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus);

    ui::Widget* getWidgetGetFocus() const { return _widgetGetFocus; }
    ui::Widget* getWidgetLoseFocus() const { return _widgetLoseFocus; }

private:
    ui::Widget* _widgetGetFocus;
    ui::Widget* _widgetLoseFocus;
};

} // namespace kaze
