/*
 * Runs a slider widget: a bar, a progress bar cropped or stretched to the current percent, and a
 * ball that shows one of three state images. Texture names and sources are stored on load so
 * scale9 switching and cloning can rebuild the renderers from them. A touch on the ball maps
 * positions along the bar's length to a percent from 0 to 100, and setPercent moves the ball and
 * resizes the progress bar. Size changes only set fitting flags; adaptRenderers later fits the
 * bars, and each fit reapplies the percent.
 */
#include "ui/Slider.h"

#include "2d/Sprite.h"
#include "base/ObjectFactory.h"
#include "base/Touch.h"
#include "ui/internal/LeafRenderers.h"
#include "ui/internal/RetainScope.h"

#include <cmath>

namespace kaze::ui {

namespace {

Ref* createSlider()
{
    return Slider::create();
}

const ObjectFactory::TypeEntry g_sliderEntry("Slider", &createSlider);

// The bars are drawn below the ball.
constexpr int kBarZ = -2;
constexpr int kBallZ = -1;
constexpr int kRendererTag = -1;

} // namespace

Slider* Slider::create()
{
    return leaf::initialised(new Slider());
}

Slider::Slider()
{
    setTouchEnabled(true);
}

std::string Slider::getDescription() const
{
    return "Slider";
}

void Slider::initRenderer()
{
    _barRenderer = Sprite::create();
    _progressBarRenderer = Sprite::create();
    // A left-middle anchor keeps the progress bar's left end fixed while its width follows the
    // percent.
    _progressBarRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
    addBars();

    _slidBallNormalRenderer = Sprite::create();
    _slidBallPressedRenderer = Sprite::create();
    // The pressed and disabled images start hidden; press-state changes pick exactly one of the
    // three.
    _slidBallPressedRenderer->setVisible(false);
    _slidBallDisabledRenderer = Sprite::create();
    _slidBallDisabledRenderer->setVisible(false);
    // Groups the three ball sprites so one setPosition moves all of them.
    _slidBallRenderer = Node::create();
    _slidBallRenderer->addChild(_slidBallNormalRenderer);
    _slidBallRenderer->addChild(_slidBallPressedRenderer);
    _slidBallRenderer->addChild(_slidBallDisabledRenderer);
    addProtectedChildWithTag(_slidBallRenderer, kBallZ, kRendererTag);
}

void Slider::addBars()
{
    addProtectedChildWithTag(_barRenderer, kBarZ, kRendererTag);
    addProtectedChildWithTag(_progressBarRenderer, kBarZ, kRendererTag);
}

// ---- Images -------------------------------------------------------------------------------

void Slider::loadBarTexture(const std::string& name, TextureSource source)
{
    // An empty name leaves the stored name, source and image unchanged.
    if (name.empty())
        return;
    _textureFile = name;
    _barTexType = source;
    leaf::loadRenderer(_barRenderer, _scale9Enabled, name, source, Rect::ZERO);
    // Both bars need refitting, since the bar's length sets the progress bar's scale and the
    // ball's travel.
    _barNeedsFitting = true;
    _progressBarNeedsFitting = true;
    updateContentSizeWithTextureSize(_barRenderer->getContentSize());
}

void Slider::loadProgressBarTexture(const std::string& name, TextureSource source)
{
    if (name.empty())
        return;
    _progressBarTextureFile = name;
    _progressBarTexType = source;
    leaf::loadRenderer(_progressBarRenderer, _scale9Enabled, name, source, Rect::ZERO);
    // Reapplies the left-end anchor to the renderer after the load.
    _progressBarRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
    // The natural size is kept as the full width for cropping at 100 percent.
    _progressBarTextureSize = _progressBarRenderer->getContentSize();
    _progressBarNeedsFitting = true;
}

void Slider::loadBallTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                              TextureSource source)
{
    loadBallTextureNormal(normal, source);
    loadBallTexturePressed(pressed, source);
    loadBallTextureDisabled(disabled, source);
}

void Slider::loadBallTextureNormal(const std::string& name, TextureSource source)
{
    loadBall(_slidBallNormalRenderer, _slidBallNormalTextureFile, _ballNTexType, name, source);
}

void Slider::loadBallTexturePressed(const std::string& name, TextureSource source)
{
    loadBall(_slidBallPressedRenderer, _slidBallPressedTextureFile, _ballPTexType, name, source);
}

void Slider::loadBallTextureDisabled(const std::string& name, TextureSource source)
{
    loadBall(_slidBallDisabledRenderer, _slidBallDisabledTextureFile, _ballDTexType, name, source);
}

