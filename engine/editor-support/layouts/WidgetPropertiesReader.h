#pragma once

#include "base/Ref.h"

#include <rapidjson/fwd.h>

#include <cstdint>
#include <string>

namespace kaze::ui {
class Widget;
}

namespace kazestudio {

class BinaryUiLoader;
struct BinaryUiNode;
class LayoutLoad;
class WidgetReaderProtocol;

// The base of the versioned tree readers: the operations that build a widget tree from one
// layout file (JSON or binary), and the lookups both versions share. A tree reader is made by
// GUIReader for one load of one file, which it is handed, and released after it; it reads widget
// trees at most kMaxWidgetDepth levels deep (internal/LayoutSupport.h), leaving deeper nodes out
// and saying so once for the file. A layout without a widget tree, or whose tree makes no
// widget, is refused.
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
    explicit WidgetPropertiesReader(LayoutLoad& load)
        : _load(load)
    {
    }

    // What both versions do with a JSON layout's root: keep the folder, load the sprite sheets
    // ("textures") from it, record the design size, read "widgetTree" through readWidgetJson,
    // give a root of zero size the design size and hand "animation" to ActionManagerEx.
    kaze::ui::Widget* readJsonLayout(const rapidjson::Value& root, const std::string& filePath,
                                     const std::string& fileName);
    // Loads a sprite sheet that a JSON layout names, from the layout's folder.
    void loadSpriteSheet(const char* name) const;
    // Loads a sprite sheet that a binary layout names, by its name as stored: through the search
    // paths, never from outside them (a name refused is a cut of the load, LayoutLoad::takesStoredName).
    void loadStoredSpriteSheet(const char* name) const;
    // Records the design size of the file (the window size when a dimension is not positive).
    void recordDesignSize(const std::string& fileName, float width, float height);
    // One level down into the widget tree, for as long as it lives. Past the deepest level read
    // it is not entered, which is said once for the file.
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
    // (internal/LayoutSupport.h), said once for the file.
    bool takeWidget();
    // The node being read, of that class, makes no widget and is left out with its children:
    // said once per class for the file (LayoutLoad::leaveOutClass); for the tree's root, by the
    // refusal of the file, whose tree then makes no widget.
    void leaveOutClass(const std::string& className);

    // The load this reader reads for.
    LayoutLoad& _load;
    std::string _filePath;

private:
    int _depth = 0;
    int64_t _widgets = 0;
};

} // namespace kazestudio
