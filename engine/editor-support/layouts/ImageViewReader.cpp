/*
 * Sets an image view's properties from a JSON options object or a binary node, using one key
 * table, kImageViewKeys, for both passes. The JSON pass applies the base reader's common
 * properties, then the table rows, then the cap insets when nine-slicing is on, then the colours.
 * The binary pass walks each option once, tries the table before the cap-inset keys, and sets the
 * insets only after the walk.
 */
#include "editor-support/layouts/ImageViewReader.h"

#include "base/ObjectFactory.h"
#include "editor-support/layouts/internal/LayoutSupport.h"
#include "editor-support/layouts/internal/WidgetKeys.h"
#include "ui/ImageView.h"

namespace kazestudio {

using kaze::Rect;
using kaze::Size;
using kaze::ui::ImageView;
using kaze::ui::Widget;

KAZE_DEFINE_WIDGET_READER(ImageViewReader)

namespace {

const WidgetKey<ImageView> kImageViewKeys[] = {
    {{"fileNameData", KeyKind::RESOURCE, 0, nullptr, JsonRule::ALWAYS, nullptr},
     [](ImageView* image, const KeyValue& value) { image->loadTexture(value.text, value.type); }},
    {{"scale9Enable", KeyKind::BOOL, 0, nullptr, JsonRule::ALWAYS, nullptr},
     [](ImageView* image, const KeyValue& value) { image->setScale9Enabled(value.flag); }},
    {{"scale9Width", KeyKind::FLOAT, 80, nullptr, JsonRule::WHEN_FLAG, "scale9Enable"},
     [](ImageView* image, const KeyValue& value) {
         // Each nine-slice key replaces one side of the content size and keeps the other, so width
         // and height may arrive in either order.
         image->setContentSize(Size(value.number, image->getContentSize().height));
     }},
    {{"scale9Height", KeyKind::FLOAT, 80, nullptr, JsonRule::WHEN_FLAG, "scale9Enable"},
     [](ImageView* image, const KeyValue& value) {
         image->setContentSize(Size(image->getContentSize().width, value.number));
     }},
};

} // namespace

void ImageViewReader::setPropsFromJsonDictionary(Widget* widget, const rapidjson::Value& options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    // A widget that is not an ImageView gets only the common and colour properties.
    if (auto* image = dynamic_cast<ImageView*>(widget)) {
        applyJsonKeys(kImageViewKeys, image, options, *this);
        // JSON insets are 0, 0, 1, 1 when the file leaves them out.
        if (image->isScale9Enabled())
            image->setCapInsets(jsonCapInsets(options, 1.0f));
    }
    setColorPropsFromJsonDictionary(widget, options);
}

void ImageViewReader::setPropsFromBinary(Widget* widget, BinaryUiLoader* loader, const BinaryUiNode* options)
{
    auto* image = dynamic_cast<ImageView*>(widget);
    if (!image) {
        readCommonFromBinary(widget, loader, options, false);
        return;
    }
    beginSetBasicProperties(widget);
    Rect capInsets;
    walkOptions(widget, loader, options, false, [&](const char* name, const char* value, const BinaryUiNode* child) {
        if (!applyBinaryKey(kImageViewKeys, image, name, loader, child, *this))
            readCapInset(name, value, capInsets);
    });
    // Insets are gathered during the walk and set after it, so scale9Enable counts wherever it
    // stands in the node.
    if (image->isScale9Enabled())
        image->setCapInsets(capInsets);
    endSetBasicProperties(widget);
}

} // namespace kazestudio
