/*
 * A container widget that arranges its children by layout type and draws optional backgrounds
 * behind them. Adding, removing, resizing, entering the scene or changing the type only mark the
 * layout dirty; each visit then fits renderers, runs doLayout, which asks a fresh manager for the
 * current type to place the children, and draws with or without clipping. Widget children get a
 * layout parameter of the kind the type needs. The colour or gradient layer and the background
 * image are protected children built on demand from stored settings, so those settings survive a
 * renderer being replaced.
 */
#include "ui/Layout.h"

#include "2d/DrawNode.h"
#include "2d/Layer.h"
#include "2d/Sprite.h"
#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "extensions/Scale9Sprite.h"

namespace kaze::ui {

using extension::Scale9Sprite;

namespace {

Ref* createLayout()
{
    return Layout::create();
}

const ObjectFactory::TypeEntry g_layoutEntry("Layout", &createLayout);

// Background renderers sit behind everything the layout holds: colour at -2, image at -1.
constexpr int kColorLayerZ = -2;
constexpr int kBackgroundImageZ = -1;
constexpr int kBackgroundTag = -1;

} // namespace

Layout* Layout::create()
{
    auto* layout = new Layout();
    // A layout that fails init is deleted here and never returned; a successful one is
    // autoreleased.
    if (layout->init()) {
        layout->autorelease();
        return layout;
    }
    delete layout;
    return nullptr;
}

Layout::Layout() = default;

Layout::~Layout()
{
    safeRelease(_stencil);
}

bool Layout::init()
{
    if (!Widget::init())
        return false;
    // Ignore-size off, zero size and a bottom-left anchor: a new layout is sized only by
    // setContentSize.
    ignoreContentAdaptWithSize(false);
    setContentSize(Size::ZERO);
    setAnchorPoint(Vec2::ZERO);
    // Focus passed into the layout goes to the child nearestChildIndex picks for the direction and
    // the starting widget.
    onPassFocusToChild = [this](FocusDirection direction, Widget* base) { return nearestChildIndex(direction, base); };
    return true;
}

std::string Layout::getDescription() const
{
    return "Layout";
}

// ---- Children -----------------------------------------------------------------------------

void Layout::addChild(Node* child)
{
    // Keeps the child's own z order and tag.
    addChildWithTag(child, child->getLocalZOrder(), child->getTag());
}

void Layout::addChildAtZ(Node* child, int localZOrder)
{
    addChildWithTag(child, localZOrder, child->getTag());
}

void Layout::addChildWithTag(Node* child, int localZOrder, int tag)
{
    // The parameter is supplied before the base adds the child, and the dirty flag defers
    // placement to the next visit.
    if (auto* widget = dynamic_cast<Widget*>(child))
        supplyLayoutParameter(widget);
    Widget::addChildWithTag(child, localZOrder, tag);
    _layoutDirty = true;
}

void Layout::addChildWithName(Node* child, int localZOrder, const std::string& name)
{
    if (auto* widget = dynamic_cast<Widget*>(child))
        supplyLayoutParameter(widget);
    Widget::addChildWithName(child, localZOrder, name);
    _layoutDirty = true;
}

void Layout::removeChild(Node* child, bool cleanup)
{
    Widget::removeChild(child, cleanup);
    _layoutDirty = true;
}

void Layout::removeAllChildrenWithCleanup(bool cleanup)
{
    Widget::removeAllChildrenWithCleanup(cleanup);
    _layoutDirty = true;
}

void Layout::supplyLayoutParameter(Widget* child)
{
    LayoutParameter::Type wanted = LayoutParameter::Type::NONE;
    // Vertical and horizontal want a linear parameter, relative a relative one; an absolute layout
    // supplies nothing and leaves each child's parameter as it is.
    if (_layoutType == Type::VERTICAL || _layoutType == Type::HORIZONTAL)
        wanted = LayoutParameter::Type::LINEAR;
    else if (_layoutType == Type::RELATIVE)
        wanted = LayoutParameter::Type::RELATIVE;
    if (wanted == LayoutParameter::Type::NONE)
        return;
    LayoutParameter* current = child->getLayoutParameter();
    // A child already holding the wanted kind keeps it. Example: a child with a linear parameter
    // moved into a relative layout gets a new relative one.
    if (current && current->getLayoutType() == wanted)
        return;
    // A new parameter, in place of any of this kind the child kept from before.
    if (wanted == LayoutParameter::Type::LINEAR)
        child->setLayoutParameter(LinearLayoutParameter::create());
    else
        child->setLayoutParameter(RelativeLayoutParameter::create());
}

// ---- Arrangement --------------------------------------------------------------------------

void Layout::setLayoutType(Type type)
{
    _layoutType = type;
    // Non-widget children get no parameter.
    for (Node* child : _children) {
        if (auto* widget = dynamic_cast<Widget*>(child))
            supplyLayoutParameter(widget);
    }
    _layoutDirty = true;
}

LayoutManager* Layout::createLayoutManager()
{
    switch (_layoutType) {
    case Type::VERTICAL: return LinearVerticalLayoutManager::create();
    case Type::HORIZONTAL: return LinearHorizontalLayoutManager::create();
    case Type::RELATIVE: return RelativeLayoutManager::create();
    // Absolute placement has no manager: children stay where they were put.
    case Type::ABSOLUTE: break;
    }
    return nullptr;
}

void Layout::doLayout()
{
    if (!_layoutDirty)
        return;
    // Runs at most once per dirty mark; with no manager the mark is simply cleared.
    if (LayoutManager* manager = createLayoutManager())
        manager->doLayout(this);
    _layoutDirty = false;
}

void Layout::onSizeChanged()
{
    Widget::onSizeChanged();
    resizeStencil();
    _layoutDirty = true;
    _clippingRectDirty = true;
    // A plain background sprite is only recentred, never scaled; a nine-slice one is also cut to
    // the new size.
    if (_backGroundImage) {
        _backGroundImage->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
        if (_backGroundScale9Enabled)
            static_cast<Scale9Sprite*>(_backGroundImage)->setPreferredSize(_contentSize);
    }
    if (_colorLayer)
        _colorLayer->setContentSize(_contentSize);
    if (_gradientLayer)
        _gradientLayer->setContentSize(_contentSize);
}

// ---- Background ---------------------------------------------------------------------------

void Layout::setBackGroundColorType(BackGroundColorType type)
{
    if (type == _colorType)
        return;
    // Takes a reference to either layer pointer, removes that layer and nulls the field.
    auto drop = [this](auto*& layer) {
        if (layer) {
            removeProtectedChild(layer, true);
            layer = nullptr;
        }
    };
    // Only the layer of the old type is removed; from NONE both are checked.
    if (_colorType == BackGroundColorType::NONE || _colorType == BackGroundColorType::SOLID)
        drop(_colorLayer);
    if (_colorType == BackGroundColorType::NONE || _colorType == BackGroundColorType::GRADIENT)
        drop(_gradientLayer);
    // The new type is recorded before its layer is made, so after a failed creation below the type
    // is set and the layer null; the colour setters then only store their values.
    _colorType = type;
    // A colour layer starts at the window's size: without an engine there is no window and
    // nothing to draw, and the layout goes without its background.
    if (type == BackGroundColorType::SOLID) {
        _colorLayer = LayerColor::create();
        if (_colorLayer == nullptr) {
            log("a layout's colour background needs the engine running; it is left out");
            return;
        }
        // A new layer takes the stored size, opacity and colours, so values set while no layer
        // existed are not lost.
        _colorLayer->setContentSize(_contentSize);
        _colorLayer->setOpacity(_colorOpacity);
        _colorLayer->setColor(_color);
        addProtectedChildWithTag(_colorLayer, kColorLayerZ, kBackgroundTag);
    } else if (type == BackGroundColorType::GRADIENT) {
        _gradientLayer = LayerGradient::create();
        if (_gradientLayer == nullptr) {
            log("a layout's gradient background needs the engine running; it is left out");
            return;
        }
        _gradientLayer->setContentSize(_contentSize);
        _gradientLayer->setOpacity(_colorOpacity);
        _gradientLayer->setStartColor(_gradientStartColor);
        _gradientLayer->setEndColor(_gradientEndColor);
        _gradientLayer->setVector(_gradientVector);
        addProtectedChildWithTag(_gradientLayer, kColorLayerZ, kBackgroundTag);
    }
}

void Layout::setBackGroundColor(const Color3B& color)
{
    _color = color;
    if (_colorLayer)
        _colorLayer->setColor(color);
}

void Layout::setBackGroundGradientColor(const Color3B& startColor, const Color3B& endColor)
{
    _gradientStartColor = startColor;
    _gradientEndColor = endColor;
    if (_gradientLayer) {
        _gradientLayer->setStartColor(startColor);
        _gradientLayer->setEndColor(endColor);
    }
}

void Layout::setBackGroundColorOpacity(uint8_t opacity)
{
    _colorOpacity = opacity;
    // Opacity reaches only the layer of the current type; the other kind picks up the stored value
    // when created.
    if (_colorType == BackGroundColorType::GRADIENT && _gradientLayer)
        _gradientLayer->setOpacity(opacity);
    else if (_colorType == BackGroundColorType::SOLID && _colorLayer)
        _colorLayer->setOpacity(opacity);
}

void Layout::setBackGroundColorVector(const Vec2& vector)
{
    _gradientVector = vector;
    if (_gradientLayer)
        _gradientLayer->setVector(vector);
}

void Layout::createBackGroundImageRenderer()
{
    if (_backGroundScale9Enabled) {
        Scale9Sprite* renderer = Scale9Sprite::create();
        // A nine-slice renderer starts at the layout's size.
        renderer->setPreferredSize(_contentSize);
        _backGroundImage = renderer;
    } else {
        _backGroundImage = Sprite::create();
    }
    addProtectedChildWithTag(_backGroundImage, kBackgroundImageZ, kBackgroundTag);
    _backGroundImage->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
}

void Layout::setBackGroundImage(const std::string& fileName, TextureSource source)
{
    if (fileName.empty())
        return;
    // The renderer is created on the first non-empty file, of the kind scale-9 currently asks for.
    if (!_backGroundImage)
        createBackGroundImageRenderer();
    _backGroundImageFileName = fileName;
    _backGroundImageSource = source;
    loadBackGroundImage();
}

void Layout::loadBackGroundImage()
{
    if (_backGroundScale9Enabled) {
        auto* renderer = static_cast<Scale9Sprite*>(_backGroundImage);
        // A source other than these two loads nothing, yet the size, position, tint and opacity
        // below are still applied.
        if (_backGroundImageSource == TextureSource::LOCAL_FILE)
            renderer->initWithFile(_backGroundImageFileName);
        else if (_backGroundImageSource == TextureSource::SPRITE_FRAME)
            renderer->initWithSpriteFrameName(_backGroundImageFileName);
        renderer->setPreferredSize(_contentSize);
    } else {
        auto* renderer = static_cast<Sprite*>(_backGroundImage);
        if (_backGroundImageSource == TextureSource::LOCAL_FILE)
            renderer->setTextureWithFile(_backGroundImageFileName);
        else if (_backGroundImageSource == TextureSource::SPRITE_FRAME)
            renderer->setSpriteFrameWithName(_backGroundImageFileName);
    }
    // Tint and opacity are reapplied because the renderer may be new after a scale-9 switch.
    _backGroundImageTextureSize = _backGroundImage->getContentSize();
    _backGroundImage->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
    _backGroundImage->setColor(_backGroundImageColor);
    _backGroundImage->setOpacity(_backGroundImageOpacity);
}

void Layout::setBackGroundImageScale9Enabled(bool enabled)
{
    if (enabled == _backGroundScale9Enabled)
        return;
    if (_backGroundImage) {
        removeProtectedChild(_backGroundImage, true);
        _backGroundImage = nullptr;
    }
    _backGroundScale9Enabled = enabled;
    // A renderer is made even when no file was ever set, and stays empty until one is.
    createBackGroundImageRenderer();
    if (!_backGroundImageFileName.empty())
        loadBackGroundImage();
    setBackGroundImageCapInsets(_backGroundImageCapInsets);
}

void Layout::setBackGroundImageCapInsets(const Rect& capInsets)
{
    _backGroundImageCapInsets = capInsets;
    if (_backGroundScale9Enabled && _backGroundImage)
        static_cast<Scale9Sprite*>(_backGroundImage)->setCapInsets(capInsets);
}

void Layout::setBackGroundImageColor(const Color3B& color)
{
    _backGroundImageColor = color;
    if (_backGroundImage)
        _backGroundImage->setColor(color);
}

void Layout::setBackGroundImageOpacity(uint8_t opacity)
{
    _backGroundImageOpacity = opacity;
    if (_backGroundImage)
        _backGroundImage->setOpacity(opacity);
}

// ---- Cloning ------------------------------------------------------------------------------

Widget* Layout::createCloneInstance()
{
    return create();
}

void Layout::copySpecialProperties(Widget* widget)
{
    auto* model = dynamic_cast<Layout*>(widget);
    if (!model)
        return;
    // Scale-9 first, so the image loads into the right kind of renderer.
    setBackGroundImageScale9Enabled(model->_backGroundScale9Enabled);
    setBackGroundImage(model->_backGroundImageFileName, model->_backGroundImageSource);
    setBackGroundImageCapInsets(model->_backGroundImageCapInsets);
    // The colour type is set before the colours: a new layer starts from the clone's stored
    // values, which the setters after it then overwrite with the model's.
    setBackGroundColorType(model->_colorType);
    setBackGroundColor(model->_color);
    setBackGroundGradientColor(model->_gradientStartColor, model->_gradientEndColor);
    setBackGroundColorOpacity(model->_colorOpacity);
    setBackGroundColorVector(model->_gradientVector);
    // The model's own field, which a scroll view never changes: it passes its layout type on
    // to its inner container, and copies that one itself.
    setLayoutType(model->_layoutType);
    setClippingEnabled(model->_clippingEnabled);
    setClippingType(model->_clippingType);
    _loopFocus = model->_loopFocus;
    _passFocusToChild = model->_passFocusToChild;
    // The image's tint and opacity belong to the copy as much as the image does.
    setBackGroundImageColor(model->_backGroundImageColor);
    setBackGroundImageOpacity(model->_backGroundImageOpacity);
}

// ---- Scene graph --------------------------------------------------------------------------

void Layout::onEnter()
{
    Widget::onEnter();
    // The stencil gets the scene callbacks from here.
    if (_stencil)
        _stencil->onEnter();
    // Both flags are set so the first visit after entering lays out and recomputes the clip.
    _layoutDirty = true;
    _clippingRectDirty = true;
}

void Layout::onExit()
{
    Widget::onExit();
    if (_stencil)
        _stencil->onExit();
}

void Layout::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // An invisible layout skips its layout pass too.
    if (!_visible)
        return;
    // A layout whose world transform changed (it moved, or something above it did: the inner
    // container of a scroll view moves every frame) clips to where it is now.
    if ((parentFlags & FLAGS_DIRTY_MASK) || _transformUpdated || _contentSizeDirty)
        _clippingRectDirty = true;
    // Renderers are fitted and children placed before anything draws, so this visit draws the
    // current arrangement.
    adaptRenderers();
    doLayout();
    if (!_clippingEnabled) {
        ProtectedNode::visit(renderer, parentTransform, parentFlags);
        return;
    }
    // Clipping is drawn through the stencil or the scissor, by the stored clipping type.
    if (_clippingType == ClippingType::STENCIL)
        visitWithStencil(renderer, parentTransform, parentFlags);
    else
        visitWithScissor(renderer, parentTransform, parentFlags);
}

} // namespace kaze::ui
