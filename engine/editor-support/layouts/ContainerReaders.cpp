/*
 * Readers for layouts and the containers built on them; each reader runs its parent's reader first
 * and then reads its own keys. The scroll view reader builds on the layout reader, and the list
 * view reader builds on the scroll view reader. In JSON, a missing background colour falls back to
 * a default chosen by the widget's class. In binary, the layout step walks the options with the
 * common begin and end steps. The scroll view and list view steps then scan the same option
 * children again, each for its own keys.
 */
#include "editor-support/formats/BinaryUiLoader.h"
#include "editor-support/formats/JsonAccessor.h"
#include "editor-support/layouts/WidgetReaders.h"
#include "editor-support/layouts/internal/LayoutSupport.h"

#include "base/ObjectFactory.h"
#include "base/internal/EngineServices.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/PageView.h"
#include "ui/ScrollView.h"

#include <rapidjson/document.h>

#include <cstring>

namespace kazestudio {

using kaze::Color3B;
using kaze::Rect;
using kaze::Size;
using kaze::Vec2;
using kaze::ui::Layout;
using kaze::ui::ListView;
using kaze::ui::PageView;
using kaze::ui::ScrollView;
using kaze::ui::Widget;

// Registers the four readers with the object factory under their class names.
KAZE_DEFINE_WIDGET_READER(LayoutReader)
KAZE_DEFINE_WIDGET_READER(ScrollViewReader)
KAZE_DEFINE_WIDGET_READER(PageViewReader)
KAZE_DEFINE_WIDGET_READER(ListViewReader)

namespace {

// The background colours a JSON layout has when its file gives none: solid, gradient start and
// gradient end, by the class of the layout.
struct BackgroundDefaults
{
    Color3B color;
    Color3B start;
    Color3B end;
};

// The page view and list view tests come before the scroll view test, so a widget matching more
// than one gets the first set that matches. A plain layout gets (150, 200, 255) for both its solid
// colour and its gradient end.
BackgroundDefaults backgroundDefaults(Layout* layout)
{
    const Color3B white = Color3B::WHITE;
    if (dynamic_cast<PageView*>(layout))
        return {Color3B(150, 150, 100), white, Color3B(255, 150, 100)};
    if (dynamic_cast<ListView*>(layout))
        return {Color3B(150, 150, 255), white, Color3B(150, 150, 255)};
    if (dynamic_cast<ScrollView*>(layout))
        return {Color3B(255, 150, 100), white, Color3B(255, 150, 100)};
    return {Color3B(150, 200, 255), white, Color3B(150, 200, 255)};
}

// Each channel falls back to the same channel of `fallback` and is truncated to a byte.
Color3B jsonColor(const rapidjson::Value& options, const char* r, const char* g, const char* b, const Color3B& fallback)
{
    const JsonAccessor& json = *JsonAccessor::getInstance();
    return Color3B(static_cast<uint8_t>(json.getIntValue(options, r, fallback.r)),
                   static_cast<uint8_t>(json.getIntValue(options, g, fallback.g)),
                   static_cast<uint8_t>(json.getIntValue(options, b, fallback.b)));
}

// Sets one component of a colour from a binary key "<prefix>R", "<prefix>G" or "<prefix>B";
// false when the key is none of them.
bool readColorComponent(const char* name, const char* prefix, const char* value, Color3B& color)
{
    const size_t length = std::strlen(prefix);
    // Only the prefix plus exactly one character passes. "bgColorR" passes for the prefix
    // "bgColor". "bgColorOpacity" fails, because the character after 'O' is not the end.
    // "bgStartColorR" fails against "bgColor" at the strncmp.
    if (std::strncmp(name, prefix, length) != 0 || name[length] == '\0' || name[length + 1] != '\0')
        return false;
    const auto component = static_cast<uint8_t>(WidgetReader::convertToInt(value));
    switch (name[length]) {
    case 'R': color.r = component; return true;
    case 'G': color.g = component; return true;
    case 'B': color.b = component; return true;
    // A name of the right length whose last letter is not R, G or B, such as "bgColorX", is not
    // consumed.
    default: return false;
    }
}

} // namespace

// ---- LayoutReader ------------------------------------------------------------------------------

void LayoutReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    auto* layout = dynamic_cast<Layout*>(widget);
    if (layout) {
        const JsonAccessor& json = *JsonAccessor::getInstance();
        // With "adaptScreen" the layout takes the window size, or a zero size when the engine
        // reports none; the "width" and "height" keys are then ignored.
        if (json.getBoolValue(options, "adaptScreen", false))
            layout->setContentSize(kaze::engineServices::winSize().value_or(Size::ZERO));
        else
            layout->setContentSize(
                Size(json.getFloatValue(options, "width", 0.0f), json.getFloatValue(options, "height", 0.0f)));
        layout->setClippingEnabled(json.getBoolValue(options, "clipAble", false));
        // The flag is kept so that the cap insets below are only read for a nine-slice background.
        const bool scale9 = json.getBoolValue(options, "backGroundScale9Enable", false);
        layout->setBackGroundImageScale9Enabled(scale9);

        const BackgroundDefaults defaults = backgroundDefaults(layout);
        const Color3B color = jsonColor(options, "bgColorR", "bgColorG", "bgColorB", defaults.color);
        const Color3B start = jsonColor(options, "bgStartColorR", "bgStartColorG", "bgStartColorB", defaults.start);
        const Color3B end = jsonColor(options, "bgEndColorR", "bgEndColorG", "bgEndColorB", defaults.end);
        // The gradient vector defaults to (0, -0.5) when the keys are absent.
        layout->setBackGroundColorVector(
            Vec2(json.getFloatValue(options, "vectorX", 0.0f), json.getFloatValue(options, "vectorY", -0.5f)));
        // The colour opacity defaults to 100. It is set after the colour type and the colours.
        const int opacity = json.getIntValue(options, "bgColorOpacity", 100);
        // The colour type defaults to 1 when "colorType" is absent.
        layout->setBackGroundColorType(static_cast<Layout::BackGroundColorType>(json.getIntValue(options, "colorType", 1)));
        layout->setBackGroundGradientColor(start, end);
        layout->setBackGroundColor(color);
        layout->setBackGroundColorOpacity(static_cast<uint8_t>(opacity));

        const Resource image = resourceFromJson(options, "backGroundImageData");
        layout->setBackGroundImage(image.name, image.type);
        if (scale9) {
            // The insets default to (0, 0, 1, 1), a different fallback from the button's cap
            // insets.
            layout->setBackGroundImageCapInsets(Rect(
                json.getFloatValue(options, "capInsetsX", 0.0f), json.getFloatValue(options, "capInsetsY", 0.0f),
                json.getFloatValue(options, "capInsetsWidth", 1.0f), json.getFloatValue(options, "capInsetsHeight", 1.0f)));
        }
        layout->setLayoutType(static_cast<Layout::Type>(json.getIntValue(options, "layoutType", 0)));
        // The background image takes its tint from "colorR", "colorG" and "colorB" (white by
        // default) and its opacity from "opacity" (255 by default).
        layout->setBackGroundImageColor(jsonColor(options, "colorR", "colorG", "colorB", Color3B::WHITE));
        layout->setBackGroundImageOpacity(static_cast<uint8_t>(json.getIntValue(options, "opacity", 255)));
    }
    // This runs for any widget, whether the cast above succeeded or not.
    setColorPropsFromJsonDictionary(widget, options);
}

