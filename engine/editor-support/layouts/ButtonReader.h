#pragma once

#include "editor-support/layouts/WidgetReader.h"

namespace kazestudio {

// The button: "scale9Enable", the three images ("normalData", "pressedData", "disabledData"),
// with nine slices the cap insets and "scale9Width" and "scale9Height" (both in JSON), the title
// ("text", "textColorR", "textColorG", "textColorB" (255 each), "fontSize" (14), "fontName").
// Binary files set the cap insets, the nine-slice size and the title colour after the common end
// step.
class ButtonReader : public WidgetReader
{
public:
    static ButtonReader* getInstance();
    static kaze::Ref* createInstance();

    void setPropsFromJsonDictionary(kaze::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(kaze::ui::Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options) override;

protected:
    ButtonReader() = default;
};

} // namespace kazestudio
