/*
 * Loads a UI layout from a JSON or binary file, or from text or bytes already in memory, and holds
 * the state that every load shares: the single reader, the custom-class hooks and the design
 * sizes. Each of the four entry points builds a LayoutLoad from its names and folder and stops
 * with null when mayStart answers false. Otherwise it hands the content to readJsonLayout or
 * readBinaryLayout. Those pick a tree reader by the file's version number, keep it alive for that
 * one read through TreeReaderHandle, and return the root widget it builds. Refusals are reported
 * through the load's FileReading.
 */
#include "editor-support/layouts/GUIReader.h"

#include "base/FileRefusal.h"
#include "base/ObjectFactory.h"
#include "editor-support/formats/BinaryUiLoader.h"
#include "editor-support/formats/JsonAccessor.h"
#include "editor-support/formats/TextFileCap.h"
#include "editor-support/layouts/WidgetPropertiesReader0250.h"
#include "editor-support/layouts/WidgetPropertiesReader0300.h"
#include "editor-support/layouts/internal/LayoutLoad.h"
#include "editor-support/layouts/internal/LayoutLoading.h"
#include "editor-support/layouts/internal/WidgetKinds.h"
#include "platform/FileUtils.h"
#include "platform/PathInsideFolder.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace kazestudio {

using kaze::ObjectFactory;
using kaze::Ref;
using kaze::Size;
using kaze::ui::Widget;

namespace {

// A tree reader made for one file, released after it.
struct TreeReaderHandle
{
    explicit TreeReaderHandle(WidgetPropertiesReader* r) : reader(r) {}
    // The destructor runs only after the return expression in readJsonLayout or readBinaryLayout
    // has been evaluated, so the reader lives through the whole readLayout call and is released on
    // every path out of it.
    ~TreeReaderHandle() { reader->release(); }
    TreeReaderHandle(const TreeReaderHandle&) = delete;
    TreeReaderHandle& operator=(const TreeReaderHandle&) = delete;
    WidgetPropertiesReader* reader;
};

} // namespace

GUIReader* GUIReader::getInstance()
{
    // A function-local static: C++ runs this initialization once, even when first calls race, and
    // nothing deletes the object.
    static GUIReader* const instance = new GUIReader();
    return instance;
}

GUIReader::GUIReader()
{
    // The readers, then the widget classes (each also registers itself when the program starts;
    // the first registration of a name stays).
    ObjectFactory* factory = ObjectFactory::getInstance();
    // Both loops walk the same kWidgetKinds table of kWidgetKindCount rows: the first registers
    // each readerName with createReader, the second each className with createWidget.
    for (int i = 0; i < kWidgetKindCount; ++i)
        factory->registerType({kWidgetKinds[i].readerName, kWidgetKinds[i].createReader});
    for (int i = 0; i < kWidgetKindCount; ++i)
        factory->registerType({kWidgetKinds[i].className, kWidgetKinds[i].createWidget});
}

void GUIReader::storeFileDesignSize(const std::string& fileName, const Size& size)
{
    // Width and height go into the one ValueMap under the file name with "width" or "height"
    // appended, so "ui/main.json" gives the keys "ui/main.jsonwidth" and "ui/main.jsonheight";
    // assigning replaces any earlier value.
    _fileDesignSizes[fileName + "width"] = kaze::Value(size.width);
    _fileDesignSizes[fileName + "height"] = kaze::Value(size.height);
}

void GUIReader::registerCustomClass(const std::string& className, Ref* parser, CustomPropertiesCallback callback)
{
    // The new parser is retained before the old one is released, so registering the same parser
    // again for a class never drops its count to zero in between. A null parser is stored as
    // given, and applyCustomProperties then calls nothing for that class.
    if (parser)
        parser->retain();
    CustomClass& entry = _customClasses[className];
    if (entry.parser)
        entry.parser->release();
    entry = CustomClass{parser, callback};
}

void GUIReader::applyCustomProperties(const std::string& className, kaze::ui::Widget* widget,
                                      const rapidjson::Value& document) const
{
    const auto found = _customClasses.find(className);
    // A hook runs only for a class registered with both a parser and a callback; the callback is a
    // pointer to member, called on the parser object.
    if (found != _customClasses.end() && found->second.parser && found->second.callback)
        (found->second.parser->*found->second.callback)(className, widget, document);
}

Size GUIReader::getFileDesignSize(const std::string& fileName) const
{
    const auto width = _fileDesignSizes.find(fileName + "width");
    const auto height = _fileDesignSizes.find(fileName + "height");
    if (width == _fileDesignSizes.end() || height == _fileDesignSizes.end())
        return Size::ZERO;
    return Size(width->second.asFloat(), height->second.asFloat());
}

int GUIReader::versionNumber(const std::string& version)
{
    if (version.size() <= 6)
        return 0;
    static const long long kWeights[] = {1000, 100, 10, 1};
    long long number = 0;
    size_t start = 0;
    for (const long long weight : kWeights) {
        const size_t end = std::min(version.find('.', start), version.size());
        // atoi reads leading digits and gives 0 for a part that starts with none, so "1.x.3.4" is
        // 1000 + 0 + 30 + 4 = 1034. The long long sum keeps a large part from overflowing before
        // the clamp.
        number += weight * std::atoi(version.substr(start, end - start).c_str());
        // The loop stops at the text's end or after the fourth weight, and anything past a fourth
        // dot is ignored: "1.2.3.4.5" is 1234.
        if (end == version.size())
            break;
        start = end + 1;
    }
    // The sum is clamped into int range: "9999999.0.0.0" would be 9999999000, so it answers
    // INT_MAX.
    return static_cast<int>(number < INT_MIN ? INT_MIN : number > INT_MAX ? INT_MAX : number);
}

