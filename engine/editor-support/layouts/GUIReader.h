#pragma once

#include "base/Ref.h"
#include "base/Value.h"
#include "math/Size.h"

#include <rapidjson/fwd.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace kaze::ui {
class Widget;
}

namespace kazestudio {

class BinaryUiLoader;
struct BinaryUiNode;
class WidgetReaderProtocol;

// Turns a UI layout file exported by the visual editor into a tree of widgets: JSON, read by the
// tree reader of the file's version, or the binary container, read by the newer one. It keeps
// what the readers share while a file loads: the folder of the file, in which every file the
// layout names must lie, and the design size of every file loaded. Loads must not nest.
//
// Another part of the engine that shows a layout names it by file: loadWidgetFromJsonFile or
// loadWidgetFromBinaryFile, on the main thread, and takes the root widget (autoreleased).
class GUIReader : public kaze::Ref
{
public:
    // The one reader, created on first use and never destroyed. Its construction registers
    // every widget reader and every widget class with the object factory (again: each also
    // registers itself when the program starts; the first registration of a name stays).
    static GUIReader* getInstance();

    // The root widget of the layout in the JSON file, or null. The file path becomes the name's
    // folder as given; the file is found through the search paths. A file without "version", or
    // whose version number is 249 or less, is read by WidgetPropertiesReader0250, any other by
    // WidgetPropertiesReader0300. A text that does not parse reads as an empty document.
    kaze::ui::Widget* loadWidgetFromJsonFile(const std::string& fileName);
    // The root widget of the layout in the binary file, or null: for a file that cannot be read,
    // is damaged (with a log line), has no object or array at its root, or has no "version" above
    // 249. The file path becomes the folder of the file's full path.
    kaze::ui::Widget* loadWidgetFromBinaryFile(const std::string& fileName);

    // The folder of the file being loaded (or last loaded), ending in '/', or empty: the folder
    // in which the files that a layout names are found.
    const std::string& getFilePath() const { return _filePath; }
    // The name of that file, as given to the load; the log lines of the readers name it.
    const std::string& getFileName() const { return _fileName; }

    // Keeps the design size of a file loaded, replacing an earlier one; the window size is
    // recorded for a file whose design size is not positive.
    void storeFileDesignSize(const std::string& fileName, const kaze::Size& size);
    // The design size kept for the file; zero for a file never loaded.
    kaze::Size getFileDesignSize(const std::string& fileName) const;

    // The number of a version text: 0 for a text of 6 characters or fewer; otherwise, cut at its
    // first three dots into a, b, c and d (d ends at a fourth dot; a missing part is 0),
    // a*1000 + b*100 + c*10 + d, each part read by atoi ("0.2.5.0" is 250, "1.2.0.0" is 1200).
    static int versionNumber(const std::string& version);

    // What a widget of a class without a reader of its own hands to its class's hook: the
    // class name, the widget and its options' "customProperty" text parsed as JSON (a null
    // value when that text does not parse).
    using CustomPropertiesCallback = void (kaze::Ref::*)(const std::string& className, kaze::ui::Widget* widget,
                                                         const rapidjson::Value& document);
    // Registers a hook for a custom widget class: `parser` (retained while registered) is
    // called with `callback` for every widget of the class a layout holds. The registry starts
    // empty, so that without registrations no hook is called. A later registration of a class
    // replaces the earlier.
    void registerCustomClass(const std::string& className, kaze::Ref* parser, CustomPropertiesCallback callback);
    // Calls the class's hook with the widget and document; nothing when the class has none.
    void applyCustomProperties(const std::string& className, kaze::ui::Widget* widget,
                               const rapidjson::Value& document) const;

private:
    GUIReader();

    struct CustomClass
    {
        kaze::Ref* parser = nullptr;
        CustomPropertiesCallback callback = nullptr;
    };
    std::map<std::string, CustomClass> _customClasses;

    friend kaze::ui::Widget* loadLayoutFromJsonText(const char* text, size_t length, const std::string& fileName);
    friend kaze::ui::Widget* loadLayoutFromBinaryData(const unsigned char* bytes, size_t size,
                                                      const std::string& fileName, const std::string& fullPath);
    friend std::string layoutText(std::string_view text);
    // A new file's load begins: its name, its folder, nothing counted yet.
    void beginLoad(const std::string& fileName, const std::string& filePath);

