/*
 * Sets the properties of nine leaf widgets from JSON options or a binary node: button, check box,
 * image view, loading bar, slider, text, atlas text, bitmap-font text and text field. Each JSON
 * pass calls WidgetReader's common pass, casts the widget to its class, reads each key with its
 * default and ends with the colour properties; a widget of another class gets only the common and
 * colour passes. Each binary pass, for a widget of its class, brackets walkOptions between
 * beginSetBasicProperties and endSetBasicProperties. Keys are applied as they come or gathered and
 * set after the walk. The helpers at the top share the exact name match, the cap-inset handling
 * and the font lookup in the layout's folder.
 */
#include "editor-support/formats/BinaryUiLoader.h"
#include "editor-support/formats/JsonAccessor.h"
#include "editor-support/layouts/WidgetReaders.h"
#include "editor-support/layouts/internal/LayoutLoad.h"
#include "editor-support/layouts/internal/LayoutSupport.h"

#include "base/ObjectFactory.h"
#include "platform/FileUtils.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ImageView.h"
#include "ui/LoadingBar.h"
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
using kaze::ui::Widget;
namespace ui = kaze::ui;

KAZE_DEFINE_WIDGET_READER(ButtonReader)
KAZE_DEFINE_WIDGET_READER(CheckBoxReader)
KAZE_DEFINE_WIDGET_READER(ImageViewReader)
KAZE_DEFINE_WIDGET_READER(LoadingBarReader)
KAZE_DEFINE_WIDGET_READER(SliderReader)
KAZE_DEFINE_WIDGET_READER(TextReader)
KAZE_DEFINE_WIDGET_READER(TextAtlasReader)
KAZE_DEFINE_WIDGET_READER(TextBMFontReader)
KAZE_DEFINE_WIDGET_READER(TextFieldReader)

namespace {

// The editor's default font, named by the files that leave "fontName" out.
const char* const kDefaultFontName = "微软雅黑";

// An exact, case-sensitive match of a binary option's name against a key.
bool is(const char* name, const char* key)
{
    return std::strcmp(name, key) == 0;
}

// The cap insets of a JSON options object, each component with its own default.
Rect jsonCapInsets(const rapidjson::Value& options, float sizeDefault)
{
    // Position defaults to 0 and size to sizeDefault. Most callers pass 1, giving 0, 0, 1, 1 when
    // the keys are absent; the button passes 0.
    const JsonAccessor& json = *JsonAccessor::getInstance();
    return Rect(json.getFloatValue(options, "capInsetsX", 0.0f), json.getFloatValue(options, "capInsetsY", 0.0f),
                json.getFloatValue(options, "capInsetsWidth", sizeDefault),
                json.getFloatValue(options, "capInsetsHeight", sizeDefault));
}

// Keeps a binary cap-inset key's value; false for any other key.
bool readCapInset(const char* name, const char* value, Rect& insets)
{
    // Points at the Rect component the name selects, or is null for any other name, in which case
    // nothing is written.
    float* component = is(name, "capInsetsX")        ? &insets.origin.x
                       : is(name, "capInsetsY")      ? &insets.origin.y
                       : is(name, "capInsetsWidth")  ? &insets.size.width
                       : is(name, "capInsetsHeight") ? &insets.size.height
                                                     : nullptr;
    if (component)
        *component = WidgetReader::convertToFloat(value);
    return component != nullptr;
}

// The font a text widget is given for a font name of a layout: the file of that name in the
// folder of the layout being loaded when there is one, else the name as it stands (a system font's name). A name
// that is absolute or leads out of the folder is refused (with a log line): empty.
std::string layoutFontName(const std::string& name)
{
    // An empty join means the name was refused, and the caller leaves the font alone. Otherwise
    // the joined path is used only when that file exists, so a system font name with no such file
    // in the folder stays as it is.
    const std::string joined = layoutFileInFolder(name);
    if (joined.empty())
        return std::string();
    return kaze::FileUtils::getInstance()->isFileExist(joined) ? joined : name;
}

void setTextFont(ui::Text* text, const std::string& name)
{
    const std::string font = layoutFontName(name);
    // An empty answer leaves the text's current font in place.
    if (!font.empty())
        text->setFontName(font);
}

} // namespace

