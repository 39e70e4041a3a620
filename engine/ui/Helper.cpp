/*
 * Searches a widget tree depth first for a given action tag.
 */
#include "ui/Helper.h"

#include "ui/Widget.h"

namespace kaze::ui {

Widget* Helper::seekWidgetByActionTag(Widget* root, int tag)
{
    if (!root)
        return nullptr;
    if (root->getActionTag() == tag)
        return root;
    for (Node* child : root->getChildren()) {
        // Non-widget children cast to null and are skipped by the null check.
        if (Widget* found = seekWidgetByActionTag(dynamic_cast<Widget*>(child), tag))
            return found;
    }
    return nullptr;
}

} // namespace kaze::ui
