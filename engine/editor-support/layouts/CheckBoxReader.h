#pragma once

#include "editor-support/layouts/WidgetReader.h"

namespace kazestudio {

// The check box: its five images ("backGroundBoxData", "backGroundBoxSelectedData",
// "frontCrossData", "backGroundBoxDisabledData", "frontCrossDisabledData"); it starts unselected.
class CheckBoxReader : public WidgetReader
{
public:
    static CheckBoxReader* getInstance();
    static kaze::Ref* createInstance();

    void setPropsFromJsonDictionary(kaze::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(kaze::ui::Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options) override;

protected:
    CheckBoxReader() = default;
};

} // namespace kazestudio