// ---- ButtonReader ------------------------------------------------------------------------------

void ButtonReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    if (auto* button = dynamic_cast<ui::Button*>(widget)) {
        const JsonAccessor& json = *JsonAccessor::getInstance();
        // Nine-slicing is switched on or off before the textures load.
        const bool scale9 = json.getBoolValue(options, "scale9Enable", false);
        button->setScale9Enabled(scale9);
        // All three textures load whether or not their keys are present, each with what
        // resourceFromJson gives for its key.
        const Resource normal = resourceFromJson(options, "normalData");
        button->loadTextureNormal(normal.name, normal.type);
        const Resource pressed = resourceFromJson(options, "pressedData");
        button->loadTexturePressed(pressed.name, pressed.type);
        const Resource disabled = resourceFromJson(options, "disabledData");
        button->loadTextureDisabled(disabled.name, disabled.type);
        if (scale9) {
            // Button insets default to 0 in every component, unlike the size default of 1 that the
            // other widgets use.
            button->setCapInsets(jsonCapInsets(options, 0.0f));
            // The nine-slice size is set only when both keys are present; one alone changes
            // nothing.
            if (hasBothKeys(options, "scale9Width", "scale9Height"))
                button->setContentSize(Size(json.getFloatValue(options, "scale9Width", 0.0f),
                                            json.getFloatValue(options, "scale9Height", 0.0f)));
        }
        // The title text changes only when the key is there. The colour, font size and font name
        // below are always set: white, 14 and the default font when absent.
        if (const char* text = json.getStringValue(options, "text", nullptr))
            button->setTitleText(layoutText(text));
        button->setTitleColor(Color3B(static_cast<uint8_t>(json.getIntValue(options, "textColorR", 255)),
                                      static_cast<uint8_t>(json.getIntValue(options, "textColorG", 255)),
                                      static_cast<uint8_t>(json.getIntValue(options, "textColorB", 255))));
        button->setTitleFontSize(static_cast<float>(json.getIntValue(options, "fontSize", 14)));
        // The font name is used as the file gives it, without the folder lookup that Text fonts
        // get.
        button->setTitleFontName(json.getStringValue(options, "fontName", kDefaultFontName));
    }
    setColorPropsFromJsonDictionary(widget, options);
}

void ButtonReader::setPropsFromBinary(Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options)
{
    auto* button = dynamic_cast<ui::Button*>(widget);
    if (!button) {
        readCommonFromBinary(widget, loader, options, false);
        return;
    }
    beginSetBasicProperties(widget);
    Rect capInsets;
    // The size stays zero until the node gives scale9Width or scale9Height, so a nine-sliced
    // button missing one of them gets 0 for that side.
    Size scale9Size;
    Color3B titleColor = Color3B::WHITE;
    walkOptions(widget, loader, options, false, [&](const char* name, const char* value, const BinaryUiNode* child) {
        // Flags, textures, text, font size and font name apply as they come; cap insets,
        // nine-slice size and title colour are gathered.
        if (is(name, "scale9Enable")) {
            button->setScale9Enabled(convertToBool(value));
        } else if (is(name, "normalData")) {
            const Resource image = resourceFromBinary(loader, child);
            button->loadTextureNormal(image.name, image.type);
        } else if (is(name, "pressedData")) {
            const Resource image = resourceFromBinary(loader, child);
            button->loadTexturePressed(image.name, image.type);
        } else if (is(name, "disabledData")) {
            const Resource image = resourceFromBinary(loader, child);
            button->loadTextureDisabled(image.name, image.type);
        } else if (readCapInset(name, value, capInsets)) {
        } else if (is(name, "scale9Width")) {
            scale9Size.width = convertToFloat(value);
        } else if (is(name, "scale9Height")) {
            scale9Size.height = convertToFloat(value);
        } else if (is(name, "text")) {
            button->setTitleText(layoutText(value));
        } else if (is(name, "textColorR")) {
            titleColor.r = static_cast<uint8_t>(convertToInt(value));
        } else if (is(name, "textColorG")) {
            titleColor.g = static_cast<uint8_t>(convertToInt(value));
        } else if (is(name, "textColorB")) {
            titleColor.b = static_cast<uint8_t>(convertToInt(value));
        } else if (is(name, "fontSize")) {
            button->setTitleFontSize(convertToFloat(value));
        } else if (is(name, "fontName")) {
            button->setTitleFontName(value);
        }
    });
    // The one reader that ends the common properties first: the nine-slice size below wins over
    // the common size.
    endSetBasicProperties(widget);
    if (button->isScale9Enabled()) {
        button->setCapInsets(capInsets);
        button->setContentSize(scale9Size);
    }
    // The title colour starts white, so a missing component stays 255: a node giving only
    // textColorR 0 yields (0, 255, 255).
    button->setTitleColor(titleColor);
}