const std::string& GUIReader::getFilePath() const
{
    return LayoutLoad::currentFolder();
}

const std::string& GUIReader::getFileName() const
{
    return LayoutLoad::currentFileName();
}

namespace {

// One load of a JSON layout whose text is in: the tree reader of the file's version reads it.
Widget* readJsonLayout(LayoutLoad& load, const char* text, size_t length)
{
    rapidjson::Document document;
    // A text that does not parse still goes to the older reader, as an empty document.
    if (!parseJsonDocument(document, text, length))
        load.reading().refuse(length == 0 ? "it is empty" : "it is not a JSON object");
    const char* version = JsonAccessor::getInstance()->getStringValue(document, "version", nullptr);
    WidgetPropertiesReader* reader = nullptr;
    if (version && GUIReader::versionNumber(version) > 249)
        reader = new WidgetPropertiesReader0300(load);
    else
        reader = new WidgetPropertiesReader0250(load);
    TreeReaderHandle handle(reader);
    // The reader gets this load's folder and file name, so names inside the layout resolve against
    // this load and not against an outer one.
    return reader->readLayoutJson(document, load.folder(), load.fileName());
}

// One load of a binary layout whose bytes are in.
Widget* readBinaryLayout(LayoutLoad& load, const unsigned char* bytes, size_t size)
{
    kaze::FileReading& reading = load.reading();
    // Each comma expression logs the refusal through the load's FileReading and then returns null.
    if (!bytes || size == 0)
        return reading.refuse("it is empty"), nullptr;

    BinaryUiLoader loader;
    if (!loader.readData(bytes, size))
        return reading.refuse("it is not a sound binary layout file"), nullptr;
    const BinaryUiNode* root = loader.getRootNode();
    const int type = root->getType(&loader);
    if (type != BinaryUiNode::TYPE_OBJECT && type != BinaryUiNode::TYPE_ARRAY)
        return reading.refuse("its root is neither an object nor an array"), nullptr;
    // The version stays empty when no direct child of the root is named "version".
    // versionNumber("") is 0, so such a file is refused below; the first "version" child found is
    // the one used.
    const char* version = "";
    const BinaryUiNode* children = root->getChildren(&loader);
    for (int i = 0; i < root->getChildCount(); ++i) {
        if (std::strcmp(children[i].getName(&loader), "version") == 0) {
            version = children[i].getValue(&loader);
            break;
        }
    }
    if (GUIReader::versionNumber(version) <= 249)
        return reading.refuse("its version is not above 0.2.4.9: files that old have no binary form"), nullptr;
    TreeReaderHandle handle(new WidgetPropertiesReader0300(load));
    return handle.reader->readLayoutBinary(&loader, root, load.fileName());
}

} // namespace

Widget* GUIReader::loadWidgetFromJsonFile(const std::string& fileName)
{
    kaze::FileUtils* files = kaze::FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(fileName);
    // The folder is taken from the name as given, not from the full path that the search paths
    // produce, as the binary load does.
    LayoutLoad load(fileName, kaze::folderOfPath(fileName), fullPath);
    if (!load.mayStart())
        return nullptr;
    const kaze::Data data = files->readFileData(fullPath, load.reading(), MAX_TEXT_FILE_SIZE);
    if (data.isNull())
        return readJsonLayout(load, "", 0);
    // The text ends at the first zero byte, if any.
    const char* text = reinterpret_cast<const char*>(data.getBytes());
    // strnlen stops at the data's size, so a buffer with no zero byte is used whole; 10 bytes with
    // a zero at index 4 give a length of 4.
    return readJsonLayout(load, text, strnlen(text, static_cast<size_t>(data.getSize())));
}

Widget* GUIReader::loadWidgetFromBinaryFile(const std::string& fileName)
{
    kaze::FileUtils* files = kaze::FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(fileName);
    LayoutLoad load(fileName, kaze::folderOfPath(fullPath), fullPath);
    if (!load.mayStart())
        return nullptr;
    const kaze::Data data = files->readFileData(fullPath, load.reading(), BinaryUiLoader::MAX_FILE_SIZE);
    // Null data passes a size of 0, which readBinaryLayout refuses as empty.
    return readBinaryLayout(load, data.getBytes(), data.isNull() ? 0 : static_cast<size_t>(data.getSize()));
}

Widget* loadLayoutFromJsonText(const char* text, size_t length, const std::string& fileName)
{
    // The one name serves as file name, folder source and full path; no search-path lookup is made
    // here.
    LayoutLoad load(fileName, kaze::folderOfPath(fileName), fileName);
    if (!load.mayStart())
        return nullptr;
    return readJsonLayout(load, text, length);
}

Widget* loadLayoutFromBinaryData(const unsigned char* bytes, size_t size, const std::string& fileName,
                                 const std::string& fullPath)
{
    LayoutLoad load(fileName, kaze::folderOfPath(fullPath), fullPath);
    if (!load.mayStart())
        return nullptr;
    return readBinaryLayout(load, bytes, size);
}

} // namespace kazestudio
