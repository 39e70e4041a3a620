/*
 * Applies the properties every widget shares, from a JSON options object or from a binary options
 * node, and is the base that the per-kind readers build on. The JSON path reads each key through
 * the JsonAccessor singleton, with a default, and sets it on the widget at once. The binary path
 * runs in three steps. beginSetBasicProperties seeds member fields. A walk of the node's children
 * then writes sizes, percents, position, colour, opacity and anchor point into those fields and
 * applies everything else directly. Finally endSetBasicProperties pushes the fields to the widget.
 * Those fields belong to the one shared instance, so begin, walk and end must finish for one
 * widget before another starts.
 */
#include "editor-support/layouts/WidgetReader.h"

#include "base/ObjectFactory.h"
#include "base/internal/EngineServices.h"
#include "editor-support/formats/BinaryFlags.h"
#include "editor-support/formats/BinaryUiLoader.h"
#include "editor-support/formats/JsonAccessor.h"
#include "editor-support/layouts/WidgetPropertiesReader.h"
#include "editor-support/layouts/internal/LayoutLoad.h"
#include "editor-support/layouts/internal/LayoutSupport.h"
#include "math/TextParsers.h"
#include "ui/LayoutParameter.h"

#include <rapidjson/document.h>

#include <cstdlib>
#include <cstring>

