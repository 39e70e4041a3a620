/*
 * Reads list-view properties from JSON or binary UI data on top of those the scroll view reader
 * already applies. Both paths first run the ScrollViewReader version on the widget. Only if the
 * widget really is a ListView do they then apply the shared kListViewKeys table for direction,
 * gravity and item margin. JSON hands the whole table the options object, while binary matches
 * each child node of the options by name.
 */
#include "editor-support/layouts/ListViewReader.h"

#include "base/ObjectFactory.h"
#include "editor-support/formats/BinaryUiLoader.h"
#include "editor-support/layouts/internal/LayoutSupport.h"
#include "editor-support/layouts/internal/WidgetKeys.h"
#include "ui/ListView.h"

namespace kazestudio {

using kaze::ui::ListView;
using kaze::ui::ScrollView;
using kaze::ui::Widget;

KAZE_DEFINE_WIDGET_READER(ListViewReader)

namespace {

// Read after the scroll view's keys: a list's direction defaults otherwise.
const WidgetKey<ListView> kListViewKeys[] = {
    {{"direction", KeyKind::FLOAT, 2, nullptr, JsonRule::ALWAYS, nullptr},
     [](ListView* list, const KeyValue& value) { list->setDirection(static_cast<ScrollView::Direction>(value.integer)); }},
    {{"gravity", KeyKind::INT, 3, nullptr, JsonRule::ALWAYS, nullptr},
     [](ListView* list, const KeyValue& value) { list->setGravity(static_cast<ListView::Gravity>(value.integer)); }},
    {{"itemMargin", KeyKind::FLOAT, 0, nullptr, JsonRule::ALWAYS, nullptr},
     [](ListView* list, const KeyValue& value) { list->setItemsMargin(value.number); }},
};

} // namespace

void ListViewReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options)
{
    ScrollViewReader::setPropsFromJsonDictionary(widget, options);
    // A widget that is not a ListView gets only the scroll view's properties and no list keys.
    if (auto* list = dynamic_cast<ListView*>(widget))
        applyJsonKeys(kListViewKeys, list, options, *this);
}

void ListViewReader::setPropsFromBinary(Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options)
{
    ScrollViewReader::setPropsFromBinary(widget, loader, options);
    // The base class has already read the scroll view's keys, so returning here for a non-list
    // widget still leaves those applied.
    auto* list = dynamic_cast<ListView*>(widget);
    if (!list)
        return;
    // The children array is indexed up to getChildCount, and each child is tried against the table
    // by its name; whether a name matched is not used here.
    const BinaryUiNode* children = options->getChildren(loader);
    for (int i = 0; i < options->getChildCount(); ++i)
        applyBinaryKey(kListViewKeys, list, children[i].getName(loader), loader, &children[i], *this);
}

} // namespace kazestudio
