#pragma once

#include "editor-support/layouts/WidgetReader.h"

namespace kazestudio {

// The slider: "scale9Enable", "percent", the bar ("barFileNameData", nine-sliced to "length", 290
// in JSON), the ball's three images and the progress bar ("progressBarData").
class SliderReader : public WidgetReader
{
public:
    static SliderReader* getInstance();
    static kaze::Ref* createInstance();

    void setPropsFromJsonDictionary(kaze::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(kaze::ui::Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options) override;

protected:
    SliderReader() = default;
};

} // namespace kazestudio