void LayoutReader::setPropsFromBinary(Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options)
{
    auto* layout = dynamic_cast<Layout*>(widget);
    // Not a layout: only the common properties are read, with the flag set to true as in the walk
    // below.
    if (!layout) {
        readCommonFromBinary(widget, loader, options, true);
        return;
    }
    beginSetBasicProperties(widget);
    // The colours start black, so a channel the binary file leaves out is 0, not the class default
    // that JSON uses. The colour opacity starts at whatever value the layout already has.
    Color3B color = Color3B::BLACK;
    Color3B start = Color3B::BLACK;
    Color3B end = Color3B::BLACK;
    Vec2 vector;
    uint8_t colorOpacity = layout->getBackGroundColorOpacity();
    Rect capInsets;
    int layoutType = 0;

    // Some keys are applied as soon as they are met; others are only collected. A colour component
    // is stored by readColorComponent inside the condition, so that branch has an empty body. The
    // order of the prefixes does not matter, since "bgStartColorR" and "bgEndColorR" never match
    // the prefix "bgColor".
    walkOptions(widget, loader, options, true, [&](const char* name, const char* value, const BinaryUiNode* child) {
        if (std::strcmp(name, "clipAble") == 0) {
            layout->setClippingEnabled(convertToBool(value));
        } else if (std::strcmp(name, "backGroundScale9Enable") == 0) {
            layout->setBackGroundImageScale9Enabled(convertToBool(value));
        } else if (readColorComponent(name, "bgColor", value, color) || readColorComponent(name, "bgStartColor", value, start)
                   || readColorComponent(name, "bgEndColor", value, end)) {
        } else if (std::strcmp(name, "vectorX") == 0) {
            vector.x = convertToFloat(value);
        } else if (std::strcmp(name, "vectorY") == 0) {
            vector.y = convertToFloat(value);
        } else if (std::strcmp(name, "bgColorOpacity") == 0) {
            colorOpacity = static_cast<uint8_t>(convertToInt(value));
        } else if (std::strcmp(name, "colorType") == 0) {
            layout->setBackGroundColorType(static_cast<Layout::BackGroundColorType>(convertToInt(value)));
        } else if (std::strcmp(name, "backGroundImageData") == 0) {
            const Resource image = resourceFromBinary(loader, child);
            layout->setBackGroundImage(image.name, image.type);
        } else if (std::strcmp(name, "capInsetsX") == 0) {
            capInsets.origin.x = convertToFloat(value);
        } else if (std::strcmp(name, "capInsetsY") == 0) {
            capInsets.origin.y = convertToFloat(value);
        } else if (std::strcmp(name, "capInsetsWidth") == 0) {
            capInsets.size.width = convertToFloat(value);
        } else if (std::strcmp(name, "capInsetsHeight") == 0) {
            capInsets.size.height = convertToFloat(value);
        } else if (std::strcmp(name, "layoutType") == 0) {
            layoutType = convertToInt(value);
        }
    });
    // The collected background values are only applied once the walk is done, so the order of the
    // keys in the file does not matter.
    layout->setBackGroundGradientColor(start, end);
    layout->setBackGroundColor(color);
    layout->setBackGroundColorVector(vector);
    layout->setBackGroundColorOpacity(colorOpacity);
    // The image tint and opacity come from the reader's own _color and _opacity as they stand
    // after the walk, not from keys read in this function.
    layout->setBackGroundImageColor(_color);
    layout->setBackGroundImageOpacity(_opacity);
    // This checks the flag that "backGroundScale9Enable" may have set during the walk.
    if (layout->isBackGroundImageScale9Enabled())
        layout->setBackGroundImageCapInsets(capInsets);
    // The layout type is 0 when the key is absent.
    layout->setLayoutType(static_cast<Layout::Type>(layoutType));
    // The common end step runs after all the layout settings.
    endSetBasicProperties(widget);
}