// ---- CheckBoxReader ----------------------------------------------------------------------------

namespace {

using CheckBoxLoad = void (ui::CheckBox::*)(const std::string&, Widget::TextureSource);

// The check box's images by key, in the order the JSON pass loads them.
const struct
{
    const char* key;
    CheckBoxLoad load;
} kCheckBoxImages[] = {
    {"backGroundBoxData", &ui::CheckBox::loadTextureBackGround},
    {"backGroundBoxSelectedData", &ui::CheckBox::loadTextureBackGroundSelected},
    {"frontCrossData", &ui::CheckBox::loadTextureFrontCross},
    {"backGroundBoxDisabledData", &ui::CheckBox::loadTextureBackGroundDisabled},
    {"frontCrossDisabledData", &ui::CheckBox::loadTextureFrontCrossDisabled},
};

} // namespace

void CheckBoxReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    if (auto* box = dynamic_cast<ui::CheckBox*>(widget)) {
        // All five images load in table order, whether or not the file holds them.
        for (const auto& image : kCheckBoxImages) {
            const Resource resource = resourceFromJson(options, image.key);
            (box->*image.load)(resource.name, resource.type);
        }
    }
    setColorPropsFromJsonDictionary(widget, options);
}

void CheckBoxReader::setPropsFromBinary(Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options)
{
    // Unlike the other binary passes, a widget that is not a CheckBox still goes through
    // beginSetBasicProperties, the walk and endSetBasicProperties; only the image keys are
    // skipped.
    auto* box = dynamic_cast<ui::CheckBox*>(widget);
    beginSetBasicProperties(widget);
    walkOptions(widget, loader, options, false, [&](const char* name, const char*, const BinaryUiNode* child) {
        if (!box)
            return;
        // A name matches at most one row, and return ends the callback for this option.
        for (const auto& image : kCheckBoxImages) {
            if (is(name, image.key)) {
                const Resource resource = resourceFromBinary(loader, child);
                (box->*image.load)(resource.name, resource.type);
                return;
            }
        }
    });
    endSetBasicProperties(widget);
}

// ---- ImageViewReader ---------------------------------------------------------------------------

void ImageViewReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    if (auto* image = dynamic_cast<ui::ImageView*>(widget)) {
        const JsonAccessor& json = *JsonAccessor::getInstance();
        const Resource file = resourceFromJson(options, "fileNameData");
        image->loadTexture(file.name, file.type);
        // The texture loads before nine-slicing is set, the reverse of the button's order.
        const bool scale9 = json.getBoolValue(options, "scale9Enable", false);
        image->setScale9Enabled(scale9);
        if (scale9) {
            // Without nine-slicing, neither the size nor the insets are set. With it, the sizes
            // default to 80 and the insets to 0, 0, 1, 1.
            image->setContentSize(
                Size(json.getFloatValue(options, "scale9Width", 80.0f), json.getFloatValue(options, "scale9Height", 80.0f)));
            image->setCapInsets(jsonCapInsets(options, 1.0f));
        }
    }
    setColorPropsFromJsonDictionary(widget, options);
}

