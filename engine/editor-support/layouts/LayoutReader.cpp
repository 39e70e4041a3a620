/*
 * Sets a layout container's properties from JSON or binary options: the kLayoutKeys table, plus
 * the background colours, gradient direction, opacity, cap insets and layout type, which are
 * handled by hand. The JSON pass sets the content size before the table, picks colour defaults by
 * the layout's class, and applies every background setting whether the file gives it or not. The
 * binary pass gathers colour components, vector, opacity, insets and layout type during
 * walkOptions and sets them all after the walk. A widget that is not a Layout gets only the common
 * binary properties.
 */
#include "editor-support/layouts/LayoutReader.h"

#include "base/ObjectFactory.h"
#include "base/internal/EngineServices.h"
#include "editor-support/formats/JsonAccessor.h"
#include "editor-support/layouts/internal/LayoutSupport.h"
#include "editor-support/layouts/internal/WidgetKeys.h"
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
using kaze::ui::Widget;

KAZE_DEFINE_WIDGET_READER(LayoutReader)

namespace {

// These rows are applied by applyJsonKeys and applyBinaryKey alike; in JSON, colorType defaults to
// 1.
const WidgetKey<Layout> kLayoutKeys[] = {
    {{"clipAble", KeyKind::BOOL, 0, nullptr, JsonRule::ALWAYS, nullptr},
     [](Layout* layout, const KeyValue& value) { layout->setClippingEnabled(value.flag); }},
    {{"backGroundScale9Enable", KeyKind::BOOL, 0, nullptr, JsonRule::ALWAYS, nullptr},
     [](Layout* layout, const KeyValue& value) { layout->setBackGroundImageScale9Enabled(value.flag); }},
    {{"colorType", KeyKind::INT, 1, nullptr, JsonRule::ALWAYS, nullptr},
     [](Layout* layout, const KeyValue& value) {
         layout->setBackGroundColorType(static_cast<Layout::BackGroundColorType>(value.integer));
     }},
    {{"backGroundImageData", KeyKind::RESOURCE, 0, nullptr, JsonRule::ALWAYS, nullptr},
     [](Layout* layout, const KeyValue& value) { layout->setBackGroundImage(value.text, value.type); }},
};

// The background colours a JSON layout has when its file gives none: solid, gradient start and
// gradient end, by the class of the layout.
struct BackgroundDefaults
{
    Color3B color;
    Color3B start;
    Color3B end;
};

// The first cast that succeeds picks the row, checked in the order PageView, ListView, ScrollView;
// any other layout gets the last row. Every gradient start is white.
BackgroundDefaults backgroundDefaults(Layout* layout)
{
    const Color3B white = Color3B::WHITE;
    if (dynamic_cast<kaze::ui::PageView*>(layout))
        return {Color3B(150, 150, 100), white, Color3B(255, 150, 100)};
    if (dynamic_cast<kaze::ui::ListView*>(layout))
        return {Color3B(150, 150, 255), white, Color3B(150, 150, 255)};
    if (dynamic_cast<kaze::ui::ScrollView*>(layout))
        return {Color3B(255, 150, 100), white, Color3B(255, 150, 100)};
    return {Color3B(150, 200, 255), white, Color3B(150, 200, 255)};
}

Color3B jsonColor(const rapidjson::Value& options, const char* r, const char* g, const char* b, const Color3B& fallback)
{
    const JsonAccessor& json = *JsonAccessor::getInstance();
    // Each component falls back on its own, and the int is narrowed to uint8_t modulo 256: a
    // file's 300 becomes 44, and -1 becomes 255.
    return Color3B(static_cast<uint8_t>(json.getIntValue(options, r, fallback.r)),
                   static_cast<uint8_t>(json.getIntValue(options, g, fallback.g)),
                   static_cast<uint8_t>(json.getIntValue(options, b, fallback.b)));
}

// Sets one component of a colour from a binary key "<prefix>R", "<prefix>G" or "<prefix>B";
// false when the key is none of them.
bool readColorComponent(const char* name, const char* prefix, const char* value, Color3B& color)
{
    const size_t length = std::strlen(prefix);
    // The name must be the prefix plus exactly one more character. With prefix "bgColor",
    // "bgColorR" sets r, "bgColorOpacity" fails because name[8] is 'p', and "bgStartColorR" fails
    // strncmp. Checking name[length] first keeps the read of name[length + 1] inside the string.
    if (std::strncmp(name, prefix, length) != 0 || name[length] == '\0' || name[length + 1] != '\0')
        return false;
    const auto component = static_cast<uint8_t>(WidgetReader::convertToInt(value));
    switch (name[length]) {
    case 'R': color.r = component; return true;
    case 'G': color.g = component; return true;
    case 'B': color.b = component; return true;
    default: return false;
    }
}

} // namespace

void LayoutReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    auto* layout = dynamic_cast<Layout*>(widget);
    if (layout) {
        const JsonAccessor& json = *JsonAccessor::getInstance();
        // With adaptScreen, the layout takes the window size, or zero when none is known;
        // otherwise it takes width and height, each 0 by default.
        if (json.getBoolValue(options, "adaptScreen", false))
            layout->setContentSize(kaze::engineServices::winSize().value_or(Size::ZERO));
        else
            layout->setContentSize(
                Size(json.getFloatValue(options, "width", 0.0f), json.getFloatValue(options, "height", 0.0f)));
        applyJsonKeys(kLayoutKeys, layout, options, *this);

        // The background's colours default by the class, and go in together.
        const BackgroundDefaults defaults = backgroundDefaults(layout);
        // The three colours are read first and set after the vector, with the gradient set before
        // the solid colour.
        const Color3B color = jsonColor(options, "bgColorR", "bgColorG", "bgColorB", defaults.color);
        const Color3B start = jsonColor(options, "bgStartColorR", "bgStartColorG", "bgStartColorB", defaults.start);
        const Color3B end = jsonColor(options, "bgEndColorR", "bgEndColorG", "bgEndColorB", defaults.end);
        // The direction is (0, -0.5) when the file gives neither component.
        layout->setBackGroundColorVector(
            Vec2(json.getFloatValue(options, "vectorX", 0.0f), json.getFloatValue(options, "vectorY", -0.5f)));
        layout->setBackGroundGradientColor(start, end);
        layout->setBackGroundColor(color);
        // Colour opacity defaults to 100, not 255.
        layout->setBackGroundColorOpacity(static_cast<uint8_t>(json.getIntValue(options, "bgColorOpacity", 100)));
        if (layout->isBackGroundImageScale9Enabled())
            layout->setBackGroundImageCapInsets(jsonCapInsets(options, 1.0f));
        layout->setLayoutType(static_cast<Layout::Type>(json.getIntValue(options, "layoutType", 0)));
        // The background image's colour and opacity come from colorR/G/B and opacity, white and
        // 255 when absent.
        layout->setBackGroundImageColor(jsonColor(options, "colorR", "colorG", "colorB", Color3B::WHITE));
        layout->setBackGroundImageOpacity(static_cast<uint8_t>(json.getIntValue(options, "opacity", 255)));
    }
    setColorPropsFromJsonDictionary(widget, options);
}

void LayoutReader::setPropsFromBinary(Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options)
{
    auto* layout = dynamic_cast<Layout*>(widget);
    if (!layout) {
        readCommonFromBinary(widget, loader, options, true);
        return;
    }
    beginSetBasicProperties(widget);
    // A node's background colours start from black, its opacity from the layout's own.
    Color3B color = Color3B::BLACK;
    Color3B start = Color3B::BLACK;
    Color3B end = Color3B::BLACK;
    Vec2 vector;
    uint8_t colorOpacity = layout->getBackGroundColorOpacity();
    Rect capInsets;
    int layoutType = 0;

    walkOptions(widget, loader, options, true, [&](const char* name, const char* value, const BinaryUiNode* child) {
        // The first check in this chain that knows the name consumes it; the names below are
        // compared next, and any other name is ignored.
        if (applyBinaryKey(kLayoutKeys, layout, name, loader, child, *this) || readCapInset(name, value, capInsets)
            || readColorComponent(name, "bgColor", value, color) || readColorComponent(name, "bgStartColor", value, start)
            || readColorComponent(name, "bgEndColor", value, end))
            return;
        if (std::strcmp(name, "vectorX") == 0)
            vector.x = convertToFloat(value);
        else if (std::strcmp(name, "vectorY") == 0)
            vector.y = convertToFloat(value);
        else if (std::strcmp(name, "bgColorOpacity") == 0)
            colorOpacity = static_cast<uint8_t>(convertToInt(value));
        else if (std::strcmp(name, "layoutType") == 0)
            layoutType = convertToInt(value);
    });
    // Everything gathered is set once after the walk, so the order of keys within the node does
    // not matter.
    layout->setBackGroundGradientColor(start, end);
    layout->setBackGroundColor(color);
    layout->setBackGroundColorVector(vector);
    layout->setBackGroundColorOpacity(colorOpacity);
    // In this pass, the image's colour and opacity take the reader's _color and _opacity rather
    // than keys of their own.
    layout->setBackGroundImageColor(_color);
    layout->setBackGroundImageOpacity(_opacity);
    if (layout->isBackGroundImageScale9Enabled())
        layout->setBackGroundImageCapInsets(capInsets);
    layout->setLayoutType(static_cast<Layout::Type>(layoutType));
    endSetBasicProperties(widget);
}

} // namespace kazestudio
