/*
 * Copies a bitmap-font text's settings from a layout node, in JSON or binary form, onto a widget.
 * One two-entry table serves both forms: the font file and the shown text. In JSON the table is
 * applied to the options as a whole. In binary each node is handed to the table as the walk
 * reaches it, so the nodes are applied in file order. Widgets that are not a TextBMFont get only
 * the base or common settings.
 */
#include "editor-support/layouts/TextBMFontReader.h"

#include "base/ObjectFactory.h"
#include "editor-support/layouts/internal/LayoutSupport.h"
#include "editor-support/layouts/internal/WidgetKeys.h"
#include "ui/TextBMFont.h"

namespace kazestudio {

using kaze::ui::TextBMFont;
using kaze::ui::Widget;

KAZE_DEFINE_WIDGET_READER(TextBMFontReader)

namespace {

const WidgetKey<TextBMFont> kTextBMFontKeys[] = {
    // A local file only.
    {{"fileNameData", KeyKind::RESOURCE, 0, nullptr, JsonRule::ALWAYS, nullptr},
     [](TextBMFont* text, const KeyValue& value) {
         // An empty name or a sprite-frame source leaves the font unchanged rather than clearing
         // it.
         if (value.type == Widget::TextureSource::LOCAL_FILE && !value.text.empty())
             text->setFntFile(value.text);
     }},
    {{"text", KeyKind::SHOWN_TEXT, 0, "Text Label", JsonRule::ALWAYS, nullptr},
     [](TextBMFont* text, const KeyValue& value) { text->setString(value.text); }},
};

} // namespace

void TextBMFontReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    if (auto* text = dynamic_cast<TextBMFont*>(widget))
        applyJsonKeys(kTextBMFontKeys, text, options, *this);
    setColorPropsFromJsonDictionary(widget, options);
}

void TextBMFontReader::setPropsFromBinary(Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options)
{
    auto* text = dynamic_cast<TextBMFont*>(widget);
    if (!text) {
        readCommonFromBinary(widget, loader, options, false);
        return;
    }
    beginSetBasicProperties(widget);
    // Two captures at most: a callback that small is kept without an allocation.
    const BinaryWalk<TextBMFont> walk{text, loader};
    walkOptions(widget, loader, options, false, [this, &walk](const char* name, const char*, const BinaryUiNode* child) {
        // Whether the table matched is ignored, so nodes with other names are skipped silently.
        applyBinaryKey(kTextBMFontKeys, walk.widget, name, walk.loader, child, *this);
    });
    endSetBasicProperties(widget);
}

} // namespace kazestudio