void ImageViewReader::setPropsFromBinary(Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options)
{
    auto* image = dynamic_cast<ui::ImageView*>(widget);
    if (!image) {
        readCommonFromBinary(widget, loader, options, false);
        return;
    }
    beginSetBasicProperties(widget);
    Rect capInsets;
    // The texture, nine-slice flag and sizes apply as they come. Every other name goes to
    // readCapInset, which ignores names it does not know.
    walkOptions(widget, loader, options, false, [&](const char* name, const char* value, const BinaryUiNode* child) {
        if (is(name, "fileNameData")) {
            const Resource file = resourceFromBinary(loader, child);
            image->loadTexture(file.name, file.type);
        } else if (is(name, "scale9Enable")) {
            image->setScale9Enabled(convertToBool(value));
        } else if (is(name, "scale9Width")) {
            // Each size key replaces one side of the current content size.
            image->setContentSize(Size(convertToFloat(value), image->getContentSize().height));
        } else if (is(name, "scale9Height")) {
            image->setContentSize(Size(image->getContentSize().width, convertToFloat(value)));
        } else {
            readCapInset(name, value, capInsets);
        }
    });
    if (image->isScale9Enabled())
        image->setCapInsets(capInsets);
    endSetBasicProperties(widget);
}

// ---- LoadingBarReader --------------------------------------------------------------------------

void LoadingBarReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    if (auto* bar = dynamic_cast<ui::LoadingBar*>(widget)) {
        const JsonAccessor& json = *JsonAccessor::getInstance();
        const Resource texture = resourceFromJson(options, "textureData");
        bar->loadTexture(texture.name, texture.type);
        const bool scale9 = json.getBoolValue(options, "scale9Enable", false);
        bar->setScale9Enabled(scale9);
        // Insets are always read but set only with nine-slicing. Content size, direction and
        // percent are set either way, defaulting to 0 by 0, 0 and 100.
        const Rect capInsets = jsonCapInsets(options, 1.0f);
        if (scale9)
            bar->setCapInsets(capInsets);
        bar->setContentSize(Size(json.getFloatValue(options, "width", 0.0f), json.getFloatValue(options, "height", 0.0f)));
        bar->setDirection(static_cast<ui::LoadingBar::Direction>(json.getIntValue(options, "direction", 0)));
        bar->setPercent(static_cast<float>(json.getIntValue(options, "percent", 100)));
    }
    setColorPropsFromJsonDictionary(widget, options);
}

void LoadingBarReader::setPropsFromBinary(Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options)
{
    auto* bar = dynamic_cast<ui::LoadingBar*>(widget);
    if (!bar) {
        readCommonFromBinary(widget, loader, options, false);
        return;
    }
    beginSetBasicProperties(widget);
    Rect capInsets;
    // Percent starts from the bar's current value as a whole number and is set once after the
    // walk, so a node without percent keeps it.
    int percent = truncateToInt(bar->getPercent());
    walkOptions(widget, loader, options, false, [&](const char* name, const char* value, const BinaryUiNode* child) {
        if (is(name, "textureData")) {
            const Resource texture = resourceFromBinary(loader, child);
            bar->loadTexture(texture.name, texture.type);
        } else if (is(name, "scale9Enable")) {
            bar->setScale9Enabled(convertToBool(value));
        } else if (is(name, "direction")) {
            bar->setDirection(static_cast<ui::LoadingBar::Direction>(convertToInt(value)));
        } else if (is(name, "percent")) {
            percent = convertToInt(value);
        } else {
            readCapInset(name, value, capInsets);
        }
    });
    // Insets gathered in the walk apply only if nine-slicing ended up on.
    if (bar->isScale9Enabled())
        bar->setCapInsets(capInsets);
    bar->setPercent(static_cast<float>(percent));
    endSetBasicProperties(widget);
}

// ---- SliderReader ------------------------------------------------------------------------------

namespace {

using SliderLoad = void (ui::Slider::*)(const std::string&, Widget::TextureSource);

// The slider's images after its bar, by key, in the order the JSON pass loads them.
const struct
{
    const char* key;
    SliderLoad load;
} kSliderImages[] = {
    {"ballNormalData", &ui::Slider::loadBallTextureNormal},
    {"ballPressedData", &ui::Slider::loadBallTexturePressed},
    {"ballDisabledData", &ui::Slider::loadBallTextureDisabled},
    {"progressBarData", &ui::Slider::loadProgressBarTexture},
};

} // namespace

void SliderReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    if (auto* slider = dynamic_cast<ui::Slider*>(widget)) {
        const JsonAccessor& json = *JsonAccessor::getInstance();
        const bool scale9 = json.getBoolValue(options, "scale9Enable", false);
        // The flag and percent come first, then the bar texture. The width change comes after the
        // bar texture and keeps the current height.
        slider->setScale9Enabled(scale9);
        slider->setPercent(json.getIntValue(options, "percent", 0));
        // Length defaults to 290 and is used only with nine-slicing.
        const float length = json.getFloatValue(options, "length", 290.0f);
        const Resource bar = resourceFromJson(options, "barFileNameData");
        slider->loadBarTexture(bar.name, bar.type);
        if (scale9)
            slider->setContentSize(Size(length, slider->getContentSize().height));
        // The ball textures and the progress bar load after the bar, all four whatever the file
        // holds.
        for (const auto& image : kSliderImages) {
            const Resource resource = resourceFromJson(options, image.key);
            (slider->*image.load)(resource.name, resource.type);
        }
    }
    setColorPropsFromJsonDictionary(widget, options);
}

void SliderReader::setPropsFromBinary(Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options)
{
    auto* slider = dynamic_cast<ui::Slider*>(widget);
    if (!slider) {
        readCommonFromBinary(widget, loader, options, false);
        return;
    }
    beginSetBasicProperties(widget);
    // Percent starts from the slider's current value and length from 0. Both are set after the
    // walk, so a nine-sliced node with no length gets width 0.
    int percent = slider->getPercent();
    float length = 0.0f;
    walkOptions(widget, loader, options, false, [&](const char* name, const char* value, const BinaryUiNode* child) {
        if (is(name, "scale9Enable")) {
            slider->setScale9Enabled(convertToBool(value));
        } else if (is(name, "percent")) {
            percent = convertToInt(value);
        } else if (is(name, "length")) {
            length = convertToFloat(value);
        } else if (is(name, "barFileNameData")) {
            const Resource bar = resourceFromBinary(loader, child);
            slider->loadBarTexture(bar.name, bar.type);
        } else {
            // Any other name is tried against the image table; a name matching no row is ignored.
            for (const auto& image : kSliderImages) {
                if (is(name, image.key)) {
                    const Resource resource = resourceFromBinary(loader, child);
                    (slider->*image.load)(resource.name, resource.type);
                    break;
                }
            }
        }
    });
    if (slider->isScale9Enabled())
        slider->setContentSize(Size(length, slider->getContentSize().height));
    slider->setPercent(percent);
    endSetBasicProperties(widget);
}

// ---- TextReader --------------------------------------------------------------------------------

void TextReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    if (auto* text = dynamic_cast<ui::Text*>(widget)) {
        const JsonAccessor& json = *JsonAccessor::getInstance();
        text->setTouchScaleChangeEnabled(json.getBoolValue(options, "touchScaleEnable", false));
        // Text defaults to "Text Label" and font size to 20. The font goes through the folder
        // lookup, defaulting to the editor's font name.
        text->setString(layoutText(json.getStringValue(options, "text", "Text Label")));
        text->setFontSize(json.getIntValue(options, "fontSize", 20));
        setTextFont(text, json.getStringValue(options, "fontName", kDefaultFontName));
        // Area size needs both keys, and each alignment is set only when its key is present.
        if (hasBothKeys(options, "areaWidth", "areaHeight"))
            text->setTextAreaSize(
                Size(json.getFloatValue(options, "areaWidth", 0.0f), json.getFloatValue(options, "areaHeight", 0.0f)));
        if (json.hasMember(options, "hAlignment"))
            text->setTextHorizontalAlignment(static_cast<kaze::TextHAlignment>(json.getIntValue(options, "hAlignment", 0)));
        if (json.hasMember(options, "vAlignment"))
            text->setTextVerticalAlignment(static_cast<kaze::TextVAlignment>(json.getIntValue(options, "vAlignment", 0)));
    }
    setColorPropsFromJsonDictionary(widget, options);
}

