/*
 * Copies a character-map text's settings from a layout node, in JSON or binary form, onto a
 * widget. The map file, text, item width and height, and first character are applied together in
 * one setProperty call, so each path first collects all five values. JSON applies them only when
 * the map is a non-empty local file and a first character is given. Binary applies them whenever a
 * local-file map node was seen. Other widgets get only the base or common settings.
 */
#include "editor-support/layouts/TextAtlasReader.h"

#include "base/ObjectFactory.h"
#include "editor-support/formats/BinaryUiLoader.h"
#include "editor-support/formats/JsonAccessor.h"
#include "editor-support/layouts/internal/LayoutLoad.h"
#include "editor-support/layouts/internal/LayoutSupport.h"
#include "ui/TextAtlas.h"

#include <rapidjson/document.h>

#include <cstring>

namespace kazestudio {

using kaze::ui::TextAtlas;
using kaze::ui::Widget;

KAZE_DEFINE_WIDGET_READER(TextAtlasReader)

// The character map's keys are set together, in one call, in both forms: no table of its own.

void TextAtlasReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    if (auto* atlas = dynamic_cast<TextAtlas*>(widget)) {
        const JsonAccessor& json = *JsonAccessor::getInstance();
        // The map's name and source type are read together, so the type test below can refuse a
        // sprite frame.
        const Resource charMap = resourceFromJson(options, "charMapFileData");
        const char* start = json.getStringValue(options, "startCharMap", nullptr);
        // A map given as a sprite frame is not applied; nor is one whose file or first character
        // the file leaves out.
        if (charMap.type == Widget::TextureSource::LOCAL_FILE && !charMap.name.empty() && start) {
            // Absent values fall back to the text "12345678" and items of 24 by 32.
            atlas->setProperty(layoutText(json.getStringValue(options, "stringValue", "12345678")), charMap.name,
                               json.getIntValue(options, "itemWidth", 24), json.getIntValue(options, "itemHeight", 32),
                               start);
        }
    }
    setColorPropsFromJsonDictionary(widget, options);
}

void TextAtlasReader::setPropsFromBinary(Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options)
{
    auto* atlas = dynamic_cast<TextAtlas*>(widget);
    if (!atlas) {
        readCommonFromBinary(widget, loader, options, false);
        return;
    }
    beginSetBasicProperties(widget);
    bool hasCharMap = false;
    // The LOCAL_FILE type here is only a starting value; hasCharMap records whether a map node was
    // actually read.
    Resource charMap{std::string(), Widget::TextureSource::LOCAL_FILE};
    std::string stringValue;
    std::string startCharMap;
    float itemWidth = 0.0f;
    float itemHeight = 0.0f;
    // The values are only collected during the walk, so the node order does not matter.
    walkOptions(widget, loader, options, false, [&](const char* name, const char* value, const BinaryUiNode* child) {
        if (std::strcmp(name, "charMapFileData") == 0) {
            hasCharMap = true;
            charMap = resourceFromBinary(loader, child);
        } else if (std::strcmp(name, "stringValue") == 0) {
            stringValue = value;
        } else if (std::strcmp(name, "itemWidth") == 0) {
            itemWidth = convertToFloat(value);
        } else if (std::strcmp(name, "itemHeight") == 0) {
            itemHeight = convertToFloat(value);
        } else if (std::strcmp(name, "startCharMap") == 0) {
            startCharMap = value;
        }
    });
    // Unlike the JSON path, an empty name or first character does not stop the call. Item sizes
    // that were never read are passed as 0.
    if (hasCharMap && charMap.type == Widget::TextureSource::LOCAL_FILE)
        atlas->setProperty(layoutText(stringValue), charMap.name, truncateToInt(itemWidth), truncateToInt(itemHeight), startCharMap);
    endSetBasicProperties(widget);
}

} // namespace kazestudio
