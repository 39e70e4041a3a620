#pragma once

#include "editor-support/layouts/WidgetReader.h"

namespace kazestudio {

// The text: "touchScaleEnable", "text" ("Text Label"), "fontSize" (20), "fontName" (a font file in
// the layout's folder when there is one, else the name as it stands), the text area
// ("areaWidth", "areaHeight") and the alignments ("hAlignment", "vAlignment").
class TextReader : public WidgetReader
{
public:
    static TextReader* getInstance();
    static kaze::Ref* createInstance();

    void setPropsFromJsonDictionary(kaze::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(kaze::ui::Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options) override;

protected:
    TextReader() = default;
};

} // namespace kazestudio