void Slider::loadBall(Sprite* ball, std::string& storedName, TextureSource& storedSource, const std::string& name,
                      TextureSource source)
{
    if (name.empty())
        return;
    storedName = name;
    storedSource = source;
    // Ball images are always loaded without scale9.
    leaf::loadRenderer(ball, false, name, source, Rect::ZERO);
}

void Slider::setScale9Enabled(bool enabled)
{
    if (enabled == _scale9Enabled)
        return;
    _scale9Enabled = enabled;
    // The bar renderers are rebuilt as the other renderer kind, then reloaded from the stored
    // names and reinserted at the bar z order; the ball is untouched.
    removeProtectedChild(_barRenderer, true);
    removeProtectedChild(_progressBarRenderer, true);
    _barRenderer = leaf::makeRenderer(enabled);
    _progressBarRenderer = leaf::makeRenderer(enabled);
    _progressBarRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
    loadBarTexture(_textureFile, _barTexType);
    loadProgressBarTexture(_progressBarTextureFile, _progressBarTexType);
    addBars();
    leaf::switchIgnoreSize(this, enabled, _prevIgnoreSize);
    // Insets are kept while scale9 is off, so they take effect here once it is turned on.
    setCapInsetsBarRenderer(_capInsetsBarRenderer);
    setCapInsetsProgressBarRenderer(_capInsetsProgressBarRenderer);
}

void Slider::ignoreContentAdaptWithSize(bool ignore)
{
    // Ignoring the content size is refused while scale9 is on; _prevIgnoreSize keeps the last
    // accepted setting.
    if (_scale9Enabled && ignore)
        return;
    Widget::ignoreContentAdaptWithSize(ignore);
    _prevIgnoreSize = ignore;
}

void Slider::setCapInsetsBarRenderer(const Rect& capInsets)
{
    _capInsetsBarRenderer = capInsets;
    if (_scale9Enabled)
        leaf::setCapInsets(_barRenderer, capInsets);
}

void Slider::setCapInsetsProgressBarRenderer(const Rect& capInsets)
{
    _capInsetsProgressBarRenderer = capInsets;
    if (_scale9Enabled)
        leaf::setCapInsets(_progressBarRenderer, capInsets);
}

// ---- Percent ------------------------------------------------------------------------------

void Slider::setPercent(int percent)
{
    // Out-of-range values are clamped, so 130 becomes 100.
    _percent = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
    const float share = static_cast<float>(_percent) / 100.0f;
    // With a 200-point bar and 25 percent the ball sits at x 50, halfway up.
    const float distance = share * _barLength;
    _slidBallRenderer->setPosition(Vec2(distance, _contentSize.height * 0.5f));
    if (_scale9Enabled) {
        // Scale9 stretches to the travelled distance at the stored height.
        leaf::setPreferredSize(_progressBarRenderer, Size(distance, _progressBarTextureSize.height));
        return;
    }
    if (_progressBarTextureSize.width <= 0.0f)
        return;
    auto* sprite = static_cast<Sprite*>(_progressBarRenderer);
    Rect rect = sprite->getTextureRect();
    // The texture rect is cropped to the share of the natural width: 180 wide at 25 percent shows
    // the left 45 points, still scaled by the fitting.
    rect.size.width = _progressBarTextureSize.width * share;
    sprite->setTextureRectFull(rect, sprite->isTextureRectRotated(), rect.size);
}

int Slider::percentAt(const Vec2& worldPoint) const
{
    // A bar of zero length keeps the current percent.
    if (!(_barLength > 0.0f))
        return _percent;
    // Local x over the bar length: x 50 on a 200-point bar gives 25; the int conversion truncates.
    const float percent = convertToNodeSpace(worldPoint).x / _barLength * 100.0f;
    // Clamped before the conversion, which is undefined for values an int cannot hold.
    if (!(percent > 0.0f))
        return 0;
    if (percent >= 100.0f)
        return 100;
    return static_cast<int>(percent);
}

void Slider::percentChangedEvent()
{
    const RetainScope keep(this);
    if (_eventTarget && _eventSelector)
        (_eventTarget->*_eventSelector)(this, EventType::PERCENT_CHANGED);
    if (_eventCallback) {
        // A copy: the callback may replace itself.
        const EventCallback callback = _eventCallback;
        callback(this, EventType::PERCENT_CHANGED);
    }
}

// ---- Touches ------------------------------------------------------------------------------

bool Slider::hitTest(const Vec2& worldPoint) const
{
    // Only the normal ball image's rectangle, in its own space, counts, so a touch on the bar away
    // from the ball is not taken.
    const Vec2 point = _slidBallNormalRenderer->convertToNodeSpace(worldPoint);
    const Size& ball = _slidBallNormalRenderer->getContentSize();
    return Rect(0, 0, ball.width, ball.height).containsPoint(point);
}

