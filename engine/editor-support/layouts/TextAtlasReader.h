#pragma once

#include "editor-support/layouts/WidgetReader.h"

namespace kazestudio {

// The character-map text: "charMapFileData" (a local file only), "stringValue", "itemWidth",
// "itemHeight" and "startCharMap", set together; a map given as a sprite frame is not applied.
class TextAtlasReader : public WidgetReader
{
public:
    static TextAtlasReader* getInstance();
    static kaze::Ref* createInstance();

    void setPropsFromJsonDictionary(kaze::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(kaze::ui::Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options) override;

protected:
    TextAtlasReader() = default;
};

} // namespace kazestudio
