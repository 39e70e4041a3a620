/*
 * Copies a slider's settings from a layout node, in JSON or binary form, onto a widget. A shared
 * table handles the nine-slice flag and the five texture keys, while "length" and "percent" are
 * handled by hand. Length only applies when nine-slicing is on, so it is read after the table keys
 * in JSON. In binary it is held until the whole walk ends, whatever order the nodes come in. In
 * binary, the slider's settings are applied between beginSetBasicProperties and
 * endSetBasicProperties. A widget that is not a Slider gets only the common settings.
 */
#include "editor-support/layouts/SliderReader.h"

#include "base/ObjectFactory.h"
#include "editor-support/formats/JsonAccessor.h"
#include "editor-support/layouts/internal/LayoutSupport.h"
#include "editor-support/layouts/internal/WidgetKeys.h"
#include "ui/Slider.h"

#include <rapidjson/document.h>

#include <cstring>

namespace kazestudio {

using kaze::Size;
using kaze::ui::Slider;
using kaze::ui::Widget;

KAZE_DEFINE_WIDGET_READER(SliderReader)

namespace {

// Each entry pairs a key's description with its setter. Both applyJsonKeys and applyBinaryKey read
// this table. The five resource setters pass on the name and source type as read.
const WidgetKey<Slider> kSliderKeys[] = {
    {{"scale9Enable", KeyKind::BOOL, 0, nullptr, JsonRule::ALWAYS, nullptr},
     [](Slider* slider, const KeyValue& value) { slider->setScale9Enabled(value.flag); }},
    {{"barFileNameData", KeyKind::RESOURCE, 0, nullptr, JsonRule::ALWAYS, nullptr},
     [](Slider* slider, const KeyValue& value) { slider->loadBarTexture(value.text, value.type); }},
    {{"ballNormalData", KeyKind::RESOURCE, 0, nullptr, JsonRule::ALWAYS, nullptr},
     [](Slider* slider, const KeyValue& value) { slider->loadBallTextureNormal(value.text, value.type); }},
    {{"ballPressedData", KeyKind::RESOURCE, 0, nullptr, JsonRule::ALWAYS, nullptr},
     [](Slider* slider, const KeyValue& value) { slider->loadBallTexturePressed(value.text, value.type); }},
    {{"ballDisabledData", KeyKind::RESOURCE, 0, nullptr, JsonRule::ALWAYS, nullptr},
     [](Slider* slider, const KeyValue& value) { slider->loadBallTextureDisabled(value.text, value.type); }},
    {{"progressBarData", KeyKind::RESOURCE, 0, nullptr, JsonRule::ALWAYS, nullptr},
     [](Slider* slider, const KeyValue& value) { slider->loadProgressBarTexture(value.text, value.type); }},
};

} // namespace

void SliderReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    if (auto* slider = dynamic_cast<Slider*>(widget)) {
        const JsonAccessor& json = *JsonAccessor::getInstance();
        // The table goes first, so "scale9Enable" is set before isScale9Enabled is asked below.
        applyJsonKeys(kSliderKeys, slider, options, *this);
        if (slider->isScale9Enabled())
            slider->setContentSize(Size(json.getFloatValue(options, "length", 290.0f), slider->getContentSize().height));
        // The percent is set last, after the textures and size; it is 0 when absent.
        slider->setPercent(json.getIntValue(options, "percent", 0));
    }
    setColorPropsFromJsonDictionary(widget, options);
}

void SliderReader::setPropsFromBinary(Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options)
{
    auto* slider = dynamic_cast<Slider*>(widget);
    if (!slider) {
        // Passing false matches the value the slider path passes to walkOptions.
        readCommonFromBinary(widget, loader, options, false);
        return;
    }
    beginSetBasicProperties(widget);
    // Starts from the slider's current percent, so a file without "percent" leaves it unchanged.
    int percent = slider->getPercent();
    // Starts at 0, so a nine-sliced slider whose file has no "length" gets a width of 0.
    float length = 0.0f;
    walkOptions(widget, loader, options, false, [&](const char* name, const char* value, const BinaryUiNode* child) {
        if (applyBinaryKey(kSliderKeys, slider, name, loader, child, *this))
            return;
        if (std::strcmp(name, "percent") == 0)
            percent = convertToInt(value);
        else if (std::strcmp(name, "length") == 0)
            length = convertToFloat(value);
    });
    // Checked after the walk, so a "length" node placed before "scale9Enable" still counts. For
    // example, length 400 with nine-slicing on gives a width of 400 and keeps the current height.
    if (slider->isScale9Enabled())
        slider->setContentSize(Size(length, slider->getContentSize().height));
    slider->setPercent(percent);
    endSetBasicProperties(widget);
}

} // namespace kazestudio