bool Slider::onTouchBegan(Touch* touch, Event* event)
{
    const RetainScope keep(this);
    const bool claimed = Widget::onTouchBegan(touch, event);
    if (_hit) {
        // The event is sent even when the percent does not change.
        setPercent(percentAt(_touchBeganPosition));
        percentChangedEvent();
    }
    return claimed;
}

void Slider::onTouchMoved(Touch* touch, Event*)
{
    // Every move sets the percent and sends the event; points past either end clamp to 0 or 100.
    _touchMovePosition = touch->getLocation();
    setPercent(percentAt(_touchMovePosition));
    percentChangedEvent();
}

// ---- Looks --------------------------------------------------------------------------------

void Slider::showBall(bool normal, bool pressed, bool disabled)
{
    _slidBallNormalRenderer->setVisible(normal);
    _slidBallPressedRenderer->setVisible(pressed);
    _slidBallDisabledRenderer->setVisible(disabled);
}

void Slider::onPressStateChangedToNormal()
{
    showBall(true, false, false);
}

void Slider::onPressStateChangedToPressed()
{
    showBall(false, true, false);
}

void Slider::onPressStateChangedToDisabled()
{
    showBall(false, false, true);
}

// ---- Size and fitting ---------------------------------------------------------------------

void Slider::onSizeChanged()
{
    Widget::onSizeChanged();
    // Fitting waits for adaptRenderers.
    _barNeedsFitting = true;
    _progressBarNeedsFitting = true;
}

void Slider::adaptRenderers()
{
    if (_barNeedsFitting) {
        fitBar();
        // The flags are cleared even when a fit returned early.
        _barNeedsFitting = false;
    }
    if (_progressBarNeedsFitting) {
        fitProgressBar();
        _progressBarNeedsFitting = false;
    }
}

void Slider::fitBar()
{
    // Set first, so the ball's travel follows the widget's width even when no scale can be
    // applied.
    _barLength = _contentSize.width;
    // With the size ignored, the bar keeps its natural scale.
    if (_ignoreSize)
        _barRenderer->setScale(1.0f);
    else if (_scale9Enabled)
        leaf::setPreferredSize(_barRenderer, _contentSize);
    else if (!leaf::scaleToFit(_barRenderer, _barRenderer->getContentSize(), _contentSize))
        return;
    _barRenderer->setPosition(leaf::centreOf(_contentSize));
    setPercent(_percent);
}

void Slider::fitProgressBar()
{
    if (_scale9Enabled) {
        if (!_ignoreSize) {
            leaf::setPreferredSize(_progressBarRenderer, _contentSize);
            // The stored size becomes the stretched size, whose height setPercent uses.
            _progressBarTextureSize = _progressBarRenderer->getContentSize();
        }
    } else if (!leaf::scaleToFit(_progressBarRenderer, _progressBarTextureSize, _contentSize)) {
        // Without a progress image there is nothing to stretch.
        return;
    }
    // With the left-middle anchor, the bar's left end sits on the widget's left edge.
    _progressBarRenderer->setPosition(Vec2(0.0f, _contentSize.height * 0.5f));
    setPercent(_percent);
}

Size Slider::getVirtualRendererSize() const
{
    // The natural size the widget adopts is the bar's.
    return _barRenderer->getContentSize();
}

// ---- Cloning ------------------------------------------------------------------------------

Widget* Slider::createCloneInstance()
{
    return create();
}

void Slider::copySpecialProperties(Widget* model)
{
    auto* slider = dynamic_cast<Slider*>(model);
    if (!slider)
        return;
    setScale9Enabled(slider->_scale9Enabled);
    // After the switch, which takes the setting from the clone's own ignore-size flag, already
    // copied from the model's current one.
    _prevIgnoreSize = slider->_prevIgnoreSize;
    loadBarTexture(slider->_textureFile, slider->_barTexType);
    loadProgressBarTexture(slider->_progressBarTextureFile, slider->_progressBarTexType);
    loadBallTextureNormal(slider->_slidBallNormalTextureFile, slider->_ballNTexType);
    loadBallTexturePressed(slider->_slidBallPressedTextureFile, slider->_ballPTexType);
    loadBallTextureDisabled(slider->_slidBallDisabledTextureFile, slider->_ballDTexType);
    setCapInsetsBarRenderer(slider->_capInsetsBarRenderer);
    setCapInsetsProgressBarRenderer(slider->_capInsetsProgressBarRenderer);
    // Set last so the copied textures and sizes are in place when the ball and progress bar are
    // positioned.
    setPercent(slider->_percent);
    // Target and selector are shared with the model.
    _eventTarget = slider->_eventTarget;
    _eventSelector = slider->_eventSelector;
    _eventCallback = slider->_eventCallback;
}

} // namespace kaze::ui
