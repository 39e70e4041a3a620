/*
 * Builds a widget tree from an older JSON layout node. readWidgetJson looks the node's "classname"
 * up in a fixed table, creates that widget and calls the table's setter on the node's "options"
 * object. It then recurses into "children" and adds each returned widget as a plain child. Each
 * setter reads its keys through the shared JsonAccessor, between the shared setWidgetProperties
 * pass (ScrollView's through setPanelProperties) and the setColorProperties pass. Texture keys go
 * through textureName, where the options' "useMergedTexture" flag picks sprite-frame names or
 * files in the load's folder.
 */
#include "editor-support/layouts/WidgetPropertiesReader0250.h"

#include "base/internal/EngineServices.h"
#include "editor-support/formats/JsonAccessor.h"
#include "editor-support/layouts/WidgetReader.h"
#include "editor-support/layouts/internal/LayoutLoad.h"
#include "editor-support/layouts/internal/LayoutSupport.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/LoadingBar.h"
#include "ui/ScrollView.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "ui/TextBMFont.h"
#include "ui/TextField.h"

#include <rapidjson/document.h>

#include <cstring>

namespace kazestudio {

using kaze::Color3B;
using kaze::Rect;
using kaze::Size;
using kaze::Vec2;
using kaze::ui::Widget;
namespace ui = kaze::ui;

namespace {

// The one accessor that every key read in this file goes through.
const JsonAccessor& json()
{
    return *JsonAccessor::getInstance();
}

Widget::TextureSource textureSource(const rapidjson::Value& options)
{
    // A missing "useMergedTexture" counts as false, so such a widget reads every texture name as a
    // file in the layout's folder; the one flag covers all textures of that options object.
    return json().getBoolValue(options, "useMergedTexture", false) ? Widget::TextureSource::SPRITE_FRAME
                                                                   : Widget::TextureSource::LOCAL_FILE;
}

Rect capInsets(const rapidjson::Value& options)
{
    // Each of the four keys falls back to 0 on its own, so options with only "capInsetsX" 4 give
    // Rect(4, 0, 0, 0).
    return Rect(json().getFloatValue(options, "capInsetsX", 0.0f), json().getFloatValue(options, "capInsetsY", 0.0f),
                json().getFloatValue(options, "capInsetsWidth", 0.0f),
                json().getFloatValue(options, "capInsetsHeight", 0.0f));
}

Color3B color(const rapidjson::Value& options, const char* r, const char* g, const char* b, int fallback)
{
    // Each channel falls back separately and is narrowed to uint8_t, so out-of-range numbers wrap
    // modulo 256 (300 becomes 44, -1 becomes 255); with fallback 255 and only textColorR 0 present
    // the result is (0, 255, 255).
    return Color3B(static_cast<uint8_t>(json().getIntValue(options, r, fallback)),
                   static_cast<uint8_t>(json().getIntValue(options, g, fallback)),
                   static_cast<uint8_t>(json().getIntValue(options, b, fallback)));
}

// A text key that the file may leave out: the empty text then.
std::string text(const rapidjson::Value& options, const char* key)
{
    return json().getStringValue(options, key, "");
}

template <class W>
W* as(Widget* widget)
{
    // Gives null when the widget is not a W; the setters call through the result unchecked, so
    // each setter must only get the widget type its table row creates.
    return dynamic_cast<W*>(widget);
}

} // namespace

std::string WidgetPropertiesReader0250::textureName(const rapidjson::Value& options, const char* key) const
{
    // The null fallback lets a missing key and an empty text both end in the empty name at the
    // next check.
    const char* name = json().getStringValue(options, key, nullptr);
    if (!name || !*name)
        return std::string();
    // Sprite-frame names are returned as stored, with no folder joined on.
    if (textureSource(options) == Widget::TextureSource::SPRITE_FRAME)
        return name;
    // Only local-file names reach the load's folder resolution.
    return _load.fileInFolder(name);
}

// ---- The tree ----------------------------------------------------------------------------------

Widget* WidgetPropertiesReader0250::readLayoutJson(const rapidjson::Value& root, const std::string& filePath,
                                                   const std::string& fileName)
{
    // Delegates with the same arguments; this version adds nothing at the layout level.
    return readJsonLayout(root, filePath, fileName);
}

Widget* WidgetPropertiesReader0250::readWidgetJson(const rapidjson::Value& node)
{
    // The guard lives for the whole call, including the recursion into children, so each nesting
    // depth holds one more level; when it is not entered, the node and its whole subtree are
    // dropped.
    const WidgetLevel level(this);
    if (!level.entered())
        return nullptr;
    using Apply = void (WidgetPropertiesReader0250::*)(Widget*, const rapidjson::Value&);
    // Built once on the first call. Several editor names share a widget type and setter:
    // "TextButton" is a Button, "TextArea" a Text, "DragPanel" a ScrollView. A new class needs a
    // row here and a setter.
    static const struct
    {
        const char* className;
        // Captureless lambdas convert to this plain function pointer, which is why the rows can
        // use them.
        Widget* (*create)();
        Apply apply;
    } kClasses[] = {
        {"Button", [] { return static_cast<Widget*>(ui::Button::create()); }, &WidgetPropertiesReader0250::setButtonProperties},
        {"TextButton", [] { return static_cast<Widget*>(ui::Button::create()); },
         &WidgetPropertiesReader0250::setButtonProperties},
        {"CheckBox", [] { return static_cast<Widget*>(ui::CheckBox::create()); },
         &WidgetPropertiesReader0250::setCheckBoxProperties},
        {"Label", [] { return static_cast<Widget*>(ui::Text::create()); }, &WidgetPropertiesReader0250::setLabelProperties},
        {"TextArea", [] { return static_cast<Widget*>(ui::Text::create()); }, &WidgetPropertiesReader0250::setLabelProperties},
        {"LabelAtlas", [] { return static_cast<Widget*>(ui::TextAtlas::create()); },
         &WidgetPropertiesReader0250::setLabelAtlasProperties},
        {"LabelBMFont", [] { return static_cast<Widget*>(ui::TextBMFont::create()); },
         &WidgetPropertiesReader0250::setLabelBMFontProperties},
        {"LoadingBar", [] { return static_cast<Widget*>(ui::LoadingBar::create()); },
         &WidgetPropertiesReader0250::setLoadingBarProperties},
        {"Slider", [] { return static_cast<Widget*>(ui::Slider::create()); }, &WidgetPropertiesReader0250::setSliderProperties},
        {"TextField", [] { return static_cast<Widget*>(ui::TextField::create()); },
         &WidgetPropertiesReader0250::setTextFieldProperties},
        {"ImageView", [] { return static_cast<Widget*>(ui::ImageView::create()); },
         &WidgetPropertiesReader0250::setImageViewProperties},
        {"Panel", [] { return static_cast<Widget*>(ui::Layout::create()); }, &WidgetPropertiesReader0250::setPanelProperties},
        {"ScrollView", [] { return static_cast<Widget*>(ui::ScrollView::create()); },
         &WidgetPropertiesReader0250::setScrollViewProperties},
        {"DragPanel", [] { return static_cast<Widget*>(ui::ScrollView::create()); },
         &WidgetPropertiesReader0250::setScrollViewProperties},
    };
    // With no "classname" the node is dropped, and the short-circuit below means takeWidget is
    // only consulted for nodes that name a class.
    const char* className = json().getStringValue(node, "classname", nullptr);
    if (!className || !takeWidget())
        return nullptr;
    Widget* widget = nullptr;
    for (const auto& known : kClasses) {
        // Exact, case-sensitive match: "button" matches no row.
        if (std::strcmp(className, known.className) == 0) {
            // The setter runs before any child is read, so children join a widget whose size and
            // position are already set.
            widget = known.create();
            (this->*known.apply)(widget, json().getSubObject(node, "options"));
            break;
        }
    }
    if (!widget) {
        // An unknown class ends the branch here: its children are never read.
        leaveOutClass(className);
        return nullptr;
    }
    // A missing "children" gives a count of 0. A child that returns null is skipped and its
    // siblings are still read.
    const int children = json().getArrayCount(node, "children", 0);
    for (int i = 0; i < children; ++i) {
        // Children are always added with plain addChild, with no page, list-item or anchor
        // handling such as attachChild in WidgetPropertiesReader0300 does.
        if (Widget* child = readWidgetJson(json().getArrayElement(node, "children", i)))
            widget->addChild(child);
    }
    return widget;
}

// readWidgetJson calls the class setters directly, so no WidgetReaderProtocol is ever handed to
// this version.
void WidgetPropertiesReader0250::applyReaderJson(WidgetReaderProtocol*, Widget*, const rapidjson::Value&)
{
}

// Custom classes cannot reach this, since readWidgetJson drops any class missing from its table.
void WidgetPropertiesReader0250::applyCustomProperties(const std::string&, Widget*, const rapidjson::Value&)
{
}

Widget* WidgetPropertiesReader0250::readLayoutBinary(BinaryUiLoader*, const BinaryUiNode*, const std::string&)
{
    return nullptr;
}

Widget* WidgetPropertiesReader0250::readWidgetBinary(BinaryUiLoader*, const BinaryUiNode*)
{
    return nullptr;
}

void WidgetPropertiesReader0250::applyReaderBinary(WidgetReaderProtocol*, Widget*, BinaryUiLoader*, const BinaryUiNode*)
{
}

// ---- What every class has ----------------------------------------------------------------------

void WidgetPropertiesReader0250::setWidgetProperties(Widget* widget, const rapidjson::Value& options)
{
    // Only applied when present, so the widget keeps its own default otherwise; the keys below
    // without such a check are always set, from their fallbacks when missing.
    if (json().hasMember(options, "ignoreSize"))
        widget->ignoreContentAdaptWithSize(json().getBoolValue(options, "ignoreSize", false));
    // Each dimension falls back to 0 on its own: options with only "width" 100 give a (100, 0)
    // size.
    widget->setContentSize(Size(json().getFloatValue(options, "width", 0.0f), json().getFloatValue(options, "height", 0.0f)));
    widget->setTag(json().getIntValue(options, "tag", 0));
    widget->setActionTag(json().getIntValue(options, "actiontag", 0));
    widget->setTouchEnabled(json().getBoolValue(options, "touchAble", false));
    widget->setName(json().getStringValue(options, "name", "default"));
    widget->setPosition(Vec2(json().getFloatValue(options, "x", 0.0f), json().getFloatValue(options, "y", 0.0f)));
    if (json().hasMember(options, "scaleX"))
        widget->setScaleX(json().getFloatValue(options, "scaleX", 1.0f));
    if (json().hasMember(options, "scaleY"))
        widget->setScaleY(json().getFloatValue(options, "scaleY", 1.0f));
    if (json().hasMember(options, "rotation"))
        widget->setRotation(json().getFloatValue(options, "rotation", 0.0f));
    if (json().hasMember(options, "visible"))
        widget->setVisible(json().getBoolValue(options, "visible", true));
    // Always set, so a missing "ZOrder" resets the local z order to 0.
    widget->setLocalZOrder(json().getIntValue(options, "ZOrder", 0));
}

void WidgetPropertiesReader0250::setColorProperties(Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::getInstance()->setColorPropsFromJsonDictionary(widget, options);
}

// ---- The classes -------------------------------------------------------------------------------

void WidgetPropertiesReader0250::setButtonProperties(Widget* widget, const rapidjson::Value& options)
{
    setWidgetProperties(widget, options);
    auto* button = as<ui::Button>(widget);
    // Scale-9 is switched on before the textures load, and the insets and scale-9 size are applied
    // after them.
    const bool scale9 = json().getBoolValue(options, "scale9Enable", false);
    button->setScale9Enabled(scale9);
    button->loadTextures(textureName(options, "normal"), textureName(options, "pressed"),
                         textureName(options, "disabled"), textureSource(options));
    if (scale9) {
        button->setCapInsets(capInsets(options));
        // The scale-9 size is a second setContentSize, replacing the one from setWidgetProperties:
        // "width" 50 with scale9Width 120 and scale9Height 40 ends at (120, 40).
        if (hasBothKeys(options, "scale9Width", "scale9Height"))
            button->setContentSize(Size(json().getFloatValue(options, "scale9Width", 0.0f),
                                        json().getFloatValue(options, "scale9Height", 0.0f)));
    }
    // The title is only replaced when the key is present, and it passes through the load's text
    // lookup first.
    if (const char* title = json().getStringValue(options, "text", nullptr))
        button->setTitleText(_load.text(title));
    // Always applied: with no colour keys each channel falls back to 255, giving (255, 255, 255).
    button->setTitleColor(color(options, "textColorR", "textColorG", "textColorB", 255));
    if (json().hasMember(options, "fontSize"))
        button->setTitleFontSize(static_cast<float>(json().getIntValue(options, "fontSize", 0)));
    if (const char* font = json().getStringValue(options, "fontName", nullptr))
        button->setTitleFontName(font);
    setColorProperties(widget, options);
}

void WidgetPropertiesReader0250::setCheckBoxProperties(Widget* widget, const rapidjson::Value& options)
{
    setWidgetProperties(widget, options);
    auto* box = as<ui::CheckBox>(widget);
    // The five names go in this order; a missing key passes the empty name for that state.
    box->loadTextures(textureName(options, "backGroundBox"), textureName(options, "backGroundBoxSelected"),
                      textureName(options, "frontCross"), textureName(options, "backGroundBoxDisabled"),
                      textureName(options, "frontCrossDisabled"), textureSource(options));
    // Set after the textures, so the selected state is applied to a box that already has its
    // images.
    box->setSelectedState(json().getBoolValue(options, "selectedState", false));
    setColorProperties(widget, options);
}

void WidgetPropertiesReader0250::setImageViewProperties(Widget* widget, const rapidjson::Value& options)
{
    setWidgetProperties(widget, options);
    auto* image = as<ui::ImageView>(widget);
    const bool scale9 = json().getBoolValue(options, "scale9Enable", false);
    image->setScale9Enabled(scale9);
    image->loadTexture(textureName(options, "fileName"), textureSource(options));
    if (scale9) {
        // Only reached with scale-9 on, so without it scale9Width and scale9Height are ignored and
        // the size from setWidgetProperties stands.
        if (hasBothKeys(options, "scale9Width", "scale9Height"))
            image->setContentSize(Size(json().getFloatValue(options, "scale9Width", 0.0f),
                                       json().getFloatValue(options, "scale9Height", 0.0f)));
        image->setCapInsets(capInsets(options));
    }
    setColorProperties(widget, options);
}

void WidgetPropertiesReader0250::setLabelProperties(Widget* widget, const rapidjson::Value& options)
{
    setWidgetProperties(widget, options);
    auto* label = as<ui::Text>(widget);
    label->setTouchScaleChangeEnabled(json().getBoolValue(options, "touchScaleEnable", false));
    // Always set, so a missing "text" clears any text the label had.
    label->setString(_load.text(text(options, "text")));
    if (json().hasMember(options, "fontSize"))
        label->setFontSize(json().getIntValue(options, "fontSize", 0));
    if (const char* font = json().getStringValue(options, "fontName", nullptr))
        label->setFontName(font);
    if (hasBothKeys(options, "areaWidth", "areaHeight"))
        label->setTextAreaSize(
            Size(json().getFloatValue(options, "areaWidth", 0.0f), json().getFloatValue(options, "areaHeight", 0.0f)));
    // The stored integers are cast straight to the alignment enums, so they must follow those
    // enums' order.
    if (json().hasMember(options, "hAlignment"))
        label->setTextHorizontalAlignment(static_cast<kaze::TextHAlignment>(json().getIntValue(options, "hAlignment", 0)));
    if (json().hasMember(options, "vAlignment"))
        label->setTextVerticalAlignment(static_cast<kaze::TextVAlignment>(json().getIntValue(options, "vAlignment", 0)));
    setColorProperties(widget, options);
}

void WidgetPropertiesReader0250::setLabelAtlasProperties(Widget* widget, const rapidjson::Value& options)
{
    setWidgetProperties(widget, options);
    auto* atlas = as<ui::TextAtlas>(widget);
    const char* keys[] = {"stringValue", "charMapFile", "itemWidth", "itemHeight", "startCharMap"};
    bool complete = true;
    for (const char* key : keys)
        complete = complete && json().hasMember(options, key);
    const char* charMap = json().getStringValue(options, "charMapFile", "");
    // An empty "charMapFile" also skips setProperty, leaving the atlas at its defaults.
    if (complete && *charMap) {
        const std::string file = _load.fileInFolder(charMap);
        const float factor = kaze::engineServices::contentScaleFactor();
        // A zero or negative content scale factor falls back to 1, which keeps the divisions below
        // from dividing by zero.
        const float scale = factor > 0.0f ? factor : 1.0f;
        // Item sizes are divided by the factor: itemWidth 32 with factor 2 gives 16. An empty
        // resolved file skips setProperty.
        if (!file.empty())
            atlas->setProperty(_load.text(text(options, "stringValue")), file,
                               truncateToInt(static_cast<float>(json().getIntValue(options, "itemWidth", 0)) / scale),
                               truncateToInt(static_cast<float>(json().getIntValue(options, "itemHeight", 0)) / scale),
                               text(options, "startCharMap"));
    }
    setColorProperties(widget, options);
}

void WidgetPropertiesReader0250::setLabelBMFontProperties(Widget* widget, const rapidjson::Value& options)
{
    setWidgetProperties(widget, options);
    auto* label = as<ui::TextBMFont>(widget);
    const char* font = json().getStringValue(options, "fileName", "");
    const std::string file = _load.fileInFolder(font);
    // Only a non-empty resolved path is applied; otherwise the label keeps its font.
    if (!file.empty())
        label->setFntFile(file);
    // The text is set after the font file.
    label->setString(_load.text(text(options, "text")));
    setColorProperties(widget, options);
}

void WidgetPropertiesReader0250::setLoadingBarProperties(Widget* widget, const rapidjson::Value& options)
{
    setWidgetProperties(widget, options);
    auto* bar = as<ui::LoadingBar>(widget);
    bar->loadTexture(textureName(options, "texture"), textureSource(options));
    // The integer is cast straight to the bar's direction enum; a missing key gives the enum's
    // value 0.
    bar->setDirection(static_cast<ui::LoadingBar::Direction>(json().getIntValue(options, "direction", 0)));
    bar->setPercent(static_cast<float>(json().getIntValue(options, "percent", 0)));
    setColorProperties(widget, options);
}

void WidgetPropertiesReader0250::setSliderProperties(Widget* widget, const rapidjson::Value& options)
{
    setWidgetProperties(widget, options);
    auto* slider = as<ui::Slider>(widget);
    // Slider scale-9 has its own key, "barTextureScale9Enable", and not "scale9Enable".
    const bool scale9 = json().getBoolValue(options, "barTextureScale9Enable", false);
    slider->setScale9Enabled(scale9);
    const Widget::TextureSource source = textureSource(options);
    // The bar texture, and with it the length, are only applied when "barFileName" is present.
    if (json().hasMember(options, "barFileName")) {
        slider->loadBarTexture(textureName(options, "barFileName"), source);
        if (scale9)
            slider->setContentSize(Size(json().getFloatValue(options, "length", 0.0f), slider->getContentSize().height));
    }
    // Always loaded, so missing ball keys pass empty names.
    slider->loadBallTextures(textureName(options, "ballNormal"), textureName(options, "ballPressed"),
                             textureName(options, "ballDisabled"), source);
    slider->setPercent(json().getIntValue(options, "percent", 0));
    slider->loadProgressBarTexture(textureName(options, "progressBarFileName"), source);
    setColorProperties(widget, options);
}

void WidgetPropertiesReader0250::setTextFieldProperties(Widget* widget, const rapidjson::Value& options)
{
    setWidgetProperties(widget, options);
    auto* field = as<ui::TextField>(widget);
    // The placeholder is only replaced when present; the text below is always set, with the empty
    // text when missing.
    if (const char* placeHolder = json().getStringValue(options, "placeHolder", nullptr))
        field->setPlaceHolder(_load.text(placeHolder));
    field->setText(_load.text(text(options, "text")));
    if (json().hasMember(options, "fontSize"))
        field->setFontSize(json().getIntValue(options, "fontSize", 0));
    if (const char* font = json().getStringValue(options, "fontName", nullptr))
        field->setFontName(font);
    if (hasBothKeys(options, "touchSizeWidth", "touchSizeHeight"))
        field->setTouchSize(Size(json().getFloatValue(options, "touchSizeWidth", 0.0f),
                                 json().getFloatValue(options, "touchSizeHeight", 0.0f)));
    const bool maxLength = json().getBoolValue(options, "maxLengthEnable", false);
    field->setMaxLengthEnabled(maxLength);
    // The limit is only read when enabled, so a "maxLength" without "maxLengthEnable" true is
    // ignored.
    if (maxLength)
        field->setMaxLength(json().getIntValue(options, "maxLength", 0));
    const bool password = json().getBoolValue(options, "passwordEnable", false);
    field->setPasswordEnabled(password);
    // The style text is only applied when password mode is on.
    if (password)
        field->setPasswordStyleText(text(options, "passwordStyleText"));
    setColorProperties(widget, options);
}

void WidgetPropertiesReader0250::setPanelProperties(Widget* widget, const rapidjson::Value& options)
{
    setWidgetProperties(widget, options);
    auto* panel = as<ui::Layout>(widget);
    // ScrollView widgets reach this setter through setScrollViewProperties, so "clipAble" is
    // applied only when the widget is neither a ScrollView nor a ListView.
    if (!as<ui::ScrollView>(widget) && !as<ui::ListView>(widget))
        panel->setClippingEnabled(json().getBoolValue(options, "clipAble", false));
    const bool scale9 = json().getBoolValue(options, "backGroundScale9Enable", false);
    panel->setBackGroundImageScale9Enabled(scale9);
    // Each colour channel falls back to 0, so a panel with no colour keys gets (0, 0, 0) for the
    // solid colour and both gradient ends.
    const Color3B solid = color(options, "bgColorR", "bgColorG", "bgColorB", 0);
    const Color3B start = color(options, "bgStartColorR", "bgStartColorG", "bgStartColorB", 0);
    const Color3B end = color(options, "bgEndColorR", "bgEndColorG", "bgEndColorB", 0);
    panel->setBackGroundColorVector(
        Vec2(json().getFloatValue(options, "vectorX", 0.0f), json().getFloatValue(options, "vectorY", 0.0f)));
    // Read as an int and narrowed to uint8_t at the call below; a missing key gives 0.
    const int opacity = json().getIntValue(options, "bgColorOpacity", 0);
    // The colour type is set before the colours and the opacity; the integer is cast straight to
    // the enum.
    panel->setBackGroundColorType(static_cast<ui::Layout::BackGroundColorType>(json().getIntValue(options, "colorType", 0)));
    panel->setBackGroundGradientColor(start, end);
    panel->setBackGroundColor(solid);
    panel->setBackGroundColorOpacity(static_cast<uint8_t>(opacity));
    panel->setBackGroundImage(textureName(options, "backGroundImage"), textureSource(options));
    // Insets are only read with background scale-9 on.
    if (scale9)
        panel->setBackGroundImageCapInsets(capInsets(options));
    setColorProperties(widget, options);
}

void WidgetPropertiesReader0250::setScrollViewProperties(Widget* widget, const rapidjson::Value& options)
{
    // The whole panel pass runs first, so the shared keys, background and colours are applied
    // before the scroll keys.
    setPanelProperties(widget, options);
    auto* scroll = as<ui::ScrollView>(widget);
    scroll->setInnerContainerSize(
        Size(json().getFloatValue(options, "innerWidth", 0.0f), json().getFloatValue(options, "innerHeight", 0.0f)));
    // The direction is read as a float and truncated before the enum cast: 1.0 gives direction
    // value 1.
    scroll->setDirection(static_cast<ui::ScrollView::Direction>(truncateToInt(json().getFloatValue(options, "direction", 0.0f))));
    scroll->setBounceEnabled(json().getBoolValue(options, "bounceEnable", false));
    // The colour pass runs a second time, since setPanelProperties already ran it.
    setColorProperties(widget, options);
}

} // namespace kazestudio