namespace kazestudio {

using kaze::Color3B;
using kaze::Size;
using kaze::Vec2;
using kaze::ui::Widget;

KAZE_DEFINE_WIDGET_READER(WidgetReader)

namespace {

Size windowSize()
{
    // When the engine reports no window size, adapt-screen widgets get a zero size instead of
    // failing.
    return kaze::engineServices::winSize().value_or(Size::ZERO);
}

// The file a resource of that type names: a local file inside the folder of the layout being
// loaded (refused names give empty), a sprite frame's name as it stands, nothing for any other type.
std::string resolveResource(const char* path, Widget::TextureSource type)
{
    // An empty text names nothing for either type, so it never reaches the folder check of the
    // current load.
    if (!*path)
        return std::string();
    switch (type) {
    case Widget::TextureSource::LOCAL_FILE: return layoutFileInFolder(path);
    case Widget::TextureSource::SPRITE_FRAME: return path;
    }
    // A type cast from a file's integer that matches neither enumerator ends here, so its name is
    // dropped.
    return std::string();
}

} // namespace

int WidgetReader::convertToInt(const char* text)
{
    // Text that does not start with a number converts to 0, so a malformed value reads as the zero
    // default.
    return std::atoi(text);
}

bool WidgetReader::convertToBool(const char* text)
{
    return trueWhenIntIsOne(text);
}

float WidgetReader::convertToFloat(const char* text)
{
    return static_cast<float>(kaze::utils::atof(text));
}

// ---- JSON --------------------------------------------------------------------------------------

void WidgetReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options)
{
    const JsonAccessor& json = *JsonAccessor::getInstance();
    // Applied only when present, because the false default of getBoolValue would otherwise switch
    // off a widget's own setting.
    if (json.hasMember(options, "ignoreSize"))
        widget->ignoreContentAdaptWithSize(json.getBoolValue(options, "ignoreSize", false));
    widget->setSizeType(static_cast<Widget::SizeType>(json.getIntValue(options, "sizeType", 0)));
    widget->setPositionType(static_cast<Widget::PositionType>(json.getIntValue(options, "positionType", 0)));
    widget->setSizePercent(
        Vec2(json.getFloatValue(options, "sizePercentX", 0.0f), json.getFloatValue(options, "sizePercentY", 0.0f)));
    widget->setPositionPercent(Vec2(json.getFloatValue(options, "positionPercentX", 0.0f),
                                    json.getFloatValue(options, "positionPercentY", 0.0f)));
    // With "adaptScreen" true, any "width" and "height" in the object are not read.
    if (json.getBoolValue(options, "adaptScreen", false))
        widget->setContentSize(windowSize());
    else
        widget->setContentSize(Size(json.getFloatValue(options, "width", 0.0f), json.getFloatValue(options, "height", 0.0f)));

    widget->setTag(json.getIntValue(options, "tag", 0));
    widget->setActionTag(json.getIntValue(options, "actiontag", 0));
    widget->setTouchEnabled(json.getBoolValue(options, "touchAble", false));
    const char* name = json.getStringValue(options, "name", nullptr);
    // Only a missing key gives "default"; a present empty string stays an empty name, whereas the
    // binary pass turns an empty text into "default".
    widget->setName(name ? name : "default");

    widget->setPosition(Vec2(json.getFloatValue(options, "x", 0.0f), json.getFloatValue(options, "y", 0.0f)));
    // Scales default to 1, so a missing key leaves the widget unscaled rather than collapsed to
    // zero.
    widget->setScaleX(json.getFloatValue(options, "scaleX", 1.0f));
    widget->setScaleY(json.getFloatValue(options, "scaleY", 1.0f));
    widget->setRotation(json.getFloatValue(options, "rotation", 0.0f));
    // Like "ignoreSize", applied only when present, so the widget's current visibility survives an
    // absent key.
    if (json.hasMember(options, "visible"))
        widget->setVisible(json.getBoolValue(options, "visible", false));
    widget->setLocalZOrder(json.getIntValue(options, "ZOrder", 0));

    // Without the key, the widget keeps whatever layout parameter it already had.
    if (!json.hasMember(options, "layoutParameter"))
        return;
    const rapidjson::Value& layout = json.getSubObject(options, "layoutParameter");
    kaze::ui::LayoutParameter* parameter = nullptr;
    switch (json.getIntValue(layout, "type", 0)) {
    case 2: {
        auto* relative = kaze::ui::RelativeLayoutParameter::create();
        relative->setRelativeName(json.getStringValue(layout, "relativeName", ""));
        relative->setRelativeToWidgetName(json.getStringValue(layout, "relativeToName", ""));
        relative->setAlign(
            static_cast<kaze::ui::RelativeLayoutParameter::RelativeAlign>(json.getIntValue(layout, "align", 0)));
        parameter = relative;
        break;
    }
    case 1: {
        auto* linear = kaze::ui::LinearLayoutParameter::create();
        linear->setGravity(static_cast<kaze::ui::LinearLayoutParameter::Gravity>(json.getIntValue(layout, "gravity", 0)));
        parameter = linear;
        break;
    }
    // Returning here is needed because `parameter` would still be null at setMargin; margins of an
    // unknown type are never read.
    default:
        return;
    }
    // "marginDown" fills the margin's bottom, the fourth argument after left, top and right.
    parameter->setMargin(kaze::ui::Margin(
        json.getFloatValue(layout, "marginLeft", 0.0f), json.getFloatValue(layout, "marginTop", 0.0f),
        json.getFloatValue(layout, "marginRight", 0.0f), json.getFloatValue(layout, "marginDown", 0.0f)));
    widget->setLayoutParameter(parameter);
}

void WidgetReader::setColorPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options)
{
    const JsonAccessor& json = *JsonAccessor::getInstance();
    if (json.hasMember(options, "opacity"))
        widget->setOpacity(static_cast<uint8_t>(json.getIntValue(options, "opacity", 0)));
    // Each absent component counts as 255, so an object holding only "colorR": 0 gives the colour
    // (0, 255, 255).
    const auto component = [&](const char* key) {
        return static_cast<uint8_t>(json.hasMember(options, key) ? json.getIntValue(options, key, 0) : 255);
    };
    widget->setColor(Color3B(component("colorR"), component("colorG"), component("colorB")));
    WidgetPropertiesReader::applyAnchorPoint(widget, options);
    widget->setFlippedX(json.getBoolValue(options, "flipX", false));
    widget->setFlippedY(json.getBoolValue(options, "flipY", false));
}

