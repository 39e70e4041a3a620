#pragma once

#include "editor-support/layouts/WidgetReader.h"

namespace kazestudio {

// The loading bar: "textureData", "scale9Enable" with its cap insets, "direction" and "percent"
// (100 in JSON; a binary node without it keeps the bar's); the JSON size is set whatever the
// widget's ignore-size setting.
class LoadingBarReader : public WidgetReader
{
public:
    static LoadingBarReader* getInstance();
    static kaze::Ref* createInstance();

    void setPropsFromJsonDictionary(kaze::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(kaze::ui::Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options) override;

protected:
    LoadingBarReader() = default;
};

} // namespace kazestudio
