#pragma once

#include "editor-support/layouts/LayoutReader.h"

namespace kazestudio {

// The scroll view: the layout's keys, then the inner container's size ("innerWidth",
// "innerHeight": 200 each in JSON, 0 in binary files), "direction" (1) and "bounceEnable".
class ScrollViewReader : public LayoutReader
{
public:
    static ScrollViewReader* getInstance();
    static kaze::Ref* createInstance();

    void setPropsFromJsonDictionary(kaze::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(kaze::ui::Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options) override;

protected:
    ScrollViewReader() = default;
};

} // namespace kazestudio