std::string WidgetReader::getResourcePath(const rapidjson::Value& options, const char* key,
                                          Widget::TextureSource type) const
{
    const char* path = JsonAccessor::getInstance()->getStringValue(options, key, nullptr);
    // A missing key (null from getStringValue) gives the empty name without calling
    // resolveResource.
    return path ? resolveResource(path, type) : std::string();
}

// ---- Binary ------------------------------------------------------------------------------------

std::string WidgetReader::getResourcePathFromBinary(BinaryUiLoader* loader, const BinaryUiNode* resource,
                                                    Widget::TextureSource type) const
{
    // A resource node with no children names nothing.
    if (resource->getChildCount() == 0)
        return std::string();
    const char* path = resource->getChildren(loader)[0].getValue(loader);
    // For example, a text of "ab" gives the empty name, while "a.png" goes on to resolveResource.
    return std::strlen(path) <= 2 ? std::string() : resolveResource(path, type);
}

Widget::TextureSource WidgetReader::resourceTypeFromBinary(BinaryUiLoader* loader, const BinaryUiNode* resource)
{
    if (resource->getChildCount() < 3)
        return Widget::TextureSource::LOCAL_FILE;
    // The integer is cast unchecked; a value that is neither LOCAL_FILE nor SPRITE_FRAME later
    // resolves to the empty name.
    return static_cast<Widget::TextureSource>(convertToInt(resource->getChildren(loader)[2].getValue(loader)));
}

void WidgetReader::beginSetBasicProperties(Widget* widget)
{
    // endSetBasicProperties writes position, opacity and anchor point back unconditionally, so
    // seeding them from the widget is what makes an absent key leave them unchanged.
    _position = widget->getPosition();
    _color = Color3B::WHITE;
    // The widget is made white too, so a node without colour keys ends white, as the JSON pass's
    // 255 defaults would make it.
    widget->setColor(_color);
    _opacity = widget->getOpacity();
    _anchorPoint = widget->getAnchorPoint();
    _sizePercent = Vec2::ZERO;
    _positionPercent = Vec2::ZERO;
    _width = 0.0f;
    _height = 0.0f;
    _isAdaptScreen = false;
}

void WidgetReader::endSetBasicProperties(Widget* widget)
{
    widget->setPositionPercent(_positionPercent);
    widget->setSizePercent(_sizePercent);
    // This overrides any "width" and "height" read during the walk, whatever their order in the
    // node.
    if (_isAdaptScreen) {
        const Size window = windowSize();
        _width = window.width;
        _height = window.height;
    }
    widget->setColor(_color);
    widget->setOpacity(_opacity);
    // "ignoreSize" is applied at once during the walk, so its value is settled here whichever
    // child held it.
    if (!widget->isIgnoreContentAdaptWithSize())
        widget->setContentSize(Size(_width, _height));
    widget->setPosition(_position);
    widget->setAnchorPoint(_anchorPoint);
}

