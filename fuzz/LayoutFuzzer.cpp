// UI layout files from outside, in the kind's form: a JSON layout, a binary layout, or a timeline
// (the "animation" section, as a JSON object or a binary file whose root is that section).
// Whatever the bytes, a layout gives a widget tree whose every child knows its parent and that
// lies within the readers' depth, and a timeline gives tracks that can be sampled, played and
// stopped on their widgets, and again after their tree is gone.
#include "base/AutoreleasePool.h"
#include "editor-support/formats/BinaryUiLoader.h"
#include "editor-support/formats/JsonAccessor.h"
#include "editor-support/layouts/ActionManagerEx.h"
#include "editor-support/layouts/internal/LayoutLoading.h"
#include "editor-support/layouts/internal/LayoutSupport.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"

#include "FuzzSupport.h"
#include "support/ScopedEngineContext.h"

#include <fontconfig/fontconfig.h>
#include <rapidjson/document.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace kazestudio;
using kaze::ui::Widget;

namespace {

// The depth of the tree below `node`, checking that each child names its parent (or, for a
// scroll view's content, the scroll view's inner container).
int checkedDepth(kaze::Node* node)
{
    int deepest = 0;
    for (kaze::Node* child : node->getChildren()) {
        kaze::Node* parent = child->getParent();
        FUZZ_CHECK(parent == node || (parent != nullptr && parent->getParent() == node));
        const int depth = checkedDepth(child);
        deepest = depth > deepest ? depth : deepest;
    }
    return deepest + 1;
}

void checkLayout(Widget* root)
{
    if (root) {
        // The readers' levels, plus the inner containers of scroll views at every level.
        FUZZ_CHECK(checkedDepth(root) <= 2 * kMaxWidgetDepth + 1);
    }
}

// A small tree whose widgets have the action tags 0 to 3.
Widget* tree()
{
    kaze::ui::Layout* root = kaze::ui::Layout::create();
    Widget* parent = root;
    for (int tag = 1; tag <= 3; ++tag) {
        kaze::ui::ImageView* image = kaze::ui::ImageView::create();
        image->setActionTag(tag);
        parent->addChild(image);
        parent = image;
    }
    return root;
}

void exercise(ActionObject* object)
{
    const float times[] = {-1.0f, 0.0f, 0.05f, 0.5f, 1.0f, 3.0f, object->getTotalTime()};
    for (ActionNode* node : object->getActionNodes()) {
        for (const float time : times)
            node->updateActionToTime(time);
        node->playAction();
        node->isActionDone();
        node->stopAction();
    }
}

// Reads the section into an object on a fresh tree, uses it, lets the tree go and uses it again.
template <class Load>
void timeline(Load load)
{
    auto* object = new ActionObject();
    Widget* root = tree();
    root->retain();
    load(object, root);
    exercise(object);
    root->release();
    kaze::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    exercise(object);
    object->release();
}

void readTimeline(const uint8_t* data, size_t size)
{
    rapidjson::Document document;
    if (parseJsonDocument(document, reinterpret_cast<const char*>(data), size)) {
        const JsonAccessor& json = *JsonAccessor::getInstance();
        const int count = json.getArrayCount(document, "actionlist", 0);
        for (int i = 0; i < count; ++i) {
            timeline([&](ActionObject* object, Widget* root) {
                object->loadFromJson(json.getArrayElement(document, "actionlist", i), root);
            });
        }
    }
    BinaryUiLoader loader;
    if (!loader.readData(data, size))
        return;
    const BinaryUiNode* section = loader.getRootNode();
    const BinaryUiNode* children = section->getChildren(&loader);
    for (int i = 0; i < section->getChildCount(); ++i) {
        if (std::strcmp(children[i].getName(&loader), "actionlist") != 0)
            continue;
        const BinaryUiNode* objects = children[i].getChildren(&loader);
        for (int j = 0; j < children[i].getChildCount(); ++j)
            timeline([&](ActionObject* object, Widget* root) { object->loadFromBinary(&loader, &objects[j], root); });
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The window size that layouts of the screen's size and background layers are made with; no
    // GL context is needed to read files.
    static ScopedEngineContext engine;
    engine.winSize = kaze::Size(320, 480);
    // The text widgets look their system fonts up through fontconfig, which keeps what it parsed
    // for the whole process: it is let go before the leak check at exit, as the tests do.
    std::atexit(FcFini);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string kind = KAZE_FUZZ_KIND;
    if (kind == "layout_json")
        checkLayout(loadLayoutFromJsonText(reinterpret_cast<const char*>(data), size, "fuzz/layout.json"));
    else if (kind == "layout_csb")
        checkLayout(loadLayoutFromBinaryData(data, size, "fuzz/layout.csb", "fuzz/layout.csb"));
    else
        readTimeline(data, size);
    kaze::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    return 0;
}
