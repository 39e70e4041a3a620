/*
 * A toggle widget whose five sprites are made by initRenderer, filled one at a time by
 * loadTexture, and shown or hidden by the press-state hooks and showCross. The selected flag
 * changes quietly through setSelectedState, or through a finished tap in releaseUpEvent, which
 * then calls sendEvent to reach the function callback and then the target-selector pair. Fitting
 * is lazy: loads and size changes only flag an image, and adaptRenderers fits the flagged ones.
 * Cloning copies the image names, the state and both listeners.
 */
#include "ui/CheckBox.h"

#include "2d/Sprite.h"
#include "base/ObjectFactory.h"
#include "ui/internal/LeafRenderers.h"
#include "ui/internal/RetainScope.h"

namespace kaze::ui {

namespace {

Ref* createCheckBox()
{
    return CheckBox::create();
}

// Lets the object factory build a check box from the class name "CheckBox".
const ObjectFactory::TypeEntry g_checkBoxEntry("CheckBox", &createCheckBox);

constexpr int kRendererZ = -1;
constexpr int kRendererTag = -1;

} // namespace

CheckBox* CheckBox::create()
{
    return leaf::initialised(new CheckBox());
}

CheckBox::CheckBox()
{
    setTouchEnabled(true);
}

bool CheckBox::init()
{
    if (!Widget::init())
        return false;
    // _selected starts true, so on a fresh box this call is never a no-op: it sets false and runs
    // showCross, which hides both cross sprites. The sprites must exist by now, since showCross
    // touches them.
    setSelectedState(false);
    return true;
}

bool CheckBox::initWithTextures(const std::string& backGround, const std::string& backGroundSelected,
                                const std::string& cross, const std::string& backGroundDisabled,
                                const std::string& crossDisabled, TextureSource source)
{
    if (!init())
        return false;
    loadTextures(backGround, backGroundSelected, cross, backGroundDisabled, crossDisabled, source);
    return true;
}

std::string CheckBox::getDescription() const
{
    return "CheckBox";
}

void CheckBox::initRenderer()
{
    for (Image& image : _images) {
        image.renderer = Sprite::create();
        addProtectedChildWithTag(image.renderer, kRendererZ, kRendererTag);
    }
}

// ---- Images -------------------------------------------------------------------------------

void CheckBox::loadTextures(const std::string& backGround, const std::string& backGroundSelected,
                            const std::string& cross, const std::string& backGroundDisabled,
                            const std::string& crossDisabled, TextureSource source)
{
    loadTextureBackGround(backGround, source);
    loadTextureBackGroundSelected(backGroundSelected, source);
    loadTextureFrontCross(cross, source);
    loadTextureBackGroundDisabled(backGroundDisabled, source);
    loadTextureFrontCrossDisabled(crossDisabled, source);
}

void CheckBox::loadTextureBackGround(const std::string& name, TextureSource source)
{
    loadTexture(BACKGROUND, name, source);
}

void CheckBox::loadTextureBackGroundSelected(const std::string& name, TextureSource source)
{
    loadTexture(BACKGROUND_SELECTED, name, source);
}

void CheckBox::loadTextureFrontCross(const std::string& name, TextureSource source)
{
    loadTexture(CROSS, name, source);
}

void CheckBox::loadTextureBackGroundDisabled(const std::string& name, TextureSource source)
{
    loadTexture(BACKGROUND_DISABLED, name, source);
}

void CheckBox::loadTextureFrontCrossDisabled(const std::string& name, TextureSource source)
{
    loadTexture(CROSS_DISABLED, name, source);
}

void CheckBox::loadTexture(Part part, const std::string& name, TextureSource source)
{
    // An empty name leaves the part's name, source and sprite untouched.
    if (name.empty())
        return;
    Image& image = _images[part];
    image.name = name;
    image.source = source;
    // Always as a plain sprite with zero insets; the flip flags then go back onto all five
    // sprites, not only this one.
    leaf::loadRenderer(image.renderer, false, name, source, Rect::ZERO);
    updateFlippedX();
    updateFlippedY();
    // Only the box image may resize the widget, through the base's content-size update.
    if (part == BACKGROUND)
        updateContentSizeWithTextureSize(image.renderer->getContentSize());
    image.needsFitting = true;
}

// ---- State --------------------------------------------------------------------------------

void CheckBox::setSelectedState(bool selected)
{
    // The look is refreshed only when the flag flips, and no listener is called either way.
    if (selected == _selected)
        return;
    _selected = selected;
    showCross();
}

void CheckBox::showCross()
{
    // Example: disabled (not bright) and selected shows only CROSS_DISABLED; bright and unselected
    // hides both.
    show(CROSS, _bright && _selected);
    show(CROSS_DISABLED, !_bright && _selected);
}

void CheckBox::releaseUpEvent()
{
    Widget::releaseUpEvent();
    // Flipped directly rather than through setSelectedState, so the event is sent on every tap
    // that ends here.
    _selected = !_selected;
    showCross();
    sendEvent(_selected ? EventType::SELECTED : EventType::UNSELECTED);
}

void CheckBox::sendEvent(EventType type)
{
    const RetainScope keep(this);
    if (_eventCallback) {
        // A copy: the callback may replace itself.
        const EventCallback callback = _eventCallback;
        callback(this, type);
    }
    // The selector runs only when both the target and the selector are set.
    if (_eventTarget && _eventSelector)
        (_eventTarget->*_eventSelector)(this, type);
}

// ---- Looks --------------------------------------------------------------------------------

void CheckBox::show(Part part, bool visible)
{
    _images[part].renderer->setVisible(visible);
}

void CheckBox::onPressStateChangedToNormal()
{
    show(BACKGROUND, true);
    show(BACKGROUND_SELECTED, false);
    show(BACKGROUND_DISABLED, false);
    showCross();
}

void CheckBox::onPressStateChangedToPressed()
{
    // Pressed swaps the box for its pressed image and hides the disabled cross, but leaves CROSS
    // as it was, so a selected box keeps its check mark while held.
    show(BACKGROUND, false);
    show(BACKGROUND_SELECTED, true);
    show(BACKGROUND_DISABLED, false);
    show(CROSS_DISABLED, false);
}

void CheckBox::onPressStateChangedToDisabled()
{
    show(BACKGROUND, false);
    show(BACKGROUND_SELECTED, false);
    show(BACKGROUND_DISABLED, true);
    showCross();
}

void CheckBox::updateFlippedX()
{
    for (Image& image : _images)
        image.renderer->setFlippedX(_flippedX);
}

void CheckBox::updateFlippedY()
{
    for (Image& image : _images)
        image.renderer->setFlippedY(_flippedY);
}

// ---- Size and fitting ---------------------------------------------------------------------

void CheckBox::onSizeChanged()
{
    Widget::onSizeChanged();
    for (Image& image : _images)
        image.needsFitting = true;
}

void CheckBox::adaptRenderers()
{
    for (Image& image : _images) {
        // Only images flagged by a load or a size change are fitted, each once per flag.
        if (!image.needsFitting)
            continue;
        image.needsFitting = false;
        leaf::fitByOwnSize(image.renderer, _ignoreSize, _contentSize);
    }
}

Node* CheckBox::getVirtualRenderer()
{
    return _images[BACKGROUND].renderer;
}

Size CheckBox::getVirtualRendererSize() const
{
    return _images[BACKGROUND].renderer->getContentSize();
}

// ---- Cloning ------------------------------------------------------------------------------

Widget* CheckBox::createCloneInstance()
{
    return create();
}

void CheckBox::copySpecialProperties(Widget* model)
{
    auto* box = dynamic_cast<CheckBox*>(model);
    if (!box)
        return;
    // Parts the model has no name for keep the clone's own image, since an empty name loads
    // nothing.
    for (int part = BACKGROUND; part < PART_COUNT; ++part)
        loadTexture(static_cast<Part>(part), box->_images[part].name, box->_images[part].source);
    // Quiet: the copy does not fire the listeners it is about to receive.
    setSelectedState(box->_selected);
    _eventTarget = box->_eventTarget;
    _eventSelector = box->_eventSelector;
    _eventCallback = box->_eventCallback;
}

} // namespace kaze::ui
