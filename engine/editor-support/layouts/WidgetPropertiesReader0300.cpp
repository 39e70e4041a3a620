/*
 * Reads newer layouts, JSON or binary, by handing each node's options to a registered
 * WidgetReaderProtocol instead of reading keys itself. Both readWidget methods create the widget
 * from its class name, then apply the reader named for that class. A custom class gets the reader
 * of its nearest known widget type, then the custom-property hook. Both then recurse into children
 * and join them through attachChild. readLayoutBinary walks the root's top-level entries for
 * sprite sheets, design size and the tree, then loads the "animation" entry against the built
 * widget.
 */
#include "editor-support/layouts/WidgetPropertiesReader0300.h"

#include "editor-support/formats/BinaryUiLoader.h"
#include "editor-support/formats/JsonAccessor.h"
#include "editor-support/layouts/ActionManagerEx.h"
#include "editor-support/layouts/GUIReader.h"
#include "editor-support/layouts/WidgetReader.h"
#include "editor-support/layouts/internal/LayoutLoad.h"
#include "editor-support/layouts/internal/LayoutSupport.h"
#include "math/TextParsers.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/PageView.h"

#include <rapidjson/document.h>

#include <cstring>

namespace kazestudio {

using kaze::Size;
using kaze::ui::Widget;

namespace {

// Parses a custom class's "customProperty" text into a document of its own (a null value when
// the text is missing or does not parse) and hands it to the tree reader's hook.
void applyCustomText(WidgetPropertiesReader* reader, const std::string& className, Widget* widget, const char* text)
{
    // An empty document is what the hook gets when the text is missing or fails to parse.
    rapidjson::Document document;
    if (text)
        parseJsonDocument(document, text, std::strlen(text));
    reader->applyCustomProperties(className, widget, document);
}

} // namespace

// A PageView parent only takes Layout children, as pages; any other child is not attached. A
// ListView parent takes every child as a custom item. A parent that is not a Layout shifts the
// child by its anchor: parent size 100x50 with anchor (0.5, 0.5) moves a child at (10, 10) to (60,
// 35).
void WidgetPropertiesReader0300::attachChild(Widget* parent, Widget* child)
{
    if (auto* pages = dynamic_cast<kaze::ui::PageView*>(parent)) {
        if (auto* page = dynamic_cast<kaze::ui::Layout*>(child))
            pages->addPage(page);
        return;
    }
    if (auto* list = dynamic_cast<kaze::ui::ListView*>(parent)) {
        list->pushBackCustomItem(child);
        return;
    }
    if (!dynamic_cast<kaze::ui::Layout*>(parent)) {
        if (child->getPositionType() == Widget::PositionType::PERCENT)
            child->setPositionPercent(child->getPositionPercent() + parent->getAnchorPoint());
        child->setPosition(child->getPosition() + parent->getAnchorPointInPoints());
    }
    parent->addChild(child);
}

// ---- JSON --------------------------------------------------------------------------------------

Widget* WidgetPropertiesReader0300::readLayoutJson(const rapidjson::Value& root, const std::string& filePath,
                                                   const std::string& fileName)
{
    return readJsonLayout(root, filePath, fileName);
}

Widget* WidgetPropertiesReader0300::readWidgetJson(const rapidjson::Value& node)
{
    const WidgetLevel level(this);
    if (!level.entered())
        return nullptr;
    const JsonAccessor& json = *JsonAccessor::getInstance();
    const char* className = json.getStringValue(node, "classname", nullptr);
    if (!className || !takeWidget())
        return nullptr;
    Widget* widget = createWidgetForClass(className);
    if (!widget) {
        leaveOutClass(className);
        return nullptr;
    }
    const rapidjson::Value& options = json.getSubObject(node, "options");
    // The class's own reader comes first. If neither lookup finds a reader, the widget is kept
    // with no options applied.
    if (WidgetReaderProtocol* reader = findReader(readerNameForClass(className))) {
        applyReaderJson(reader, widget, options);
    } else if (WidgetReaderProtocol* nearest = findReader(readerNameForWidget(widget))) {
        // A custom class: its nearest known class's reader, then its own hook.
        applyReaderJson(nearest, widget, options);
        // Runs after the nearest reader, so the custom hook can override what that reader set.
        applyCustomText(this, className, widget, json.getStringValue(options, "customProperty", nullptr));
    }
    const int children = json.getArrayCount(node, "children", 0);
    for (int i = 0; i < children; ++i) {
        if (Widget* child = readWidgetJson(json.getArrayElement(node, "children", i)))
            attachChild(widget, child);
    }
    return widget;
}

void WidgetPropertiesReader0300::applyReaderJson(WidgetReaderProtocol* reader, Widget* widget,
                                                 const rapidjson::Value& options)
{
    reader->setPropsFromJsonDictionary(widget, options);
}

// ---- Binary ------------------------------------------------------------------------------------

Widget* WidgetPropertiesReader0300::readLayoutBinary(BinaryUiLoader* loader, const BinaryUiNode* root,
                                                     const std::string& fileName)
{
    // Set before any entry is read, so the readers called below see the layout's folder.
    _filePath = _load.folder();
    float width = 0.0f;
    float height = 0.0f;
    // The design size is taken from entries read so far, so "designWidth" and "designHeight" must
    // come before "widgetTree"; otherwise the recorded size and the zero-size fallback use 0.
    bool hasTree = false;
    Widget* widget = nullptr;
    const BinaryUiNode* children = root->getChildren(loader);
    for (int i = 0; i < root->getChildCount(); ++i) {
        const BinaryUiNode* child = &children[i];
        const char* name = child->getName(loader);
        if (std::strcmp(name, "textures") == 0) {
            const BinaryUiNode* textures = child->getChildren(loader);
            for (int t = 0; t < child->getChildCount(); ++t)
                loadStoredSpriteSheet(textures[t].getValue(loader));
        } else if (std::strcmp(name, "designWidth") == 0) {
            width = WidgetReader::convertToFloat(child->getValue(loader));
        } else if (std::strcmp(name, "designHeight") == 0) {
            height = WidgetReader::convertToFloat(child->getValue(loader));
        } else if (std::strcmp(name, "widgetTree") == 0) {
            hasTree = true;
            recordDesignSize(fileName, width, height);
            if (child->getType(loader) == BinaryUiNode::TYPE_OBJECT) {
                widget = readWidgetBinary(loader, child);
                // A root whose content size is zero takes the design size instead.
                if (widget && widget->getContentSize().equals(Size::ZERO))
                    widget->setContentSize(Size(width, height));
            }
        }
    }
    if (!hasTree)
        _load.reading().refuse("it has no widget tree");
    else if (!widget)
        _load.reading().refuse("its widget tree makes no widget");
    // A second pass, so the animation entry can load after the tree whatever its position; only
    // the first "animation" entry is used, and it runs even when no widget was built.
    for (int i = 0; i < root->getChildCount(); ++i) {
        if (std::strcmp(children[i].getName(loader), "animation") == 0) {
            ActionManagerEx::getInstance()->loadActionsFromBinary(fileName, widget, loader, &children[i]);
            break;
        }
    }
    return widget;
}

Widget* WidgetPropertiesReader0300::readWidgetBinary(BinaryUiLoader* loader, const BinaryUiNode* node)
{
    const WidgetLevel level(this);
    if (!level.entered())
        return nullptr;
    Widget* widget = nullptr;
    std::string className;
    const BinaryUiNode* options = nullptr;
    const BinaryUiNode* list = nullptr;
    const BinaryUiNode* children = node->getChildren(loader);
    // One pass over all members; options and children are only used after it, so their order
    // relative to "classname" does not matter.
    for (int i = 0; i < node->getChildCount(); ++i) {
        const char* name = children[i].getName(loader);
        if (std::strcmp(name, "classname") == 0) {
            const char* value = children[i].getValue(loader);
            // An empty class name, or takeWidget declining, leaves no widget and the node is
            // dropped.
            if (*value && takeWidget()) {
                className = value;
                widget = createWidgetForClass(className);
                if (!widget)
                    leaveOutClass(className);
            }
        } else if (std::strcmp(name, "options") == 0) {
            options = &children[i];
        } else if (std::strcmp(name, "children") == 0) {
            list = &children[i];
        }
    }
    if (!widget)
        return nullptr;
    if (WidgetReaderProtocol* reader = findReader(readerNameForClass(className))) {
        // Without an "options" member the widget keeps its defaults.
        if (options)
            applyReaderBinary(reader, widget, loader, options);
    } else if (WidgetReaderProtocol* nearest = findReader(readerNameForWidget(widget))) {
        // A custom class: its nearest known class's reader, then its own hook.
        if (options) {
            applyReaderBinary(nearest, widget, loader, options);
            const BinaryUiNode* members = options->getChildren(loader);
            const char* custom = nullptr;
            // Only the first "customProperty" member is used; with none the hook gets a null
            // document.
            for (int i = 0; i < options->getChildCount() && !custom; ++i) {
                if (std::strcmp(members[i].getName(loader), "customProperty") == 0)
                    custom = members[i].getValue(loader);
            }
            applyCustomText(this, className, widget, custom);
        }
    }
    // Children are only read from an array, and any item that is not an object is skipped.
    if (list && list->getType(loader) == BinaryUiNode::TYPE_ARRAY) {
        const BinaryUiNode* items = list->getChildren(loader);
        for (int i = 0; i < list->getChildCount(); ++i) {
            if (items[i].getType(loader) != BinaryUiNode::TYPE_OBJECT)
                continue;
            if (Widget* child = readWidgetBinary(loader, &items[i]))
                attachChild(widget, child);
        }
    }
    return widget;
}

void WidgetPropertiesReader0300::applyCustomProperties(const std::string& className, Widget* widget,
                                                       const rapidjson::Value& document)
{
    // Forwards to the GUIReader singleton.
    GUIReader::getInstance()->applyCustomProperties(className, widget, document);
}

void WidgetPropertiesReader0300::applyReaderBinary(WidgetReaderProtocol* reader, Widget* widget, BinaryUiLoader* loader,
                                                   const BinaryUiNode* options)
{
    reader->setPropsFromBinary(widget, loader, options);
}

} // namespace kazestudio
