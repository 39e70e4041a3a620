/*
 * Copies a scroll view's settings from a layout node, in JSON or binary form, onto a widget, after
 * LayoutReader has applied the layout's own settings. Both paths look the direction and bounce
 * keys up in one shared table, so a key added there is read from both forms. The inner container's
 * size is handled outside the table. In JSON it is set in one call with a default of 200 for each
 * dimension. In binary it is gathered over the whole walk and set once at the end. A widget that
 * is not a ScrollView gets only the base settings.
 */
#include "editor-support/layouts/ScrollViewReader.h"

#include "base/ObjectFactory.h"
#include "editor-support/formats/BinaryUiLoader.h"
#include "editor-support/formats/JsonAccessor.h"
#include "editor-support/layouts/internal/LayoutSupport.h"
#include "editor-support/layouts/internal/WidgetKeys.h"
#include "ui/ScrollView.h"

#include <rapidjson/document.h>

#include <cstring>

namespace kazestudio {

using kaze::Size;
using kaze::ui::ScrollView;
using kaze::ui::Widget;

KAZE_DEFINE_WIDGET_READER(ScrollViewReader)

namespace {

// Each entry pairs a key's description (name, kind, default, JSON rule and partner key) with the
// setter that applies its value. Both applyJsonKeys and applyBinaryKey consult this table.
const WidgetKey<ScrollView> kScrollViewKeys[] = {
    // A JSON direction is read as a number and cut to an int.
    {{"direction", KeyKind::FLOAT, 1, nullptr, JsonRule::ALWAYS, nullptr},
     [](ScrollView* scroll, const KeyValue& value) {
         scroll->setDirection(static_cast<ScrollView::Direction>(value.integer));
     }},
    {{"bounceEnable", KeyKind::BOOL, 0, nullptr, JsonRule::ALWAYS, nullptr},
     [](ScrollView* scroll, const KeyValue& value) { scroll->setBounceEnabled(value.flag); }},
};

} // namespace

void ScrollViewReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options)
{
    // The base settings go first, so anything set below overrides what the layout reader set.
    LayoutReader::setPropsFromJsonDictionary(widget, options);
    if (auto* scroll = dynamic_cast<ScrollView*>(widget)) {
        const JsonAccessor& json = *JsonAccessor::getInstance();
        // A JSON node without "innerWidth" or "innerHeight" gets 200 for that dimension. A node
        // giving only "innerWidth": 500 yields 500 by 200.
        scroll->setInnerContainerSize(
            Size(json.getFloatValue(options, "innerWidth", 200.0f), json.getFloatValue(options, "innerHeight", 200.0f)));
        applyJsonKeys(kScrollViewKeys, scroll, options, *this);
    }
    // Runs for any widget, scroll view or not.
    setColorPropsFromJsonDictionary(widget, options);
}

void ScrollViewReader::setPropsFromBinary(Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options)
{
    LayoutReader::setPropsFromBinary(widget, loader, options);
    auto* scroll = dynamic_cast<ScrollView*>(widget);
    // The binary path has no colour step after the base settings.
    if (!scroll)
        return;
    // The inner size starts from zero and is set once the walk is done.
    Size inner;
    const BinaryUiNode* children = options->getChildren(loader);
    for (int i = 0; i < options->getChildCount(); ++i) {
        const char* name = children[i].getName(loader);
        // A name the table knows is applied here and skips the size checks. Names matching neither
        // are ignored.
        if (applyBinaryKey(kScrollViewKeys, scroll, name, loader, &children[i], *this))
            continue;
        if (std::strcmp(name, "innerWidth") == 0)
            inner.width = convertToFloat(children[i].getValue(loader));
        else if (std::strcmp(name, "innerHeight") == 0)
            inner.height = convertToFloat(children[i].getValue(loader));
    }
    // The size is set once, so width and height found in separate nodes combine. A dimension not
    // found stays 0: a node with only "innerWidth" 300 yields 300 by 0.
    scroll->setInnerContainerSize(inner);
}

} // namespace kazestudio
