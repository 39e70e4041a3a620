/*
 * Fills a button from a layout file's options, given as JSON or as a binary node. One key table
 * drives the plain keys in both formats. The cap insets, the nine-slice size and the title colour
 * are read by hand, because each joins several keys into one setting. JSON sets them after the
 * common properties and before the colour properties. Binary gathers them during the walk and sets
 * them after the common end step, so the nine-slice size wins over the common size. A widget that
 * is not a button gets only the common properties.
 */
#include "editor-support/layouts/ButtonReader.h"

#include "base/ObjectFactory.h"
#include "editor-support/formats/JsonAccessor.h"
#include "editor-support/layouts/internal/LayoutSupport.h"
#include "editor-support/layouts/internal/WidgetKeys.h"
#include "ui/Button.h"

#include <rapidjson/document.h>

#include <cstring>

namespace kazestudio {

using kaze::Color3B;
using kaze::Rect;
using kaze::Size;
using kaze::ui::Button;
using kaze::ui::Widget;

KAZE_DEFINE_WIDGET_READER(ButtonReader)

namespace {

// Each entry pairs a key's description (name, kind, default number, default text, JSON rule) with
// the setter that applies the value read for it. "fontSize" falls back to 14 and "fontName" to
// kDefaultFontName; "text" carries the WHEN_TEXT rule while all the others use ALWAYS.
const WidgetKey<Button> kButtonKeys[] = {
    {{"scale9Enable", KeyKind::BOOL, 0, nullptr, JsonRule::ALWAYS, nullptr},
     [](Button* button, const KeyValue& value) { button->setScale9Enabled(value.flag); }},
    {{"normalData", KeyKind::RESOURCE, 0, nullptr, JsonRule::ALWAYS, nullptr},
     [](Button* button, const KeyValue& value) { button->loadTextureNormal(value.text, value.type); }},
    {{"pressedData", KeyKind::RESOURCE, 0, nullptr, JsonRule::ALWAYS, nullptr},
     [](Button* button, const KeyValue& value) { button->loadTexturePressed(value.text, value.type); }},
    {{"disabledData", KeyKind::RESOURCE, 0, nullptr, JsonRule::ALWAYS, nullptr},
     [](Button* button, const KeyValue& value) { button->loadTextureDisabled(value.text, value.type); }},
    {{"text", KeyKind::SHOWN_TEXT, 0, nullptr, JsonRule::WHEN_TEXT, nullptr},
     [](Button* button, const KeyValue& value) { button->setTitleText(value.text); }},
    {{"fontSize", KeyKind::INT, 14, nullptr, JsonRule::ALWAYS, nullptr},
     [](Button* button, const KeyValue& value) { button->setTitleFontSize(value.number); }},
    {{"fontName", KeyKind::TEXT, 0, kDefaultFontName, JsonRule::ALWAYS, nullptr},
     [](Button* button, const KeyValue& value) { button->setTitleFontName(value.text); }},
};

} // namespace

void ButtonReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options)
{
    // The common widget properties come first, so the button keys below can overwrite any setting
    // they share with them.
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    if (auto* button = dynamic_cast<Button*>(widget)) {
        applyJsonKeys(kButtonKeys, button, options, *this);
        const JsonAccessor& json = *JsonAccessor::getInstance();
        // This reads the flag that the table's "scale9Enable" entry has just set, so the insets
        // and size are only applied to a nine-slice button.
        if (button->isScale9Enabled()) {
            button->setCapInsets(jsonCapInsets(options, 0.0f));
            // The size is set only when both keys are present; with one missing, the button keeps
            // the content size the common properties gave it.
            if (hasBothKeys(options, "scale9Width", "scale9Height"))
                button->setContentSize(Size(json.getFloatValue(options, "scale9Width", 0.0f),
                                            json.getFloatValue(options, "scale9Height", 0.0f)));
        }
        // Each channel falls back to 255, so a file with no colour keys gives a white title. The
        // cast keeps only the low byte of a value outside 0 to 255, so 256 becomes 0.
        button->setTitleColor(Color3B(static_cast<uint8_t>(json.getIntValue(options, "textColorR", 255)),
                                      static_cast<uint8_t>(json.getIntValue(options, "textColorG", 255)),
                                      static_cast<uint8_t>(json.getIntValue(options, "textColorB", 255))));
    }
    // The colour properties are applied to any widget, button or not, and they come last.
    setColorPropsFromJsonDictionary(widget, options);
}

void ButtonReader::setPropsFromBinary(Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options)
{
    auto* button = dynamic_cast<Button*>(widget);
    // Not a button: only the common properties are read, and none of the button keys.
    if (!button) {
        readCommonFromBinary(widget, loader, options, false);
        return;
    }
    // The common begin and end steps bracket the walk, which delivers each option child by name.
    beginSetBasicProperties(widget);
    Rect capInsets;
    Size scale9Size;
    // The title colour starts white, so a channel the file leaves out stays at 255, as in JSON.
    // The insets and the size start default-constructed.
    Color3B titleColor = Color3B::WHITE;
    walkOptions(widget, loader, options, false, [&](const char* name, const char* value, const BinaryUiNode* child) {
        // Table keys and cap-inset keys are handled first; a name matched there never reaches the
        // comparisons below.
        if (applyBinaryKey(kButtonKeys, button, name, loader, child, *this) || readCapInset(name, value, capInsets))
            return;
        if (std::strcmp(name, "scale9Width") == 0)
            scale9Size.width = convertToFloat(value);
        else if (std::strcmp(name, "scale9Height") == 0)
            scale9Size.height = convertToFloat(value);
        else if (std::strcmp(name, "textColorR") == 0)
            titleColor.r = static_cast<uint8_t>(convertToInt(value));
        else if (std::strcmp(name, "textColorG") == 0)
            titleColor.g = static_cast<uint8_t>(convertToInt(value));
        else if (std::strcmp(name, "textColorB") == 0)
            titleColor.b = static_cast<uint8_t>(convertToInt(value));
    });
    // The one reader that ends the common properties first: the nine-slice size below wins over
    // the common size.
    endSetBasicProperties(widget);
    // Unlike JSON, the nine-slice size is set even when one or both of its keys were missing from
    // the file.
    if (button->isScale9Enabled()) {
        button->setCapInsets(capInsets);
        button->setContentSize(scale9Size);
    }
    button->setTitleColor(titleColor);
}

} // namespace kazestudio