// ---- ScrollViewReader --------------------------------------------------------------------------

void ScrollViewReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options)
{
    // The layout step runs first, and it already applies the colour properties once.
    LayoutReader::setPropsFromJsonDictionary(widget, options);
    if (auto* scroll = dynamic_cast<ScrollView*>(widget)) {
        const JsonAccessor& json = *JsonAccessor::getInstance();
        // The inner container defaults to 200 by 200.
        scroll->setInnerContainerSize(
            Size(json.getFloatValue(options, "innerWidth", 200.0f), json.getFloatValue(options, "innerHeight", 200.0f)));
        // The direction is read as a float and truncated, so a missing key gives 1.
        scroll->setDirection(
            static_cast<ScrollView::Direction>(truncateToInt(json.getFloatValue(options, "direction", 1.0f))));
        scroll->setBounceEnabled(json.getBoolValue(options, "bounceEnable", false));
    }
    // The colour properties are applied a second time, after the scroll view settings.
    setColorPropsFromJsonDictionary(widget, options);
}

void ScrollViewReader::setPropsFromBinary(Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options)
{
    // The layout walk, with its common begin and end steps, runs first. The loop below is a second
    // pass over the same option children.
    LayoutReader::setPropsFromBinary(widget, loader, options);
    auto* scroll = dynamic_cast<ScrollView*>(widget);
    if (!scroll)
        return;
    // The inner size starts default-constructed and is set even when neither key was found.
    Size inner;
    const BinaryUiNode* children = options->getChildren(loader);
    for (int i = 0; i < options->getChildCount(); ++i) {
        const char* name = children[i].getName(loader);
        const char* value = children[i].getValue(loader);
        if (std::strcmp(name, "innerWidth") == 0)
            inner.width = convertToFloat(value);
        else if (std::strcmp(name, "innerHeight") == 0)
            inner.height = convertToFloat(value);
        else if (std::strcmp(name, "direction") == 0)
            scroll->setDirection(static_cast<ScrollView::Direction>(convertToInt(value)));
        else if (std::strcmp(name, "bounceEnable") == 0)
            scroll->setBounceEnabled(convertToBool(value));
    }
    scroll->setInnerContainerSize(inner);
}