void TextReader::setPropsFromBinary(Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options)
{
    auto* text = dynamic_cast<ui::Text*>(widget);
    if (!text) {
        readCommonFromBinary(widget, loader, options, false);
        return;
    }
    beginSetBasicProperties(widget);
    // Every key applies at once, in the node's order, and fontName goes through the same folder
    // lookup as in JSON.
    walkOptions(widget, loader, options, false, [&](const char* name, const char* value, const BinaryUiNode*) {
        if (is(name, "touchScaleEnable")) {
            text->setTouchScaleChangeEnabled(convertToBool(value));
        } else if (is(name, "text")) {
            text->setString(layoutText(value));
        } else if (is(name, "fontSize")) {
            text->setFontSize(convertToInt(value));
        } else if (is(name, "fontName")) {
            setTextFont(text, value);
        } else if (is(name, "areaWidth")) {
            // Each area key replaces one side and keeps the current other side.
            text->setTextAreaSize(Size(convertToFloat(value), text->getTextAreaSize().height));
        } else if (is(name, "areaHeight")) {
            text->setTextAreaSize(Size(text->getTextAreaSize().width, convertToFloat(value)));
        } else if (is(name, "hAlignment")) {
            text->setTextHorizontalAlignment(static_cast<kaze::TextHAlignment>(convertToInt(value)));
        } else if (is(name, "vAlignment")) {
            text->setTextVerticalAlignment(static_cast<kaze::TextVAlignment>(convertToInt(value)));
        }
    });
    endSetBasicProperties(widget);
}

// ---- TextAtlasReader ---------------------------------------------------------------------------

void TextAtlasReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    if (auto* atlas = dynamic_cast<ui::TextAtlas*>(widget)) {
        const JsonAccessor& json = *JsonAccessor::getInstance();
        const Resource charMap = resourceFromJson(options, "charMapFileData");
        const char* start = json.getStringValue(options, "startCharMap", nullptr);
        // A map given as a sprite frame is not applied; nor is one whose file or first character
        // the file leaves out.
        if (charMap.type == Widget::TextureSource::LOCAL_FILE && !charMap.name.empty() && start) {
            // The defaults are the string "12345678" and items of 24 by 32.
            atlas->setProperty(layoutText(json.getStringValue(options, "stringValue", "12345678")), charMap.name,
                               json.getIntValue(options, "itemWidth", 24), json.getIntValue(options, "itemHeight", 32),
                               start);
        }
    }
    setColorPropsFromJsonDictionary(widget, options);
}

void TextAtlasReader::setPropsFromBinary(Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options)
{
    auto* atlas = dynamic_cast<ui::TextAtlas*>(widget);
    if (!atlas) {
        readCommonFromBinary(widget, loader, options, false);
        return;
    }
    beginSetBasicProperties(widget);
    // The binary pass needs only a charMapFileData key of local-file type. An empty name, string
    // or first character is passed on as it is, and the item sizes default to 0.
    bool hasCharMap = false;
    // The resource starts as a local file with an empty name; only a charMapFileData key can
    // change its type.
    Resource charMap{std::string(), Widget::TextureSource::LOCAL_FILE};
    std::string stringValue;
    std::string startCharMap;
    float itemWidth = 0.0f;
    float itemHeight = 0.0f;
    walkOptions(widget, loader, options, false, [&](const char* name, const char* value, const BinaryUiNode* child) {
        if (is(name, "charMapFileData")) {
            hasCharMap = true;
            charMap = resourceFromBinary(loader, child);
        } else if (is(name, "stringValue")) {
            stringValue = value;
        } else if (is(name, "itemWidth")) {
            itemWidth = convertToFloat(value);
        } else if (is(name, "itemHeight")) {
            itemHeight = convertToFloat(value);
        } else if (is(name, "startCharMap")) {
            startCharMap = value;
        }
    });
    if (hasCharMap && charMap.type == Widget::TextureSource::LOCAL_FILE)
        atlas->setProperty(layoutText(stringValue), charMap.name, truncateToInt(itemWidth), truncateToInt(itemHeight), startCharMap);
    endSetBasicProperties(widget);
}

// ---- TextBMFontReader --------------------------------------------------------------------------

void TextBMFontReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    if (auto* text = dynamic_cast<ui::TextBMFont*>(widget)) {
        const JsonAccessor& json = *JsonAccessor::getInstance();
        const Resource font = resourceFromJson(options, "fileNameData");
        // Only a local file with a name sets the font file; a sprite-frame source or an empty name
        // leaves it as it was.
        if (font.type == Widget::TextureSource::LOCAL_FILE && !font.name.empty())
            text->setFntFile(font.name);
        // The text is always set, to "Text Label" when absent.
        text->setString(layoutText(json.getStringValue(options, "text", "Text Label")));
    }
    setColorPropsFromJsonDictionary(widget, options);
}

