#pragma once

#include "editor-support/layouts/WidgetReader.h"

namespace kazestudio {

// The bitmap-font text: "fileNameData" (a local file only) and "text" ("Text Label").
class TextBMFontReader : public WidgetReader
{
public:
    static TextBMFontReader* getInstance();
    static kaze::Ref* createInstance();

    void setPropsFromJsonDictionary(kaze::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(kaze::ui::Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options) override;

protected:
    TextBMFontReader() = default;
};

} // namespace kazestudio
