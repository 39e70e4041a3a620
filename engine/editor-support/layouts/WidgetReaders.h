#pragma once

#include "editor-support/layouts/WidgetReader.h"

namespace kazestudio {

// The readers of the widget kinds, each registered with the object factory under its class
// name and found by the tree reader as "<widget class>Reader". Each has one instance (its
// getInstance, also the factory's create function createInstance) and reads its widget's own
// keys besides the common ones of WidgetReader, in JSON with the defaults named below, in binary
// files as the texts it finds (a key a binary node leaves out keeps the reader's starting value).
// A widget of another class than the reader's gets the common properties only.

// The layout container: clipping, the background's colour (solid or gradient, with its
// opacity and direction) and image (nine-sliced with cap insets), and the layout type. JSON
// background colours default by the widget's class; a binary node's start from black with the
// widget's own colour opacity.
class LayoutReader : public WidgetReader
{
public:
    static LayoutReader* getInstance();
    static kaze::Ref* createInstance();

    void setPropsFromJsonDictionary(kaze::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(kaze::ui::Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options) override;

protected:
    LayoutReader() = default;
};

// The scroll view: the layout's keys, then the inner container's size ("innerWidth",
// "innerHeight": 200 each in JSON, 0 in binary files), "direction" (1) and "bounceEnable".
class ScrollViewReader : public LayoutReader
{
public:
    static ScrollViewReader* getInstance();
    static kaze::Ref* createInstance();

    void setPropsFromJsonDictionary(kaze::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(kaze::ui::Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options) override;

protected:
    ScrollViewReader() = default;
};

// The page view: the layout's keys, unchanged.
class PageViewReader : public LayoutReader
{
public:
    static PageViewReader* getInstance();
    static kaze::Ref* createInstance();

protected:
    PageViewReader() = default;
};

// The list view: the scroll view's keys, then "direction" (2 in JSON), "gravity" (3) and
// "itemMargin".
class ListViewReader : public ScrollViewReader
{
public:
    static ListViewReader* getInstance();
    static kaze::Ref* createInstance();

    void setPropsFromJsonDictionary(kaze::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(kaze::ui::Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options) override;

protected:
    ListViewReader() = default;
};

// The button: "scale9Enable", the three images ("normalData", "pressedData", "disabledData"),
// with nine slices the cap insets and "scale9Width" and "scale9Height" (both in JSON), the title
// ("text", "textColorR", "textColorG", "textColorB" (255 each), "fontSize" (14), "fontName").
// Binary files set the cap insets, the nine-slice size and the title colour after the common end
// step.
class ButtonReader : public WidgetReader
{
public:
    static ButtonReader* getInstance();
    static kaze::Ref* createInstance();

    void setPropsFromJsonDictionary(kaze::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(kaze::ui::Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options) override;

protected:
    ButtonReader() = default;
};

// The check box: its five images ("backGroundBoxData", "backGroundBoxSelectedData",
// "frontCrossData", "backGroundBoxDisabledData", "frontCrossDisabledData"); it starts unselected.
class CheckBoxReader : public WidgetReader
{
public:
    static CheckBoxReader* getInstance();
    static kaze::Ref* createInstance();

    void setPropsFromJsonDictionary(kaze::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(kaze::ui::Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options) override;

protected:
    CheckBoxReader() = default;
};

// The image view: "fileNameData", "scale9Enable", and with nine slices the size ("scale9Width",
// "scale9Height": 80 each in JSON) and the cap insets (0, 0, 1, 1 in JSON, zero in binary files).
class ImageViewReader : public WidgetReader
{
public:
    static ImageViewReader* getInstance();
    static kaze::Ref* createInstance();

    void setPropsFromJsonDictionary(kaze::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(kaze::ui::Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options) override;

protected:
    ImageViewReader() = default;
};

// The loading bar: "textureData", "scale9Enable" with its cap insets, "direction" and "percent"
// (100 in JSON; a binary node without it keeps the bar's); the JSON size is set whatever the
// widget's ignore-size setting.
class LoadingBarReader : public WidgetReader
{
public:
    static LoadingBarReader* getInstance();
    static kaze::Ref* createInstance();

    void setPropsFromJsonDictionary(kaze::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(kaze::ui::Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options) override;

protected:
    LoadingBarReader() = default;
};

// The slider: "scale9Enable", "percent", the bar ("barFileNameData", nine-sliced to "length", 290
// in JSON), the ball's three images and the progress bar ("progressBarData").
class SliderReader : public WidgetReader
{
public:
    static SliderReader* getInstance();
    static kaze::Ref* createInstance();

    void setPropsFromJsonDictionary(kaze::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(kaze::ui::Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options) override;

protected:
    SliderReader() = default;
};

// The text: "touchScaleEnable", "text" ("Text Label"), "fontSize" (20), "fontName" (a font file in
// the layout's folder when there is one, else the name as it stands), the text area
// ("areaWidth", "areaHeight") and the alignments ("hAlignment", "vAlignment").
class TextReader : public WidgetReader
{
public:
    static TextReader* getInstance();
    static kaze::Ref* createInstance();

    void setPropsFromJsonDictionary(kaze::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(kaze::ui::Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options) override;

protected:
    TextReader() = default;
};

// The character-map text: "charMapFileData" (a local file only), "stringValue", "itemWidth",
// "itemHeight" and "startCharMap", set together; a map given as a sprite frame is not applied.
class TextAtlasReader : public WidgetReader
{
public:
    static TextAtlasReader* getInstance();
    static kaze::Ref* createInstance();

    void setPropsFromJsonDictionary(kaze::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(kaze::ui::Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options) override;

protected:
    TextAtlasReader() = default;
};

// The bitmap-font text: "fileNameData" (a local file only) and "text" ("Text Label").
class TextBMFontReader : public WidgetReader
{
public:
    static TextBMFontReader* getInstance();
    static kaze::Ref* createInstance();

    void setPropsFromJsonDictionary(kaze::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(kaze::ui::Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options) override;

protected:
    TextBMFontReader() = default;
};

// The text field: "placeHolder", "text", "fontSize" (20), "fontName", the touch area
// ("touchSizeWidth", "touchSizeHeight"), the length limit ("maxLengthEnable", "maxLength": in
// JSON only when enabled) and the password ("passwordEnable", "passwordStyleText": the same).
class TextFieldReader : public WidgetReader
{
public:
    static TextFieldReader* getInstance();
    static kaze::Ref* createInstance();

    void setPropsFromJsonDictionary(kaze::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(kaze::ui::Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options) override;

protected:
    TextFieldReader() = default;
};

} // namespace kazestudio
