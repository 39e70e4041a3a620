#pragma once

#include "base/Ref.h"
#include "base/Value.h"
#include "math/Size.h"

#include <rapidjson/fwd.h>

#include <map>
#include <string>

namespace kaze::ui {
class Widget;
}

namespace kazestudio {

// Turns a UI layout file exported by the visual editor into a tree of widgets: JSON, read by the
// tree reader of the file's version, or the binary container, read by the newer one. It keeps
// what is the same for every load: the registry of readers and widget classes, the hooks of
// custom classes and the design size of every file loaded. What belongs to one load (its file
// name, its folder, in which every file the layout names must lie, its caps) travels with that
// load, down the readers' calls, so that a load may start inside another (a custom class's hook
// that shows a layout of its own) and each resolves its names against its own folder.
//
// A file that cannot be shown is refused with one log line naming it and the reason
// ("GUIReader: ui/main.json is refused: there is no such file"), which the caller may ask for
// after the null answer (kaze::lastFileRefusal); what a cap or a refused name left out of a file
// that loads is said the same way, once.
//
// Another part of the engine that shows a layout names it by file: loadWidgetFromJsonFile or
// loadWidgetFromBinaryFile, on the main thread, and takes the root widget (autoreleased). A load
// asked for on another thread makes nothing: the file is refused there, saying that layouts load
// on the main thread. Loads nest (internal/LayoutSupport.h, kMaxLayoutNesting): one started more
// than 64 loads deep, or of a file that a load it is part of is reading (a layout shown inside
// itself), is refused.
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
    // WidgetPropertiesReader0300. A text that does not parse reads as an empty document (and the
    // file is refused: null, said as above); a file past kazestudio::MAX_TEXT_FILE_SIZE
    // (formats/TextFileCap.h) is refused unread.
    kaze::ui::Widget* loadWidgetFromJsonFile(const std::string& fileName);
    // The root widget of the layout in the binary file, or null, the file refused as above: for a
    // file that cannot be read, is damaged, has no object or array at its root, or has no
    // "version" above 249, or is longer than a binary container holds (BinaryUiLoader::MAX_FILE_SIZE,
    // refused unread). The file path becomes the folder of the file's full path.
    kaze::ui::Widget* loadWidgetFromBinaryFile(const std::string& fileName);

    // The folder of the file whose load is in progress on this thread (the innermost one, when
    // loads nest), or else of the last load that finished on it: ending in '/', or empty. The
    // files that a layout names are found in it.
    const std::string& getFilePath() const;
    // The name of that file, as given to its load.
    const std::string& getFileName() const;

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

    kaze::ValueMap _fileDesignSizes;
};

} // namespace kazestudio
