#include "editor-support/layouts/TextReader.h"

#include "base/ObjectFactory.h"
#include "editor-support/layouts/internal/LayoutLoad.h"
#include "editor-support/layouts/internal/LayoutSupport.h"
#include "editor-support/layouts/internal/WidgetKeys.h"
#include "platform/FileUtils.h"
#include "ui/Text.h"

namespace kazestudio {

using kaze::Size;
using kaze::ui::Text;
using kaze::ui::Widget;

KAZE_DEFINE_WIDGET_READER(TextReader)

namespace {

// The font a text widget is given for a font name of a layout: the file of that name in the
// folder of the layout being loaded when there is one, else the name as it stands (a system
// font's name). A name that is absolute or leads out of the folder is refused: no font is set.
void setLayoutFont(Text* text, const std::string& name)
{
    const std::string joined = layoutFileInFolder(name);
    if (!joined.empty())
        text->setFontName(kaze::FileUtils::getInstance()->isFileExist(joined) ? joined : name);
}

const WidgetKey<Text> kTextKeys[] = {
    {{"touchScaleEnable", KeyKind::BOOL, 0, nullptr, JsonRule::ALWAYS, nullptr},
     [](Text* text, const KeyValue& value) { text->setTouchScaleChangeEnabled(value.flag); }},
    {{"text", KeyKind::SHOWN_TEXT, 0, "Text Label", JsonRule::ALWAYS, nullptr},
     [](Text* text, const KeyValue& value) { text->setString(value.text); }},
    {{"fontSize", KeyKind::INT, 20, nullptr, JsonRule::ALWAYS, nullptr},
     [](Text* text, const KeyValue& value) { text->setFontSize(value.integer); }},
    {{"fontName", KeyKind::TEXT, 0, kDefaultFontName, JsonRule::ALWAYS, nullptr},
     [](Text* text, const KeyValue& value) { setLayoutFont(text, value.text); }},
    {{"areaWidth", KeyKind::FLOAT, 0, nullptr, JsonRule::WHEN_BOTH, "areaHeight"},
     [](Text* text, const KeyValue& value) {
         text->setTextAreaSize(Size(value.number, text->getTextAreaSize().height));
     }},
    {{"areaHeight", KeyKind::FLOAT, 0, nullptr, JsonRule::WHEN_BOTH, "areaWidth"},
     [](Text* text, const KeyValue& value) {
         text->setTextAreaSize(Size(text->getTextAreaSize().width, value.number));
     }},
    {{"hAlignment", KeyKind::INT, 0, nullptr, JsonRule::WHEN_PRESENT, nullptr},
     [](Text* text, const KeyValue& value) {
         text->setTextHorizontalAlignment(static_cast<kaze::TextHAlignment>(value.integer));
     }},
    {{"vAlignment", KeyKind::INT, 0, nullptr, JsonRule::WHEN_PRESENT, nullptr},
     [](Text* text, const KeyValue& value) {
         text->setTextVerticalAlignment(static_cast<kaze::TextVAlignment>(value.integer));
     }},
};

} // namespace

void TextReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    if (auto* text = dynamic_cast<Text*>(widget))
        applyJsonKeys(kTextKeys, text, options, *this);
    setColorPropsFromJsonDictionary(widget, options);
}

void TextReader::setPropsFromBinary(Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options)
{
    auto* text = dynamic_cast<Text*>(widget);
    if (!text) {
        readCommonFromBinary(widget, loader, options, false);
        return;
    }
    beginSetBasicProperties(widget);
    // Two captures at most: a callback that small is kept without an allocation.
    const BinaryWalk<Text> walk{text, loader};
    walkOptions(widget, loader, options, false, [this, &walk](const char* name, const char*, const BinaryUiNode* child) {
        applyBinaryKey(kTextKeys, walk.widget, name, walk.loader, child, *this);
    });
    endSetBasicProperties(widget);
}

} // namespace kazestudio
