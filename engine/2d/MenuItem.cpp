/*
 * MenuItem holds a callback and enabled/selected flags, and activate runs the callback, then any
 * script event. MenuItemSprite keeps up to three image children, tagged normal, selected and
 * disabled. Its selection and enabling paths each show a single image, chosen by the state and by
 * which images exist.
 */
#include "2d/MenuItem.h"

#include "base/ScriptSupport.h"

namespace kaze {

namespace {

constexpr int kNormalTag = 1;
constexpr int kSelectedTag = 2;
constexpr int kDisabledTag = 3;

// Lets callers toggle image slots that may be empty.
void showIf(Node* node, bool visible)
{
    if (node)
        node->setVisible(visible);
}

} // namespace

// ---- MenuItem -------------------------------------------------------------------------------

bool MenuItem::initWithCallback(const Callback& callback)
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _callback = callback;
    _selected = false;
    _enabled = true;
    return true;
}

std::string MenuItem::getDescription() const
{
    return "<MenuItem | tag = " + std::to_string(_tag) + ">";
}

void MenuItem::activate()
{
    // A disabled item ignores activation. The callback runs before the script event, which carries
    // no data beyond the item.
    if (!_enabled)
        return;
    if (_callback)
        _callback(this);
    if (_scriptType != kScriptTypeNone) {
        BasicScriptData data{this, nullptr};
        ScriptEvent event{kMenuClickedEvent, &data};
        ScriptEngineManager::getInstance()->getScriptEngine()->sendEvent(&event);
    }
}

Rect MenuItem::rect() const
{
    // The rectangle is in the parent's space. For example, position (50,20), size 100×40 and
    // anchor 0.5 give (0,20-20,100,40), which is (0,0,100,40).
    return Rect(_position.x - _contentSize.width * _anchorPoint.x, _position.y - _contentSize.height * _anchorPoint.y,
                _contentSize.width, _contentSize.height);
}

// ---- MenuItemSprite -------------------------------------------------------------------------

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, const Callback& callback)
{
    auto* item = new MenuItemSprite();
    if (item->initWithNormalSprite(normal, selected, disabled, callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, const Callback& callback)
{
    return create(normal, selected, nullptr, callback);
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled, const Callback& callback)
{
    // An item is shown by its normal image: without one there is nothing to show or touch.
    if (!normal)
        return false;
    // The callback and flags are set before the images, and the content size follows the normal
    // image.
    initWithCallback(callback);
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    setContentSize(normal->getContentSize());
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void MenuItemSprite::replaceImage(Node*& slot, Node* image, int tag)
{
    if (image) {
        // The new image is added before the old one is removed. Anchor (0,0) makes it span the
        // item from its origin. A null image only removes the old one.
        addChildWithTag(image, 0, tag);
        image->setAnchorPoint(Vec2(0.0f, 0.0f));
    }
    if (slot)
        removeChild(slot, true);
    slot = image;
}

void MenuItemSprite::setNormalImage(Node* image)
{
    // A null normal image is ignored, so once one is set the item always keeps one.
    if (!image || holdsImage(image))
        return;
    replaceImage(_normalImage, image, kNormalTag);
    setContentSize(image->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image)
{
    // Unlike the normal image, null is accepted here and simply removes the current image.
    if (holdsImage(image))
        return;
    replaceImage(_selectedImage, image, kSelectedTag);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image)
{
    if (holdsImage(image))
        return;
    replaceImage(_disabledImage, image, kDisabledTag);
    updateImagesVisibility();
}

void MenuItemSprite::selected()
{
    MenuItem::selected();
    // Without a normal image, selection changes only the flag.
    if (!_normalImage)
        return;
    showIf(_disabledImage, false);
    if (_selectedImage) {
        _normalImage->setVisible(false);
        _selectedImage->setVisible(true);
    } else {
        _normalImage->setVisible(true);
    }
}

void MenuItemSprite::unselected()
{
    MenuItem::unselected();
    if (!_normalImage)
        return;
    _normalImage->setVisible(true);
    showIf(_selectedImage, false);
    showIf(_disabledImage, false);
}

void MenuItemSprite::setEnabled(bool enabled)
{
    // No change means no visibility update.
    if (_enabled == enabled)
        return;
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility()
{
    // Without a disabled image, a disabled item keeps showing its normal image.
    if (!_enabled && _disabledImage) {
        showIf(_normalImage, false);
        showIf(_selectedImage, false);
        _disabledImage->setVisible(true);
    } else {
        showIf(_normalImage, true);
        showIf(_selectedImage, false);
        showIf(_disabledImage, false);
    }
}

} // namespace kaze
