/*
 * Draws a progress bar through one renderer, either a plain sprite or a nine-slice sprite, chosen
 * by _scale9Enabled. loadTexture records the image size. fitBar sizes the bar to the content or
 * the image. placeAtDirection anchors and mirrors the bar at its growing end, and showPercent cuts
 * it to the stored share. Size changes only set _needsFitting, and adaptRenderers then refits
 * once. Switching scale-9 replaces the renderer and reloads the stored image, cap insets and
 * percent into it.
 */
#include "ui/LoadingBar.h"

#include "2d/Sprite.h"
#include "base/ObjectFactory.h"
#include "ui/internal/LeafRenderers.h"

namespace kaze::ui {

namespace {

Ref* createLoadingBar()
{
    return LoadingBar::create();
}

const ObjectFactory::TypeEntry g_loadingBarEntry("LoadingBar", &createLoadingBar);

constexpr int kRendererZ = -1;
constexpr int kRendererTag = -1;

} // namespace

LoadingBar* LoadingBar::create()
{
    return leaf::initialised(new LoadingBar());
}

LoadingBar::LoadingBar() = default;

std::string LoadingBar::getDescription() const
{
    return "LoadingBar";
}

void LoadingBar::initRenderer()
{
    _barRenderer = Sprite::create();
    addProtectedChildWithTag(_barRenderer, kRendererZ, kRendererTag);
    // Anchored at its left middle, so cutting the width keeps the left end fixed.
    _barRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
}

void LoadingBar::loadTexture(const std::string& name, TextureSource source)
{
    if (name.empty())
        return;
    _renderBarTexType = source;
    _textureFile = name;
    leaf::loadRenderer(_barRenderer, _scale9Enabled, name, source, _capInsets);
    _barRendererTextureSize = _barRenderer->getContentSize();
    placeAtDirection();
    fitBar();
    updateContentSizeWithTextureSize(_barRendererTextureSize);
    // Flags a refit for the next adaptRenderers, since the content size may change after this
    // call.
    _needsFitting = true;
}

void LoadingBar::setDirection(Direction direction)
{
    if (direction == _direction)
        return;
    _direction = direction;
    placeAtDirection();
}

void LoadingBar::placeAtDirection()
{
    const bool right = _direction == Direction::RIGHT;
    if (!right && _direction != Direction::LEFT)
        return;
    // For RIGHT the anchor and position sit at the far end, and the image is mirrored, so cuts
    // shrink toward the right. Example: length 200 and height 20 place it at (200, 10).
    _barRenderer->setAnchorPoint(Vec2(right ? 1.0f : 0.0f, 0.5f));
    if (Sprite* sprite = leaf::asSprite(_barRenderer))
        sprite->setFlippedX(right);
    _barRenderer->setPosition(Vec2(right ? _totalLength : 0.0f, _contentSize.height * 0.5f));
}

void LoadingBar::setPercent(float percent)
{
    // The negated test also rejects NaN, because every comparison with NaN is false.
    if (!(percent >= 0.0f && percent <= 100.0f))
        return;
    _percent = percent;
    showPercent();
}

void LoadingBar::showPercent()
{
    // Example: 40 percent of a 200-wide bar gives a nine-slice width of 80. With a 150-wide image,
    // a plain sprite is cut to a texture rect 60 wide.
    const float share = _percent / 100.0f;
    if (_scale9Enabled) {
        leaf::setPreferredSize(_barRenderer, Size(share * _totalLength, _contentSize.height));
        return;
    }
    // With no image loaded nothing is cut; the stored percent shows once a texture arrives.
    if (_barRendererTextureSize.width <= 0.0f)
        return;
    auto* sprite = static_cast<Sprite*>(_barRenderer);
    Rect rect = sprite->getTextureRect();
    rect.size.width = _barRendererTextureSize.width * share;
    // Keeps the rect's rotation flag and makes the untrimmed size equal to the cut size.
    sprite->setTextureRectFull(rect, sprite->isTextureRectRotated(), rect.size);
}

void LoadingBar::fitBar()
{
    if (_ignoreSize) {
        if (!_scale9Enabled) {
            // With ignore-size, a plain bar's length is its image width at scale 1.
            _totalLength = _barRendererTextureSize.width;
            _barRenderer->setScale(1.0f);
        }
    } else {
        _totalLength = _contentSize.width;
        if (_scale9Enabled) {
            leaf::setPreferredSize(_barRenderer, Size(_percent / 100.0f * _contentSize.width, _contentSize.height));
        } else if (!leaf::scaleToFit(_barRenderer, _barRendererTextureSize, _contentSize)) {
            // When scaleToFit returns false, the bar is neither placed nor cut.
            return;
        }
    }
    placeAtDirection();
    showPercent();
}

void LoadingBar::onSizeChanged()
{
    Widget::onSizeChanged();
    _needsFitting = true;
}

void LoadingBar::adaptRenderers()
{
    if (!_needsFitting)
        return;
    // Cleared before fitting, so each size change refits at most once.
    _needsFitting = false;
    fitBar();
}

void LoadingBar::ignoreContentAdaptWithSize(bool ignore)
{
    if (_scale9Enabled && ignore)
        return;
    Widget::ignoreContentAdaptWithSize(ignore);
    // Records the last accepted request, which the scale-9 switch later restores.
    _prevIgnoreSize = ignore;
}

void LoadingBar::setScale9Enabled(bool enabled)
{
    if (enabled == _scale9Enabled)
        return;
    _scale9Enabled = enabled;
    removeProtectedChild(_barRenderer, true);
    _barRenderer = leaf::makeRenderer(enabled);
    // Fills the new renderer with the stored image before it is added as a child. With no stored
    // name the renderer stays empty.
    loadTexture(_textureFile, _renderBarTexType);
    addProtectedChildWithTag(_barRenderer, kRendererZ, kRendererTag);
    leaf::switchIgnoreSize(this, enabled, _prevIgnoreSize);
    setCapInsets(_capInsets);
    // Reapplies the stored cap insets and percent to the new renderer.
    setPercent(_percent);
}

void LoadingBar::setCapInsets(const Rect& capInsets)
{
    _capInsets = capInsets;
    if (_scale9Enabled)
        leaf::setCapInsets(_barRenderer, capInsets);
}

Widget* LoadingBar::createCloneInstance()
{
    return create();
}

void LoadingBar::copySpecialProperties(Widget* model)
{
    auto* bar = dynamic_cast<LoadingBar*>(model);
    if (!bar)
        return;
    setScale9Enabled(bar->_scale9Enabled);
    // After the switch, which takes the setting from the clone's own ignore-size flag, already
    // copied from the model's current one.
    _prevIgnoreSize = bar->_prevIgnoreSize;
    // Loads the model's image into the clone, after the scale-9 switch has chosen the renderer
    // type.
    loadTexture(bar->_textureFile, bar->_renderBarTexType);
    setCapInsets(bar->_capInsets);
    setPercent(bar->_percent);
    setDirection(bar->_direction);
}

} // namespace kaze::ui