    std::string _filePath;
    std::string _fileName;
    // Bytes of text the file being loaded has given its widgets, and whether a cut was said.
    int64_t _textLength = 0;
    bool _textCutSaid = false;
    kaze::ValueMap _fileDesignSizes;
};

// The base of the versioned tree readers: the operations that build a widget tree from one
// layout file (JSON or binary), and the lookups both versions share. A tree reader is made for
// one file and released after it; it reads widget trees at most kMaxWidgetDepth levels deep
// (internal/LayoutSupport.h), leaving deeper nodes out with a log line.
class WidgetPropertiesReader : public kaze::Ref
{
public:
    // The root widget of the layout whose root object is `root`, or null; `filePath` is the
    // folder of the file (prefix of the files it names), `fileName` the name it was loaded by.
    virtual kaze::ui::Widget* readLayoutJson(const rapidjson::Value& root, const std::string& filePath,
                                             const std::string& fileName) = 0;
    // The widget of one widget node with its children, or null.
    virtual kaze::ui::Widget* readWidgetJson(const rapidjson::Value& node) = 0;
    // Hands the options to the widget's reader.
    virtual void applyReaderJson(WidgetReaderProtocol* reader, kaze::ui::Widget* widget,
                                 const rapidjson::Value& options) = 0;
    // Hands a custom class's widget and the parsed "customProperty" text to the class's hook
    // registered with GUIReader::registerCustomClass.
    virtual void applyCustomProperties(const std::string& className, kaze::ui::Widget* widget,
                                       const rapidjson::Value& document) = 0;
    // The binary forms of the three above; null where the version has no binary form.
    virtual kaze::ui::Widget* readLayoutBinary(BinaryUiLoader* loader, const BinaryUiNode* root,
                                               const std::string& fileName) = 0;
    virtual kaze::ui::Widget* readWidgetBinary(BinaryUiLoader* loader, const BinaryUiNode* node) = 0;
    virtual void applyReaderBinary(WidgetReaderProtocol* reader, kaze::ui::Widget* widget, BinaryUiLoader* loader,
                                   const BinaryUiNode* options) = 0;

    // The class name under which an editor's class is registered today: "Panel" is "Layout",
    // "TextArea" and "Label" are "Text", "TextButton" is "Button", "LabelAtlas" is "TextAtlas",
    // "LabelBMFont" is "TextBMFont"; any other name stays.
    static std::string currentClassName(const std::string& className);
    // The current class name followed by "Reader".
    static std::string readerNameForClass(const std::string& className);
    // A new widget of the class (by its current name) through the object factory; null when the
    // factory makes nothing, or something that is not a widget.
    static kaze::ui::Widget* createWidgetForClass(const std::string& className);
    // The reader the factory answers for the name, or null when it answers none.
    static WidgetReaderProtocol* findReader(const std::string& readerName);
    // The reader name of the nearest known class of the widget, each class tested before its
    // bases ("ListViewReader" for a class derived from ListView; "WidgetReader" for any other
    // widget); empty for null.
    static std::string readerNameForWidget(kaze::ui::Widget* widget);
    // Sets the anchor point when "anchorPointX" or "anchorPointY" is present, a missing one kept
    // from the widget's; leaves it alone when neither is.
    static void applyAnchorPoint(kaze::ui::Widget* widget, const rapidjson::Value& options);

protected:
    // What both versions do with a JSON layout's root: keep the folder, load the sprite sheets
    // ("textures") from it, record the design size, read "widgetTree" through readWidgetJson,
    // give a root of zero size the design size and hand "animation" to ActionManagerEx.
    kaze::ui::Widget* readJsonLayout(const rapidjson::Value& root, const std::string& filePath,
                                     const std::string& fileName);
    // Loads a sprite sheet that a JSON layout names, from the layout's folder.
    void loadSpriteSheet(const char* name) const;
    // Loads a sprite sheet that a binary layout names, by its name as stored: through the search
    // paths, never from outside them (pathInsideResourceRoots).
    static void loadStoredSpriteSheet(const char* name);
    // Records the design size of the file (the window size when a dimension is not positive).
    static void recordDesignSize(const std::string& fileName, float width, float height);
    // One level down into the widget tree, for as long as it lives. Past the deepest level read
    // it is not entered, and the file gets one log line.
    class WidgetLevel
    {
    public:
        explicit WidgetLevel(WidgetPropertiesReader* reader);
        ~WidgetLevel();
        WidgetLevel(const WidgetLevel&) = delete;
        WidgetLevel& operator=(const WidgetLevel&) = delete;
        bool entered() const { return _entered; }

    private:
        WidgetPropertiesReader* _reader;
        bool _entered;
    };

    // Whether the file may make one more widget (and counts it): false past kMaxWidgets
    // (internal/LayoutSupport.h), with one log line for the file.
    bool takeWidget();