bool WidgetReader::readBasicProperty(Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* child, const char* name)
{
    // The value is fetched once and used by whichever key matches; keys are compared in turn, and
    // the first match wins.
    const char* value = child->getValue(loader);
    if (std::strcmp(name, "ignoreSize") == 0)
        widget->ignoreContentAdaptWithSize(convertToBool(value));
    else if (std::strcmp(name, "sizeType") == 0)
        widget->setSizeType(static_cast<Widget::SizeType>(convertToInt(value)));
    else if (std::strcmp(name, "positionType") == 0)
        widget->setPositionType(static_cast<Widget::PositionType>(convertToInt(value)));
    else if (std::strcmp(name, "sizePercentX") == 0)
        _sizePercent.x = convertToFloat(value);
    else if (std::strcmp(name, "sizePercentY") == 0)
        _sizePercent.y = convertToFloat(value);
    else if (std::strcmp(name, "positionPercentX") == 0)
        _positionPercent.x = convertToFloat(value);
    else if (std::strcmp(name, "positionPercentY") == 0)
        _positionPercent.y = convertToFloat(value);
    else if (std::strcmp(name, "width") == 0)
        _width = convertToFloat(value);
    else if (std::strcmp(name, "height") == 0)
        _height = convertToFloat(value);
    else if (std::strcmp(name, "tag") == 0)
        widget->setTag(convertToInt(value));
    else if (std::strcmp(name, "actiontag") == 0)
        widget->setActionTag(convertToInt(value));
    else if (std::strcmp(name, "touchAble") == 0)
        widget->setTouchEnabled(convertToBool(value));
    else if (std::strcmp(name, "name") == 0)
        widget->setName(*value ? value : "default");
    else if (std::strcmp(name, "x") == 0)
        _position.x = convertToFloat(value);
    else if (std::strcmp(name, "y") == 0)
        _position.y = convertToFloat(value);
    else if (std::strcmp(name, "scaleX") == 0)
        widget->setScaleX(convertToFloat(value));
    else if (std::strcmp(name, "scaleY") == 0)
        widget->setScaleY(convertToFloat(value));
    else if (std::strcmp(name, "rotation") == 0)
        widget->setRotation(convertToFloat(value));
    else if (std::strcmp(name, "visible") == 0)
        widget->setVisible(convertToBool(value));
    else if (std::strcmp(name, "ZOrder") == 0)
        widget->setLocalZOrder(convertToInt(value));
    else if (std::strcmp(name, "layoutParameter") == 0)
        readLayoutParameter(widget, loader, child);
    else
        return false;
    // True tells walkOptions the key is consumed, so it is not offered to the colour table or to
    // the reader's own keys.
    return true;
}

void WidgetReader::readLayoutParameter(Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* node)
{
    // Both kinds are created up front because "type" may come after the fields in the node; each
    // field is recorded on the kind it belongs to, and the choice is made after the loop.
    auto* linear = kaze::ui::LinearLayoutParameter::create();
    auto* relative = kaze::ui::RelativeLayoutParameter::create();
    // -1 stands for no "type" child, in which case neither parameter is attached and the widget
    // keeps its own.
    int type = -1;
    kaze::ui::Margin margin;
    const BinaryUiNode* children = node->getChildren(loader);
    // Children whose names are not listed below are passed over silently.
    for (int i = 0; i < node->getChildCount(); ++i) {
        const char* key = children[i].getName(loader);
        const char* value = children[i].getValue(loader);
        if (std::strcmp(key, "type") == 0)
            type = convertToInt(value);
        else if (std::strcmp(key, "gravity") == 0)
            linear->setGravity(static_cast<kaze::ui::LinearLayoutParameter::Gravity>(convertToInt(value)));
        else if (std::strcmp(key, "relativeName") == 0)
            relative->setRelativeName(value);
        else if (std::strcmp(key, "relativeToName") == 0)
            relative->setRelativeToWidgetName(value);
        else if (std::strcmp(key, "align") == 0)
            relative->setAlign(static_cast<kaze::ui::RelativeLayoutParameter::RelativeAlign>(convertToInt(value)));
        else if (std::strcmp(key, "marginLeft") == 0)
            margin.left = convertToFloat(value);
        else if (std::strcmp(key, "marginTop") == 0)
            margin.top = convertToFloat(value);
        else if (std::strcmp(key, "marginRight") == 0)
            margin.right = convertToFloat(value);
        else if (std::strcmp(key, "marginDown") == 0)
            margin.bottom = convertToFloat(value);
    }
    // The same margin goes to both kinds, since which one is attached is known only now.
    linear->setMargin(margin);
    relative->setMargin(margin);
    // Type 2 attaches the relative parameter and type 1 the linear one; any other value, including
    // a missing "type", attaches none.
    if (type == 2)
        widget->setLayoutParameter(relative);
    else if (type == 1)
        widget->setLayoutParameter(linear);
}

