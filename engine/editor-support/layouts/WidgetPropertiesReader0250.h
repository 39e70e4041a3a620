#pragma once

#include "editor-support/layouts/WidgetPropertiesReader.h"

#include <string>

namespace kazestudio {

// The tree reader of the older JSON files (no "version", or 249 and below): it knows a fixed set
// of editor classes ("Button", "TextButton", "CheckBox", "Label", "TextArea", "LabelAtlas",
// "LabelBMFont", "LoadingBar", "Slider", "TextField", "ImageView", "Panel", "ScrollView",
// "DragPanel"), creates their widgets itself and reads each class's keys from the options
// inline, texture names as plain texts (with "useMergedTexture" true, sprite-frame names; else
// files in the layout's folder). Any other class name gives no widget. Children are added as
// plain children. It has no binary form.
class WidgetPropertiesReader0250 : public WidgetPropertiesReader
{
public:
    // A reader for the one load it is handed.
    explicit WidgetPropertiesReader0250(LayoutLoad& load)
        : WidgetPropertiesReader(load)
    {
    }

    kaze::ui::Widget* readLayoutJson(const rapidjson::Value& root, const std::string& filePath,
                                     const std::string& fileName) override;
    kaze::ui::Widget* readWidgetJson(const rapidjson::Value& node) override;
    // Nothing: this version reads its classes' keys itself, and knows no custom classes.
    void applyReaderJson(WidgetReaderProtocol* reader, kaze::ui::Widget* widget,
                         const rapidjson::Value& options) override;
    void applyCustomProperties(const std::string& className, kaze::ui::Widget* widget,
                               const rapidjson::Value& document) override;
    // Null and nothing.
    kaze::ui::Widget* readLayoutBinary(BinaryUiLoader* loader, const BinaryUiNode* root,
                                       const std::string& fileName) override;
    kaze::ui::Widget* readWidgetBinary(BinaryUiLoader* loader, const BinaryUiNode* node) override;
    void applyReaderBinary(WidgetReaderProtocol* reader, kaze::ui::Widget* widget, BinaryUiLoader* loader,
                           const BinaryUiNode* options) override;

    // What every class has: "ignoreSize" (when present), the size, "tag", "actiontag",
    // "touchAble", "name" (missing: "default"), the position, "scaleX", "scaleY", "rotation" and
    // "visible" (each when present), "ZOrder". Each class operation starts with it.
    virtual void setWidgetProperties(kaze::ui::Widget* widget, const rapidjson::Value& options);
    // The colour keys, as the widget readers' colour pass. Each class operation ends with it.
    virtual void setColorProperties(kaze::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setButtonProperties(kaze::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setCheckBoxProperties(kaze::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setImageViewProperties(kaze::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setLabelProperties(kaze::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setLabelAtlasProperties(kaze::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setLabelBMFontProperties(kaze::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setLoadingBarProperties(kaze::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setSliderProperties(kaze::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setTextFieldProperties(kaze::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setPanelProperties(kaze::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setScrollViewProperties(kaze::ui::Widget* widget, const rapidjson::Value& options);

private:
    // The texture that `key` names: empty for a missing or empty text; a sprite frame's name as
    // it stands with "useMergedTexture" true; else the file in the layout's folder (a refused name
    // gives empty, with a log line).
    std::string textureName(const rapidjson::Value& options, const char* key) const;
};

} // namespace kazestudio
