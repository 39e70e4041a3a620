#pragma once

namespace kaze::ui {

class Widget;

// Lookups over widget trees.
class Helper
{
public:
    // Depth first: the root when its action tag is `tag`, else the first widget found the same
    // way among its widget children, in child order; null for a null root or none found.
    static Widget* seekWidgetByActionTag(Widget* root, int tag);
};

} // namespace kaze::ui
