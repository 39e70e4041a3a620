#pragma once

#include "editor-support/layouts/WidgetReader.h"

namespace kazestudio {

// The image view: "fileNameData", "scale9Enable", and with nine slices the size ("scale9Width",
// "scale9Height": 80 each in JSON) and the cap insets (0, 0, 1, 1 in JSON, zero in binary files).
class ImageViewReader : public WidgetReader
{
public:
    static ImageViewReader* getInstance();
    static kaze::Ref* createInstance();

    void setPropsFromJsonDictionary(kaze::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(kaze::ui::Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options) override;

protected:
    ImageViewReader() = default;
};

} // namespace kazestudio