    std::string _filePath;

private:
    int _depth = 0;
    bool _depthReported = false;
    int64_t _widgets = 0;
    bool _widgetsReported = false;
};

// The tree reader of JSON files of versions above 249 and of every binary file: each widget
// node is created by its class name through the object factory and handed to the widget reader
// registered for the class ("<class>Reader", or the reader of its nearest known base for a
// class that has none). Children go into a page view as pages, into a list view as items, into
// other layouts as children, and under a widget that is no layout shifted by the parent's
// anchor point. The file's sprite sheets ("textures") are loaded from the layout's folder in a
// JSON file and by their names as stored, through the search paths, in a binary one; its design
// size is recorded, and its "animation" handed to ActionManagerEx.
class WidgetPropertiesReader0300 : public WidgetPropertiesReader
{
public:
    kaze::ui::Widget* readLayoutJson(const rapidjson::Value& root, const std::string& filePath,
                                     const std::string& fileName) override;
    kaze::ui::Widget* readWidgetJson(const rapidjson::Value& node) override;
    void applyReaderJson(WidgetReaderProtocol* reader, kaze::ui::Widget* widget,
                         const rapidjson::Value& options) override;
    void applyCustomProperties(const std::string& className, kaze::ui::Widget* widget,
                               const rapidjson::Value& document) override;
    kaze::ui::Widget* readLayoutBinary(BinaryUiLoader* loader, const BinaryUiNode* root,
                                       const std::string& fileName) override;
    kaze::ui::Widget* readWidgetBinary(BinaryUiLoader* loader, const BinaryUiNode* node) override;
    void applyReaderBinary(WidgetReaderProtocol* reader, kaze::ui::Widget* widget, BinaryUiLoader* loader,
                           const BinaryUiNode* options) override;

private:
    // Places the child in the parent as described above; a page that is no layout is left out.
    static void attachChild(kaze::ui::Widget* parent, kaze::ui::Widget* child);
};

// The tree reader of the older JSON files (no "version", or 249 and below): it knows a fixed set
// of editor classes ("Button", "TextButton", "CheckBox", "Label", "TextArea", "LabelAtlas",
// "LabelBMFont", "LoadingBar", "Slider", "TextField", "ImageView", "Panel", "ScrollView",
// "DragPanel"), creates their widgets itself and reads each class's keys from the options
// inline, texture names as plain texts (with "useMergedTexture" true, sprite-frame names; else
// files in the layout's folder). Any other class name gives no widget. Children are added as
// plain children. It has no binary form.
class WidgetPropertiesReader0250 : public WidgetPropertiesReader
{
public:
    kaze::ui::Widget* readLayoutJson(const rapidjson::Value& root, const std::string& filePath,
                                     const std::string& fileName) override;
    kaze::ui::Widget* readWidgetJson(const rapidjson::Value& node) override;
    // Nothing: this version reads its classes' keys itself, and knows no custom classes.
    void applyReaderJson(WidgetReaderProtocol* reader, kaze::ui::Widget* widget,
                         const rapidjson::Value& options) override;
    void applyCustomProperties(const std::string& className, kaze::ui::Widget* widget,
                               const rapidjson::Value& document) override;
    // Null and nothing.
    kaze::ui::Widget* readLayoutBinary(BinaryUiLoader* loader, const BinaryUiNode* root,
                                       const std::string& fileName) override;
    kaze::ui::Widget* readWidgetBinary(BinaryUiLoader* loader, const BinaryUiNode* node) override;
    void applyReaderBinary(WidgetReaderProtocol* reader, kaze::ui::Widget* widget, BinaryUiLoader* loader,
                           const BinaryUiNode* options) override;

    // What every class has: "ignoreSize" (when present), the size, "tag", "actiontag",
    // "touchAble", "name" (missing: "default"), the position, "scaleX", "scaleY", "rotation" and
    // "visible" (each when present), "ZOrder". Each class operation starts with it.
    virtual void setWidgetProperties(kaze::ui::Widget* widget, const rapidjson::Value& options);
    // The colour keys, as the widget readers' colour pass. Each class operation ends with it.
    virtual void setColorProperties(kaze::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setButtonProperties(kaze::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setCheckBoxProperties(kaze::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setImageViewProperties(kaze::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setLabelProperties(kaze::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setLabelAtlasProperties(kaze::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setLabelBMFontProperties(kaze::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setLoadingBarProperties(kaze::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setSliderProperties(kaze::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setTextFieldProperties(kaze::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setPanelProperties(kaze::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setScrollViewProperties(kaze::ui::Widget* widget, const rapidjson::Value& options);

private:
    // The texture that `key` names: empty for a missing or empty text; a sprite frame's name as
    // it stands with "useMergedTexture" true; else the file in the layout's folder (a refused name
    // gives empty, with a log line).
    std::string textureName(const rapidjson::Value& options, const char* key) const;
};

} // namespace kazestudio
