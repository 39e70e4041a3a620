#pragma once

#include "editor-support/layouts/WidgetPropertiesReader.h"

#include <string>

namespace kazestudio {

// The tree reader of JSON files of versions above 249 and of every binary file: each widget
// node is created by its class name through the object factory and handed to the widget reader
// registered for the class ("<class>Reader", or the reader of its nearest known base for a
// class that has none). Children go into a page view as pages, into a list view as items, into
// other layouts as children, and under a widget that is no layout shifted by the parent's
// anchor point. The file's sprite sheets ("textures") are loaded from the layout's folder in a
// JSON file and by their names as stored, through the search paths, in a binary one; its design
// size is recorded, and its "animation" handed to ActionManagerEx.
class WidgetPropertiesReader0300 : public WidgetPropertiesReader
{
public:
    // A reader for the one load it is handed.
    explicit WidgetPropertiesReader0300(LayoutLoad& load)
        : WidgetPropertiesReader(load)
    {
    }

    kaze::ui::Widget* readLayoutJson(const rapidjson::Value& root, const std::string& filePath,
                                     const std::string& fileName) override;
    kaze::ui::Widget* readWidgetJson(const rapidjson::Value& node) override;
    void applyReaderJson(WidgetReaderProtocol* reader, kaze::ui::Widget* widget,
                         const rapidjson::Value& options) override;
    void applyCustomProperties(const std::string& className, kaze::ui::Widget* widget,
                               const rapidjson::Value& document) override;
    kaze::ui::Widget* readLayoutBinary(BinaryUiLoader* loader, const BinaryUiNode* root,
                                       const std::string& fileName) override;
    kaze::ui::Widget* readWidgetBinary(BinaryUiLoader* loader, const BinaryUiNode* node) override;
    void applyReaderBinary(WidgetReaderProtocol* reader, kaze::ui::Widget* widget, BinaryUiLoader* loader,
                           const BinaryUiNode* options) override;

private:
    // Places the child in the parent as described above; a page that is no layout is left out.
    static void attachChild(kaze::ui::Widget* parent, kaze::ui::Widget* child);
};

} // namespace kazestudio
