#pragma once

#include "base/Ref.h"
#include "base/Types.h"
#include "math/Vec2.h"
#include "ui/Widget.h"

#include <rapidjson/fwd.h>

#include <functional>
#include <string>

namespace kazestudio {

class BinaryUiLoader;
struct BinaryUiNode;

// How the layout readers hand one widget node's options to the reader of the widget's class:
// from a JSON options object or from a binary options node. The widget is the one the layout
// reader created for the node, of the reader's widget class.
class WidgetReaderProtocol
{
public:
    virtual ~WidgetReaderProtocol() = default;
    virtual void setPropsFromJsonDictionary(kaze::ui::Widget* widget, const rapidjson::Value& options) = 0;
    virtual void setPropsFromBinary(kaze::ui::Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options) = 0;
};

// The reader of a plain widget and the base of every widget kind's reader: it applies what every
// widget has (sizes and positions with their percent forms, tag, action tag, touch, name, scale,
// rotation, visibility, z order, layout parameter, colour, opacity, anchor point and flips) from
// either form of a layout file. Every reader class has one instance, created on first use and
// never released, registered with the object factory under its class name ("WidgetReader" here).
//
// A concrete reader's JSON pass is the base's pass, its own keys, then the colour pass. Its
// binary pass brackets one walk of the options node's children with beginSetBasicProperties and
// endSetBasicProperties: each child is offered to readBasicProperty, then to readColorProperty
// (and, for containers, the adapt-screen flag), then to the reader's own keys. Values in binary
// files are texts, turned into numbers and flags by the converters below.
class WidgetReader : public kaze::Ref, public WidgetReaderProtocol
{
public:
    // The one instance, and the factory's create function that answers it.
    static WidgetReader* getInstance();
    static kaze::Ref* createInstance();

    // The common keys of a JSON options object, in their order: "ignoreSize" (when present),
    // "sizeType", "positionType", the size and position percents, the size ("adaptScreen" true:
    // the window's; else "width" and "height"), "tag", "actiontag", "touchAble", "name" (missing:
    // "default"), "x", "y", "scaleX", "scaleY" (1), "rotation", "visible" (when present),
    // "ZOrder" and "layoutParameter" (when present; type 1 linear, 2 relative, others none).
    void setPropsFromJsonDictionary(kaze::ui::Widget* widget, const rapidjson::Value& options) override;
    // "opacity" (when present, its low byte); the colour from "colorR", "colorG" and "colorB" (255
    // each when absent), always; the anchor point when either component is present (the other
    // kept); "flipX" and "flipY" (false), always.
    virtual void setColorPropsFromJsonDictionary(kaze::ui::Widget* widget, const rapidjson::Value& options);
    // The common keys of a binary options node (the table of readBasicProperty), applied as the
    // JSON pass would, without the colour keys.
    void setPropsFromBinary(kaze::ui::Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options) override;

    // Binary values: atoi of the text; true exactly when that integer is 1 ("true" is false);
    // the engine's decimal conversion (kaze::utils::atof).
    static int convertToInt(const char* text);
    static bool convertToBool(const char* text);
    static float convertToFloat(const char* text);

    // The file a resource names. JSON: the text of `options`[key] (the readers pass a resource
    // object and "path"); binary: the value of the resource node's first child, where a text of
    // two characters or fewer names nothing. A local file (type LOCAL_FILE) lies in the layout
    // file's folder: a name that is absolute or climbs out of it is refused with a log line. A
    // sprite frame's name (SPRITE_FRAME) is the text as it stands. Any other type, a missing or
    // refused name: the empty text, which the widgets' load operations ignore.
    std::string getResourcePath(const rapidjson::Value& options, const char* key,
                                kaze::ui::Widget::TextureSource type) const;
    std::string getResourcePathFromBinary(BinaryUiLoader* loader, const BinaryUiNode* resource,
                                          kaze::ui::Widget::TextureSource type) const;
    // The type of a binary resource node: its third child's integer; LOCAL_FILE when it has none.
    static kaze::ui::Widget::TextureSource resourceTypeFromBinary(BinaryUiLoader* loader, const BinaryUiNode* resource);

protected:
    WidgetReader() = default;

    // Before a binary walk: the saved position, opacity and anchor point become the widget's;
    // the saved colour and the widget's colour white; the saved size, percents and adapt-screen
    // flag start from zero, so a node that leaves them out reads as its JSON form would.
    void beginSetBasicProperties(kaze::ui::Widget* widget);
    // After it: the percents, the size (the window's with the adapt-screen flag; set only when
    // the widget does not ignore its content size), colour, opacity, position and anchor point.
    void endSetBasicProperties(kaze::ui::Widget* widget);

    // Handles `child` when it holds one of the common keys: "ignoreSize", "sizeType",
    // "positionType", the percents, "width", "height", "tag", "actiontag", "touchAble", "name"
    // (empty: "default"), "x", "y", "scaleX", "scaleY", "rotation", "visible", "ZOrder" and
    // "layoutParameter". Sizes, percents and the position are saved for the end step; the others
    // are applied at once. False for any other key.
    bool readBasicProperty(kaze::ui::Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* child,
                           const char* name);
    // The same for "opacity", "colorR", "colorG", "colorB", "anchorPointX", "anchorPointY"
    // (saved) and "flipX", "flipY" (applied at once).
    bool readColorProperty(kaze::ui::Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* child,
                           const char* name);
    // "adaptScreen", which only the container readers take.
    bool readAdaptScreen(BinaryUiLoader* loader, const BinaryUiNode* child, const char* name);
    // Offers each child of a binary options node to readBasicProperty, readColorProperty and
    // (when `takesAdaptScreen`, for the container readers) readAdaptScreen, in file order, and
    // hands every other child to `own` with its name and value text.
    using OwnKey = std::function<void(const char* name, const char* value, const BinaryUiNode* child)>;
    void walkOptions(kaze::ui::Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options,
                     bool takesAdaptScreen, const OwnKey& own);
    // A whole binary pass of the keys walkOptions takes itself, between the begin and end
    // steps: what a reader gives a widget of another class than its own.
    void readCommonFromBinary(kaze::ui::Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options,
                              bool takesAdaptScreen);

    // A resource of a JSON options object (the object under `key`: "resourceType" and "path")
    // or of a binary resource node: its type and the name getResourcePath(FromBinary) gives.
    struct Resource
    {
        std::string name;
        kaze::ui::Widget::TextureSource type;
    };
    Resource resourceFromJson(const rapidjson::Value& options, const char* key) const;
    Resource resourceFromBinary(BinaryUiLoader* loader, const BinaryUiNode* resource) const;

    // The saved properties of the binary walk.
    kaze::Vec2 _sizePercent;
    kaze::Vec2 _positionPercent;
    float _width = 0.0f;
    float _height = 0.0f;
    kaze::Color3B _color;
    uint8_t _opacity = 255;
    kaze::Vec2 _position;
    bool _isAdaptScreen = false;
    kaze::Vec2 _anchorPoint;

private:
    void readLayoutParameter(kaze::ui::Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* node);
};

} // namespace kazestudio
