/*
 * Copies a text field's settings from a layout node, in JSON or binary form, onto a widget. All of
 * them live in one table: placeholder, text, font, touch size, length limit and password. JSON
 * applies the table with per-key rules: some keys are applied only when present, some only with a
 * partner key, and some only when a flag key is set. Binary applies each node as the walk meets
 * it. Widgets that are not a TextField get only the base or common settings.
 */
#include "editor-support/layouts/TextFieldReader.h"

#include "base/ObjectFactory.h"
#include "editor-support/layouts/internal/LayoutSupport.h"
#include "editor-support/layouts/internal/WidgetKeys.h"
#include "ui/TextField.h"

namespace kazestudio {

using kaze::Size;
using kaze::ui::TextField;
using kaze::ui::Widget;

KAZE_DEFINE_WIDGET_READER(TextFieldReader)

namespace {

// The rule and last field of each entry name what gates it in JSON. "touchSizeWidth" and
// "touchSizeHeight" each name the other under WHEN_BOTH. "maxLength" and "passwordStyleText" name
// their enabling flag under WHEN_FLAG.
const WidgetKey<TextField> kTextFieldKeys[] = {
    {{"placeHolder", KeyKind::SHOWN_TEXT, 0, "input words here", JsonRule::WHEN_PRESENT, nullptr},
     [](TextField* field, const KeyValue& value) { field->setPlaceHolder(value.text); }},
    {{"text", KeyKind::SHOWN_TEXT, 0, "Text Tield", JsonRule::ALWAYS, nullptr},
     [](TextField* field, const KeyValue& value) { field->setText(value.text); }},
    {{"fontSize", KeyKind::INT, 20, nullptr, JsonRule::ALWAYS, nullptr},
     [](TextField* field, const KeyValue& value) { field->setFontSize(value.integer); }},
    {{"fontName", KeyKind::TEXT, 0, kDefaultFontName, JsonRule::ALWAYS, nullptr},
     [](TextField* field, const KeyValue& value) { field->setFontName(value.text); }},
    {{"touchSizeWidth", KeyKind::FLOAT, 0, nullptr, JsonRule::WHEN_BOTH, "touchSizeHeight"},
     [](TextField* field, const KeyValue& value) {
         // The current height is kept, so width and height can arrive in either order. For
         // example, width 80 followed by height 40 yields 80 by 40.
         field->setTouchSize(Size(value.number, field->getTouchSize().height));
     }},
    {{"touchSizeHeight", KeyKind::FLOAT, 0, nullptr, JsonRule::WHEN_BOTH, "touchSizeWidth"},
     [](TextField* field, const KeyValue& value) {
         // The mirror of the width entry: the current width is kept.
         field->setTouchSize(Size(field->getTouchSize().width, value.number));
     }},
    {{"maxLengthEnable", KeyKind::BOOL, 0, nullptr, JsonRule::ALWAYS, nullptr},
     [](TextField* field, const KeyValue& value) { field->setMaxLengthEnabled(value.flag); }},
    {{"maxLength", KeyKind::INT, 10, nullptr, JsonRule::WHEN_FLAG, "maxLengthEnable"},
     [](TextField* field, const KeyValue& value) { field->setMaxLength(value.integer); }},
    {{"passwordEnable", KeyKind::BOOL, 0, nullptr, JsonRule::ALWAYS, nullptr},
     [](TextField* field, const KeyValue& value) { field->setPasswordEnabled(value.flag); }},
    {{"passwordStyleText", KeyKind::TEXT, 0, "*", JsonRule::WHEN_FLAG, "passwordEnable"},
     [](TextField* field, const KeyValue& value) { field->setPasswordStyleText(value.text); }},
};

} // namespace

void TextFieldReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    if (auto* field = dynamic_cast<TextField*>(widget))
        applyJsonKeys(kTextFieldKeys, field, options, *this);
    setColorPropsFromJsonDictionary(widget, options);
}

void TextFieldReader::setPropsFromBinary(Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options)
{
    auto* field = dynamic_cast<TextField*>(widget);
    if (!field) {
        readCommonFromBinary(widget, loader, options, false);
        return;
    }
    beginSetBasicProperties(widget);
    // Two captures at most: a callback that small is kept without an allocation.
    const BinaryWalk<TextField> walk{field, loader};
    walkOptions(widget, loader, options, false, [this, &walk](const char* name, const char*, const BinaryUiNode* child) {
        // Each binary node goes through the table by its own name. There is no check that a
        // partner or flag key exists, so the JSON gating rules do not apply here.
        applyBinaryKey(kTextFieldKeys, walk.widget, name, walk.loader, child, *this);
    });
    endSetBasicProperties(widget);
}

} // namespace kazestudio
