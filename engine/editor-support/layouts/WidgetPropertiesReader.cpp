/*
 * Holds the operations shared by the versioned layout readers. Static lookups map old editor class
 * names to current ones and to reader names, create widgets and readers through the object
 * factory, and pick a reader for a widget. For a JSON layout root, the reader loads the listed
 * sprite sheets, records the design size, reads the widget tree and sizes the root. Each reader
 * instance counts tree depth and widgets for its single load. WidgetLevel raises and lowers the
 * depth counter around each level, and takeWidget caps the widget count.
 */
#include "editor-support/layouts/WidgetPropertiesReader.h"

#include "2d/SpriteFrameCache.h"
#include "base/ObjectFactory.h"
#include "base/internal/EngineServices.h"
#include "editor-support/formats/JsonAccessor.h"
#include "editor-support/layouts/ActionManagerEx.h"
#include "editor-support/layouts/GUIReader.h"
#include "editor-support/layouts/WidgetReader.h"
#include "editor-support/layouts/internal/LayoutLoad.h"
#include "editor-support/layouts/internal/LayoutSupport.h"
#include "editor-support/layouts/internal/WidgetKinds.h"
#include "ui/Widget.h"

#include <rapidjson/document.h>

namespace kazestudio {

using kaze::ObjectFactory;
using kaze::Size;
using kaze::ui::Widget;

// A linear, case-sensitive scan; the first exact match wins. For example, "LabelBMFont" returns
// "TextBMFont", while "label" is returned unchanged.
std::string WidgetPropertiesReader::currentClassName(const std::string& className)
{
    static const struct
    {
        const char* old;
        const char* current;
    } kRenamed[] = {
        {"Panel", "Layout"},         {"TextArea", "Text"},          {"TextButton", "Button"},
        {"Label", "Text"},           {"LabelAtlas", "TextAtlas"},   {"LabelBMFont", "TextBMFont"},
    };
    for (const auto& renamed : kRenamed) {
        if (className == renamed.old)
            return renamed.current;
    }
    return className;
}

std::string WidgetPropertiesReader::readerNameForClass(const std::string& className)
{
    // For example, "LabelAtlas" gives "TextAtlasReader".
    return currentClassName(className) + "Reader";
}

Widget* WidgetPropertiesReader::createWidgetForClass(const std::string& className)
{
    // The object is created under the current name, so a layout that still says "Panel" gets a
    // Layout.
    return dynamic_cast<Widget*>(ObjectFactory::getInstance()->createObject(currentClassName(className)));
}

WidgetReaderProtocol* WidgetPropertiesReader::findReader(const std::string& readerName)
{
    return dynamic_cast<WidgetReaderProtocol*>(ObjectFactory::getInstance()->createObject(readerName));
}

std::string WidgetPropertiesReader::readerNameForWidget(Widget* widget)
{
    if (!widget)
        return std::string();
    // The first kind that matches wins, so kWidgetKinds must list each class before its bases for
    // the nearest class to be found.
    for (int i = 0; i < kWidgetKindCount; ++i) {
        if (kWidgetKinds[i].isKind(widget))
            return kWidgetKinds[i].readerName;
    }
    return "WidgetReader";
}

void WidgetPropertiesReader::applyAnchorPoint(Widget* widget, const rapidjson::Value& options)
{
    const JsonAccessor& json = *JsonAccessor::getInstance();
    const bool hasX = json.hasMember(options, "anchorPointX");
    const bool hasY = json.hasMember(options, "anchorPointY");
    if (!hasX && !hasY)
        return;
    // The missing axis is taken from the widget's current anchor. For example, with the anchor at
    // (0.5, 0.5) and only "anchorPointX": 0.2 given, the result is (0.2, 0.5).
    const kaze::Vec2& current = widget->getAnchorPoint();
    widget->setAnchorPoint(kaze::Vec2(hasX ? json.getFloatValue(options, "anchorPointX", 0.0f) : current.x,
                                      hasY ? json.getFloatValue(options, "anchorPointY", 0.0f) : current.y));
}

void WidgetPropertiesReader::loadSpriteSheet(const char* name) const
{
    // An empty path means the name was not accepted in the layout's folder, and that sheet is
    // skipped.
    const std::string path = _load.fileInFolder(name);
    if (!path.empty())
        kaze::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(path);
}

void WidgetPropertiesReader::loadStoredSpriteSheet(const char* name) const
{
    // The cache resolves the name again, to the full path checked here.
    if (_load.takesStoredName(name))
        kaze::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(name);
}

Widget* WidgetPropertiesReader::readJsonLayout(const rapidjson::Value& root, const std::string& filePath,
                                               const std::string& fileName)
{
    const JsonAccessor& json = *JsonAccessor::getInstance();
    // The folder is stored before the tree is read, so the reading below can resolve the files the
    // tree names.
    _filePath = filePath;
    const int textures = json.getArrayCount(root, "textures", 0);
    // The sheets are loaded before readWidgetJson, so their frames are in the cache when the
    // widgets are built. Null entries are skipped.
    for (int i = 0; i < textures; ++i) {
        if (const char* name = json.getStringFromArray(root, "textures", i, nullptr))
            loadSpriteSheet(name);
    }
    const float width = json.getFloatValue(root, "designWidth", 0.0f);
    const float height = json.getFloatValue(root, "designHeight", 0.0f);
    recordDesignSize(fileName, width, height);
    if (!json.hasMember(root, "widgetTree"))
        _load.reading().refuse("it has no widget tree");
    Widget* widget = readWidgetJson(json.getSubObject(root, "widgetTree"));
    if (!widget)
        _load.reading().refuse("its widget tree makes no widget");
    else if (widget->getContentSize().equals(Size::ZERO))
        widget->setContentSize(Size(width, height));
    // Runs even when widget is null.
    ActionManagerEx::getInstance()->loadActionsFromJson(fileName, json.getSubObject(root, "animation"), widget);
    return widget;
}

void WidgetPropertiesReader::recordDesignSize(const std::string& fileName, float width, float height)
{
    Size size(width, height);
    // If either dimension is zero or negative, the whole design size is replaced by the window
    // size, or by zero when no window size is available.
    if (width <= 0.0f || height <= 0.0f)
        size = kaze::engineServices::winSize().value_or(Size::ZERO);
    _load.setDesignSize(size);
    // The same size goes both to this load and to GUIReader under the file's name.
    GUIReader::getInstance()->storeFileDesignSize(fileName, size);
}

// The level is entered only while the depth is below kMaxWidgetDepth. Only an entered level raises
// the counter, and the destructor lowers it only in that case, so the counter stays balanced for
// levels that were refused.
WidgetPropertiesReader::WidgetLevel::WidgetLevel(WidgetPropertiesReader* reader)
    : _reader(reader)
    , _entered(reader->_depth < kMaxWidgetDepth)
{
    if (_entered)
        ++_reader->_depth;
    else
        _reader->_load.reading().cut("widgets nested deeper than " + std::to_string(kMaxWidgetDepth)
                                     + " levels are left out");
}

bool WidgetPropertiesReader::takeWidget()
{
    // The count only grows over the reader's life, which spans a single load, so kMaxWidgets caps
    // that file as a whole.
    if (_widgets < kMaxWidgets) {
        ++_widgets;
        return true;
    }
    _load.reading().cut("more than " + std::to_string(kMaxWidgets) + " widgets: the rest are left out");
    return false;
}

void WidgetPropertiesReader::leaveOutClass(const std::string& className)
{
    // The tree's root sits at depth 1, so its class is not recorded here.
    if (_depth > 1)
        _load.leaveOutClass(className);
}

WidgetPropertiesReader::WidgetLevel::~WidgetLevel()
{
    if (_entered)
        --_reader->_depth;
}

} // namespace kazestudio