bool WidgetReader::readColorProperty(Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* child, const char* name)
{
    const char* value = child->getValue(loader);
    if (std::strcmp(name, "opacity") == 0)
        _opacity = static_cast<uint8_t>(convertToInt(value));
    else if (std::strcmp(name, "colorR") == 0)
        _color.r = static_cast<uint8_t>(convertToInt(value));
    else if (std::strcmp(name, "colorG") == 0)
        _color.g = static_cast<uint8_t>(convertToInt(value));
    else if (std::strcmp(name, "colorB") == 0)
        _color.b = static_cast<uint8_t>(convertToInt(value));
    else if (std::strcmp(name, "flipX") == 0)
        widget->setFlippedX(convertToBool(value));
    else if (std::strcmp(name, "flipY") == 0)
        widget->setFlippedY(convertToBool(value));
    else if (std::strcmp(name, "anchorPointX") == 0)
        _anchorPoint.x = convertToFloat(value);
    else if (std::strcmp(name, "anchorPointY") == 0)
        _anchorPoint.y = convertToFloat(value);
    else
        return false;
    return true;
}

bool WidgetReader::readAdaptScreen(BinaryUiLoader* loader, const BinaryUiNode* child, const char* name)
{
    if (std::strcmp(name, "adaptScreen") != 0)
        return false;
    // Only saved here; endSetBasicProperties replaces the size with the window's.
    _isAdaptScreen = convertToBool(child->getValue(loader));
    return true;
}

void WidgetReader::walkOptions(Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options,
                               bool takesAdaptScreen, const OwnKey& own)
{
    const BinaryUiNode* children = options->getChildren(loader);
    for (int i = 0; i < options->getChildCount(); ++i) {
        const BinaryUiNode* child = &children[i];
        const char* name = child->getName(loader);
        // The short-circuit order means a reader's own handler never sees a common key, so it
        // cannot reinterpret one. When `takesAdaptScreen` is false, "adaptScreen" falls through to
        // `own`.
        if (readBasicProperty(widget, loader, child, name) || readColorProperty(widget, loader, child, name)
            || (takesAdaptScreen && readAdaptScreen(loader, child, name)))
            continue;
        // `own` receives every remaining child, including keys it does not know, and decides what
        // to ignore.
        own(name, child->getValue(loader), child);
    }
}

void WidgetReader::readCommonFromBinary(Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options,
                                        bool takesAdaptScreen)
{
    beginSetBasicProperties(widget);
    // The empty handler drops every key that is not common.
    walkOptions(widget, loader, options, takesAdaptScreen, [](const char*, const char*, const BinaryUiNode*) {});
    endSetBasicProperties(widget);
}

WidgetReader::Resource WidgetReader::resourceFromJson(const rapidjson::Value& options, const char* key) const
{
    const rapidjson::Value& resource = JsonAccessor::getInstance()->getSubObject(options, key);
    // The type is read first because getResourcePath resolves the path according to it.
    const auto type = static_cast<Widget::TextureSource>(JsonAccessor::getInstance()->getIntValue(resource, "resourceType", 0));
    return {getResourcePath(resource, "path", type), type};
}

WidgetReader::Resource WidgetReader::resourceFromBinary(BinaryUiLoader* loader, const BinaryUiNode* resource) const
{
    // The type comes first because the path is resolved according to it.
    const Widget::TextureSource type = resourceTypeFromBinary(loader, resource);
    return {getResourcePathFromBinary(loader, resource, type), type};
}

void WidgetReader::setPropsFromBinary(Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options)
{
    // Only readBasicProperty is offered the children, yet the end step still writes the saved
    // colour, opacity and anchor point. A plain widget read this way therefore ends white, with
    // its previous opacity and anchor point.
    beginSetBasicProperties(widget);
    const BinaryUiNode* children = options->getChildren(loader);
    for (int i = 0; i < options->getChildCount(); ++i)
        readBasicProperty(widget, loader, &children[i], children[i].getName(loader));
    endSetBasicProperties(widget);
}

} // namespace kazestudio
