#pragma once

#include "editor-support/layouts/WidgetReader.h"

namespace kazestudio {

// The text field: "placeHolder", "text", "fontSize" (20), "fontName", the touch area
// ("touchSizeWidth", "touchSizeHeight"), the length limit ("maxLengthEnable", "maxLength": in
// JSON only when enabled) and the password ("passwordEnable", "passwordStyleText": the same).
class TextFieldReader : public WidgetReader
{
public:
    static TextFieldReader* getInstance();
    static kaze::Ref* createInstance();

    void setPropsFromJsonDictionary(kaze::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(kaze::ui::Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options) override;

protected:
    TextFieldReader() = default;
};

} // namespace kazestudio
