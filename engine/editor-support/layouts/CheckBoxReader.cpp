/*
 * Fills a check box from a layout file's options: the five images come from one key table, which
 * is used in both formats. For JSON the table is applied after the common properties and before
 * the colour properties. For binary it is applied inside the options walk, between the common
 * begin and end steps. When the widget is not a check box, the table is skipped, but the common
 * steps still run.
 */
#include "editor-support/layouts/CheckBoxReader.h"

#include "base/ObjectFactory.h"
#include "editor-support/layouts/internal/LayoutSupport.h"
#include "editor-support/layouts/internal/WidgetKeys.h"
#include "ui/CheckBox.h"

namespace kazestudio {

using kaze::ui::CheckBox;
using kaze::ui::Widget;

KAZE_DEFINE_WIDGET_READER(CheckBoxReader)

namespace {

// Each image key is read as a resource, and its name and type are passed to the matching texture
// loader.
const WidgetKey<CheckBox> kCheckBoxKeys[] = {
    {{"backGroundBoxData", KeyKind::RESOURCE, 0, nullptr, JsonRule::ALWAYS, nullptr},
     [](CheckBox* box, const KeyValue& value) { box->loadTextureBackGround(value.text, value.type); }},
    {{"backGroundBoxSelectedData", KeyKind::RESOURCE, 0, nullptr, JsonRule::ALWAYS, nullptr},
     [](CheckBox* box, const KeyValue& value) { box->loadTextureBackGroundSelected(value.text, value.type); }},
    {{"frontCrossData", KeyKind::RESOURCE, 0, nullptr, JsonRule::ALWAYS, nullptr},
     [](CheckBox* box, const KeyValue& value) { box->loadTextureFrontCross(value.text, value.type); }},
    {{"backGroundBoxDisabledData", KeyKind::RESOURCE, 0, nullptr, JsonRule::ALWAYS, nullptr},
     [](CheckBox* box, const KeyValue& value) { box->loadTextureBackGroundDisabled(value.text, value.type); }},
    {{"frontCrossDisabledData", KeyKind::RESOURCE, 0, nullptr, JsonRule::ALWAYS, nullptr},
     [](CheckBox* box, const KeyValue& value) { box->loadTextureFrontCrossDisabled(value.text, value.type); }},
};

} // namespace

void CheckBoxReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options)
{
    // The order is common properties, then the check box images, then the colour properties; the
    // last step runs for any widget.
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    if (auto* box = dynamic_cast<CheckBox*>(widget))
        applyJsonKeys(kCheckBoxKeys, box, options, *this);
    setColorPropsFromJsonDictionary(widget, options);
}

void CheckBoxReader::setPropsFromBinary(Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options)
{
    // The result may be null. There is no early return as in the button reader, so the walk and
    // the common steps still run for a widget of another class.
    auto* box = dynamic_cast<CheckBox*>(widget);
    beginSetBasicProperties(widget);
    // Two captures at most: a callback that small is kept without an allocation.
    const BinaryWalk<CheckBox> walk{box, loader};
    // Only the table keys are handled here. Without a check box, every child is passed over by
    // this callback.
    walkOptions(widget, loader, options, false, [this, &walk](const char* name, const char*, const BinaryUiNode* child) {
        if (walk.widget)
            applyBinaryKey(kCheckBoxKeys, walk.widget, name, walk.loader, child, *this);
    });
    // The common end step runs after all the images have been loaded.
    endSetBasicProperties(widget);
}

} // namespace kazestudio
