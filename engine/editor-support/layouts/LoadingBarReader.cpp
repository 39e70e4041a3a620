/*
 * Reads loading-bar properties from JSON or binary UI data. The JSON path applies the base widget
 * keys and then, for a LoadingBar, the key table, cap insets, size and percent, followed by color
 * properties for any widget. The binary path gives a non-bar widget only the common reading. For a
 * bar it runs one walk between beginSetBasicProperties and endSetBasicProperties that sends each
 * child to the key table, the cap-inset reader or the percent. Insets and percent are applied
 * after the walk ends.
 */
#include "editor-support/layouts/LoadingBarReader.h"

#include "base/ObjectFactory.h"
#include "editor-support/formats/JsonAccessor.h"
#include "editor-support/layouts/internal/LayoutSupport.h"
#include "editor-support/layouts/internal/WidgetKeys.h"
#include "ui/LoadingBar.h"

#include <rapidjson/document.h>

#include <cstring>

namespace kazestudio {

using kaze::Rect;
using kaze::Size;
using kaze::ui::LoadingBar;
using kaze::ui::Widget;

KAZE_DEFINE_WIDGET_READER(LoadingBarReader)

namespace {

const WidgetKey<LoadingBar> kLoadingBarKeys[] = {
    {{"textureData", KeyKind::RESOURCE, 0, nullptr, JsonRule::ALWAYS, nullptr},
     [](LoadingBar* bar, const KeyValue& value) { bar->loadTexture(value.text, value.type); }},
    {{"scale9Enable", KeyKind::BOOL, 0, nullptr, JsonRule::ALWAYS, nullptr},
     [](LoadingBar* bar, const KeyValue& value) { bar->setScale9Enabled(value.flag); }},
    {{"direction", KeyKind::INT, 0, nullptr, JsonRule::ALWAYS, nullptr},
     [](LoadingBar* bar, const KeyValue& value) {
         bar->setDirection(static_cast<LoadingBar::Direction>(value.integer));
     }},
};

} // namespace

void LoadingBarReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    if (auto* bar = dynamic_cast<LoadingBar*>(widget)) {
        applyJsonKeys(kLoadingBarKeys, bar, options, *this);
        const JsonAccessor& json = *JsonAccessor::getInstance();
        // This runs after the key table, so a "scale9Enable" in this same dictionary already
        // decides whether the insets are applied.
        if (bar->isScale9Enabled())
            bar->setCapInsets(jsonCapInsets(options, 1.0f));
        // The size is set whatever the ignore-size setting.
        bar->setContentSize(Size(json.getFloatValue(options, "width", 0.0f), json.getFloatValue(options, "height", 0.0f)));
        // A missing "percent" gives 100, so the bar starts full.
        bar->setPercent(static_cast<float>(json.getIntValue(options, "percent", 100)));
    }
    // Color properties are read for every widget, including one that is not a LoadingBar.
    setColorPropsFromJsonDictionary(widget, options);
}

void LoadingBarReader::setPropsFromBinary(Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options)
{
    auto* bar = dynamic_cast<LoadingBar*>(widget);
    if (!bar) {
        readCommonFromBinary(widget, loader, options, false);
        return;
    }
    beginSetBasicProperties(widget);
    Rect capInsets;
    // A node without a percent keeps the bar's.
    int percent = truncateToInt(bar->getPercent());
    walkOptions(widget, loader, options, false, [&](const char* name, const char* value, const BinaryUiNode* child) {
        // Each child is tried in a set order: first the key table, then the cap-inset names, then
        // "percent". The first one that matches ends the handling of that child.
        if (applyBinaryKey(kLoadingBarKeys, bar, name, loader, child, *this) || readCapInset(name, value, capInsets))
            return;
        if (std::strcmp(name, "percent") == 0)
            percent = convertToInt(value);
    });
    // Insets are gathered during the walk and applied only afterwards, so a "scale9Enable" that
    // comes after the inset children still takes effect.
    if (bar->isScale9Enabled())
        bar->setCapInsets(capInsets);
    bar->setPercent(static_cast<float>(percent));
    endSetBasicProperties(widget);
}

} // namespace kazestudio
