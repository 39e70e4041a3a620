#pragma once

#include "editor-support/layouts/ScrollViewReader.h"

namespace kazestudio {

// The list view: the scroll view's keys, then "direction" (2 in JSON), "gravity" (3) and
// "itemMargin".
class ListViewReader : public ScrollViewReader
{
public:
    static ListViewReader* getInstance();
    static kaze::Ref* createInstance();

    void setPropsFromJsonDictionary(kaze::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(kaze::ui::Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options) override;

protected:
    ListViewReader() = default;
};

} // namespace kazestudio
