// The focus of the widget set: one widget of the process at a time, moved by steps.
#include "ui/Widget.h"

#include "2d/EventDispatcher.h"
#include "base/EventFocus.h"
#include "ui/Layout.h"

namespace kaze::ui {

// The one focused widget of the process, shared by every widget; in this code only onFocusChange
// writes it, and only when some widget gains focus.
Widget* Widget::s_focusedWidget = nullptr;

Widget* Widget::getCurrentFocusedWidget()
{
    return s_focusedWidget;
}

void Widget::onFocusChange(Widget* widgetLostFocus, Widget* widgetGetFocus)
{
    // A null gainer only clears the loser's flag, so s_focusedWidget keeps pointing at the widget
    // that lost focus.
    if (widgetLostFocus)
        widgetLostFocus->_focused = false;
    if (widgetGetFocus) {
        widgetGetFocus->_focused = true;
        s_focusedWidget = widgetGetFocus;
    }
}

void Widget::dispatchFocusEvent(Widget* widgetLoseFocus, Widget* widgetGetFocus)
{
    // A loser that is not actually focused is swapped for the process's focused widget, so the
    // callbacks and the event name the real loser; if that equals the gainer, nothing is sent.
    if (widgetLoseFocus && !widgetLoseFocus->isFocused())
        widgetLoseFocus = s_focusedWidget;
    if (widgetLoseFocus == widgetGetFocus)
        return;
    // The gainer's callback runs before the loser's, and both get the same pair of widgets.
    if (widgetGetFocus && widgetGetFocus->onFocusChanged)
        widgetGetFocus->onFocusChanged(widgetLoseFocus, widgetGetFocus);
    if (widgetLoseFocus && widgetLoseFocus->onFocusChanged)
        widgetLoseFocus->onFocusChanged(widgetLoseFocus, widgetGetFocus);
    if (_eventDispatcher) {
        EventFocus event(widgetLoseFocus, widgetGetFocus);
        _eventDispatcher->dispatchEvent(&event);
    }
}

void Widget::requestFocus()
{
    dispatchFocusEvent(s_focusedWidget, this);
}

Widget* Widget::findNextFocusedWidget(FocusDirection direction, Widget* current)
{
    if (onNextFocusedWidget && onNextFocusedWidget(direction)) {
        // Asked again for the widget it names: the answer may depend on the call.
        Widget* next = onNextFocusedWidget(direction);
        dispatchFocusEvent(this, next);
        return next;
    }
    // An unfocused widget hands back a non-layout current unchanged; otherwise the search climbs
    // to the nearest layout parent, and at the top a layout current is asked itself.
    const bool currentIsLayout = dynamic_cast<Layout*>(current) != nullptr;
    if (!_focused && (!current || !currentIsLayout))
        return current;
    if (auto* parent = dynamic_cast<Layout*>(_parent))
        return parent->findNextFocusedWidget(direction, current);
    if (!current || !currentIsLayout)
        return current;
    return current->findNextFocusedWidget(direction, current);
}

} // namespace kaze::ui