void TextBMFontReader::setPropsFromBinary(Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options)
{
    auto* text = dynamic_cast<ui::TextBMFont*>(widget);
    if (!text) {
        readCommonFromBinary(widget, loader, options, false);
        return;
    }
    beginSetBasicProperties(widget);
    walkOptions(widget, loader, options, false, [&](const char* name, const char* value, const BinaryUiNode* child) {
        if (is(name, "fileNameData")) {
            const Resource font = resourceFromBinary(loader, child);
            if (font.type == Widget::TextureSource::LOCAL_FILE && !font.name.empty())
                text->setFntFile(font.name);
        } else if (is(name, "text")) {
            text->setString(layoutText(value));
        }
    });
    endSetBasicProperties(widget);
}

// ---- TextFieldReader ---------------------------------------------------------------------------

void TextFieldReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    if (auto* field = dynamic_cast<ui::TextField*>(widget)) {
        const JsonAccessor& json = *JsonAccessor::getInstance();
        // The placeholder changes only when its key is present. Text, font size and font name are
        // always set, the font name as given, without the folder lookup.
        if (json.hasMember(options, "placeHolder"))
            field->setPlaceHolder(layoutText(json.getStringValue(options, "placeHolder", "input words here")));
        field->setText(layoutText(json.getStringValue(options, "text", "Text Tield")));
        field->setFontSize(json.getIntValue(options, "fontSize", 20));
        field->setFontName(json.getStringValue(options, "fontName", kDefaultFontName));
        // Touch size needs both keys.
        if (hasBothKeys(options, "touchSizeWidth", "touchSizeHeight"))
            field->setTouchSize(Size(json.getFloatValue(options, "touchSizeWidth", 0.0f),
                                     json.getFloatValue(options, "touchSizeHeight", 0.0f)));
        // maxLength is read only when it is enabled, defaulting to 10; passwordStyleText likewise
        // only with passwords on, defaulting to "*".
        const bool maxLength = json.getBoolValue(options, "maxLengthEnable", false);
        field->setMaxLengthEnabled(maxLength);
        if (maxLength)
            field->setMaxLength(json.getIntValue(options, "maxLength", 10));
        const bool password = json.getBoolValue(options, "passwordEnable", false);
        field->setPasswordEnabled(password);
        if (password)
            field->setPasswordStyleText(json.getStringValue(options, "passwordStyleText", "*"));
    }
    setColorPropsFromJsonDictionary(widget, options);
}

void TextFieldReader::setPropsFromBinary(Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options)
{
    auto* field = dynamic_cast<ui::TextField*>(widget);
    if (!field) {
        readCommonFromBinary(widget, loader, options, false);
        return;
    }
    beginSetBasicProperties(widget);
    // Every key applies as it comes. Unlike the JSON pass, maxLength and passwordStyleText are set
    // even when their flags are off or come later in the node.
    walkOptions(widget, loader, options, false, [&](const char* name, const char* value, const BinaryUiNode*) {
        if (is(name, "placeHolder")) {
            field->setPlaceHolder(layoutText(value));
        } else if (is(name, "text")) {
            field->setText(layoutText(value));
        } else if (is(name, "fontSize")) {
            field->setFontSize(convertToInt(value));
        } else if (is(name, "fontName")) {
            field->setFontName(value);
        } else if (is(name, "touchSizeWidth")) {
            // Each touch-size key replaces one side and keeps the current other side.
            field->setTouchSize(Size(convertToFloat(value), field->getTouchSize().height));
        } else if (is(name, "touchSizeHeight")) {
            field->setTouchSize(Size(field->getTouchSize().width, convertToFloat(value)));
        } else if (is(name, "maxLengthEnable")) {
            field->setMaxLengthEnabled(convertToBool(value));
        } else if (is(name, "maxLength")) {
            field->setMaxLength(convertToInt(value));
        } else if (is(name, "passwordEnable")) {
            field->setPasswordEnabled(convertToBool(value));
        } else if (is(name, "passwordStyleText")) {
            field->setPasswordStyleText(value);
        }
    });
    endSetBasicProperties(widget);
}

} // namespace kazestudio