// ---- ListViewReader ----------------------------------------------------------------------------

void ListViewReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options)
{
    // A list view first passes through the scroll view step, and through the layout step under it.
    ScrollViewReader::setPropsFromJsonDictionary(widget, options);
    auto* list = dynamic_cast<ListView*>(widget);
    if (!list)
        return;
    const JsonAccessor& json = *JsonAccessor::getInstance();
    // This overrides the scroll view's direction with a fallback of 2.0. A file without
    // "direction" therefore gives a list 2, although the step before set 1.
    list->setDirection(static_cast<ScrollView::Direction>(truncateToInt(json.getFloatValue(options, "direction", 2.0f))));
    // The gravity defaults to 3 when the key is absent.
    list->setGravity(static_cast<ListView::Gravity>(json.getIntValue(options, "gravity", 3)));
    list->setItemsMargin(json.getFloatValue(options, "itemMargin", 0.0f));
}

// This is a third pass over the same children. "direction" is applied again here, with the value
// the scroll view step already set.
void ListViewReader::setPropsFromBinary(Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options)
{
    ScrollViewReader::setPropsFromBinary(widget, loader, options);
    auto* list = dynamic_cast<ListView*>(widget);
    if (!list)
        return;
    const BinaryUiNode* children = options->getChildren(loader);
    for (int i = 0; i < options->getChildCount(); ++i) {
        const char* name = children[i].getName(loader);
        const char* value = children[i].getValue(loader);
        if (std::strcmp(name, "direction") == 0)
            list->setDirection(static_cast<ScrollView::Direction>(convertToInt(value)));
        else if (std::strcmp(name, "gravity") == 0)
            list->setGravity(static_cast<ListView::Gravity>(convertToInt(value)));
        else if (std::strcmp(name, "itemMargin") == 0)
            list->setItemsMargin(convertToFloat(value));
    }
}

} // namespace kazestudio
