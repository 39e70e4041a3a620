/*
 * A push button widget that shows one of three images (normal, pressed or disabled), each on its
 * own renderer in _states, with a centred Label title drawn above them. Loading a texture or
 * resizing only marks a state as needing fitting. adaptRenderers then fits each marked renderer to
 * the content size and stores the resulting scale. The press-state handlers show or hide renderers
 * and zoom them from those stored scales. setScale9Enabled swaps every renderer for the other kind
 * and reloads it from the stored names, sources and insets.
 */
#include "ui/Button.h"

#include "2d/ActionInterval.h"
#include "2d/Label.h"
#include "2d/Sprite.h"
#include "base/ObjectFactory.h"
#include "ui/internal/LeafRenderers.h"

namespace kaze::ui {

namespace {

Ref* createButton()
{
    return Button::create();
}

// Registered with ObjectFactory during static initialisation, so a Button can be created from the
// name "Button".
const ObjectFactory::TypeEntry g_buttonEntry("Button", &createButton);

// The images sit at z -2, below the title at -1, so the title is drawn over them.
constexpr int kImageZ = -2;
constexpr int kTitleZ = -1;
constexpr int kRendererTag = -1;
// How long the zoom between the normal and the pressed image takes.
constexpr float kZoomDuration = 0.05f;
// Added to the fitted scale of the image that shows the press.
constexpr float kPressedZoom = 0.1f;

} // namespace

Button* Button::create()
{
    return leaf::initialised(new Button());
}

Button::Button()
{
    // Buttons take touches from construction onward.
    setTouchEnabled(true);
}

bool Button::initWithTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                              TextureSource source)
{
    if (!Widget::init())
        return false;
    // Needs the state renderers that initRenderer makes, so it runs after Widget::init has
    // succeeded.
    loadTextures(normal, pressed, disabled, source);
    return true;
}

std::string Button::getDescription() const
{
    return "Button";
}

void Button::initRenderer()
{
    // Starts with plain Sprites; only setScale9Enabled swaps them for the other kind.
    for (State& state : _states)
        state.renderer = Sprite::create();
    _titleRenderer = Label::create();
    _titleRenderer->setAnchorPoint(Vec2(0.5f, 0.5f));
    addRenderers();
    addProtectedChildWithTag(_titleRenderer, kTitleZ, kRendererTag);
}

void Button::addRenderers()
{
    for (State& state : _states)
        addProtectedChildWithTag(state.renderer, kImageZ, kRendererTag);
}

// ---- Images -------------------------------------------------------------------------------

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureSource source)
{
    loadTextureNormal(normal, source);
    loadTexturePressed(pressed, source);
    loadTextureDisabled(disabled, source);
}

void Button::loadTextureNormal(const std::string& name, TextureSource source)
{
    loadTexture(NORMAL, name, source);
}

void Button::loadTexturePressed(const std::string& name, TextureSource source)
{
    loadTexture(PRESSED, name, source);
}

void Button::loadTextureDisabled(const std::string& name, TextureSource source)
{
    loadTexture(DISABLED, name, source);
}

void Button::loadTexture(StateIndex index, const std::string& name, TextureSource source)
{
    // An empty name leaves the state untouched, including its loaded flag and its old name.
    if (name.empty())
        return;
    State& state = _states[index];
    state.name = name;
    state.source = source;
    leaf::loadRenderer(state.renderer, _scale9Enabled, name, source, state.capInsets);
    state.textureSize = state.renderer->getContentSize();
    // Reapplies the widget's flip to every state's renderer, including any renderer just replaced.
    updateFlippedX();
    updateFlippedY();
    // Only the normal image decides the content size; the pressed and disabled images are fitted
    // to it later.
    if (index == NORMAL)
        updateContentSizeWithTextureSize(state.textureSize);
    state.loaded = true;
    // The renderer is fitted on the next adaptRenderers pass, not here.
    state.needsFitting = true;
}

void Button::setScale9Enabled(bool enabled)
{
    if (enabled == _scale9Enabled)
        return;
    // While the style is NONE and the button is bright, getVirtualRenderer returns null;
    // setBright(_bright) at the end runs once the new renderers are in place.
    _brightStyle = BrightStyle::NONE;
    _scale9Enabled = enabled;

    for (State& state : _states) {
        // Old renderers are removed here and the new ones are only added by addRenderers after
        // loading, so each state keeps exactly one child.
        removeProtectedChild(state.renderer, true);
        state.renderer = leaf::makeRenderer(enabled);
    }
    // Reloads from the stored names and sources; a state that never had a name keeps an empty new
    // renderer.
    loadTextureNormal(_states[NORMAL].name, _states[NORMAL].source);
    loadTexturePressed(_states[PRESSED].name, _states[PRESSED].source);
    loadTextureDisabled(_states[DISABLED].name, _states[DISABLED].source);
    addRenderers();

    leaf::switchIgnoreSize(this, enabled, _prevIgnoreSize);
    // Reapplying the stored insets gives them to the new scale-9 renderers; with scale 9 off they
    // are only stored.
    setCapInsetsNormalRenderer(_states[NORMAL].capInsets);
    setCapInsetsPressedRenderer(_states[PRESSED].capInsets);
    setCapInsetsDisabledRenderer(_states[DISABLED].capInsets);
    setBright(_bright);
}

void Button::ignoreContentAdaptWithSize(bool ignore)
{
    // With scale 9 on, ignoring size is refused, and _prevIgnoreSize records only a setting that
    // was accepted.
    if (_scale9Enabled && ignore)
        return;
    Widget::ignoreContentAdaptWithSize(ignore);
    _prevIgnoreSize = ignore;
}

void Button::setCapInsets(const Rect& capInsets)
{
    setCapInsetsNormalRenderer(capInsets);
    setCapInsetsPressedRenderer(capInsets);
    setCapInsetsDisabledRenderer(capInsets);
}

void Button::setCapInsetsNormalRenderer(const Rect& capInsets)
{
    setStateCapInsets(NORMAL, capInsets);
}

void Button::setCapInsetsPressedRenderer(const Rect& capInsets)
{
    setStateCapInsets(PRESSED, capInsets);
}

void Button::setCapInsetsDisabledRenderer(const Rect& capInsets)
{
    setStateCapInsets(DISABLED, capInsets);
}

void Button::setStateCapInsets(StateIndex index, const Rect& capInsets)
{
    // The insets are always stored, so switching scale 9 on later can apply them.
    _states[index].capInsets = capInsets;
    if (_scale9Enabled)
        leaf::setCapInsets(_states[index].renderer, capInsets);
}

// ---- Title --------------------------------------------------------------------------------

void Button::setTitleText(const std::string& text)
{
    _titleRenderer->setString(text);
}

const std::string& Button::getTitleText() const
{
    return _titleRenderer->getString();
}

void Button::setTitleColor(const Color3B& color)
{
    _titleRenderer->setColor(color);
}

const Color3B& Button::getTitleColor() const
{
    return _titleRenderer->getColor();
}

void Button::setTitleFontSize(float size)
{
    leaf::applyFontSize(_titleRenderer, _titleIsTrueType ? leaf::FontKind::TRUE_TYPE : leaf::FontKind::SYSTEM, size);
    // The size is remembered so that setTitleFontName and cloning can apply it again.
    _fontSize = leaf::wholeFontSize(size);
}

void Button::setTitleFontName(const std::string& name)
{
    // The font kind is remembered so that the next setTitleFontSize applies the size in the way
    // that fits the font.
    _titleIsTrueType = leaf::applyFontName(_titleRenderer, name, _fontSize) == leaf::FontKind::TRUE_TYPE;
    _fontName = name;
}

// ---- Looks --------------------------------------------------------------------------------

void Button::showOnly(bool normal, bool pressed, bool disabled)
{
    _states[NORMAL].renderer->setVisible(normal);
    _states[PRESSED].renderer->setVisible(pressed);
    _states[DISABLED].renderer->setVisible(disabled);
}

void Button::setRendererScale(StateIndex index, float scaleX, float scaleY)
{
    _states[index].renderer->setScaleX(scaleX);
    _states[index].renderer->setScaleY(scaleY);
}

void Button::onPressStateChangedToNormal()
{
    showOnly(true, false, false);
    State& normal = _states[NORMAL];
    State& pressed = _states[PRESSED];
    // With a pressed image, the normal image zooms back to its fitted scale over kZoomDuration
    // while the pressed one snaps back to its own.
    if (pressed.loaded) {
        if (_pressedActionEnabled) {
            normal.renderer->stopAllActions();
            pressed.renderer->stopAllActions();
            normal.renderer->runAction(ScaleTo::create(kZoomDuration, normal.scaleX, normal.scaleY));
            setRendererScale(PRESSED, pressed.scaleX, pressed.scaleY);
        }
        return;
    }
    // Without a pressed image, scale 9 undoes the gray tint from a press by restoring the widget's
    // colour and opacity; a sprite snaps back to its fitted scale.
    if (_scale9Enabled) {
        for (State& state : _states)
            state.renderer->setColor(getColor());
        for (State& state : _states)
            state.renderer->setOpacity(getOpacity());
    } else {
        normal.renderer->stopAllActions();
        setRendererScale(NORMAL, normal.scaleX, normal.scaleY);
    }
}

void Button::onPressStateChangedToPressed()
{
    State& normal = _states[NORMAL];
    State& pressed = _states[PRESSED];
    if (pressed.loaded) {
        showOnly(false, true, false);
        if (_pressedActionEnabled) {
            normal.renderer->stopAllActions();
            pressed.renderer->stopAllActions();
            // The zoom is additive: a fitted scale of 0.8 grows to 0.9. The normal renderer is set
            // to that same scale so it matches if shown again mid-zoom.
            pressed.renderer->runAction(
                ScaleTo::create(kZoomDuration, pressed.scaleX + kPressedZoom, pressed.scaleY + kPressedZoom));
            setRendererScale(NORMAL, pressed.scaleX + kPressedZoom, pressed.scaleY + kPressedZoom);
        }
        return;
    }
    // The pressed renderer is shown here although no pressed image was loaded.
    showOnly(true, true, false);
    if (_scale9Enabled) {
        normal.renderer->setColor(Color3B::GRAY);
    } else {
        normal.renderer->stopAllActions();
        // No zoom animation: a sprite fitted at 0.8 by 0.5 jumps straight to 0.9 by 0.6.
        setRendererScale(NORMAL, normal.scaleX + kPressedZoom, normal.scaleY + kPressedZoom);
    }
}

void Button::onPressStateChangedToDisabled()
{
    showOnly(false, false, true);
    // Drops any zoom left over from a press, so re-enabling starts from the fitted scales.
    setRendererScale(NORMAL, _states[NORMAL].scaleX, _states[NORMAL].scaleY);
    setRendererScale(PRESSED, _states[PRESSED].scaleX, _states[PRESSED].scaleY);
}

void Button::updateFlippedX()
{
    const float scale = _flippedX ? -1.0f : 1.0f;
    _titleRenderer->setScaleX(scale);
    for (State& state : _states) {
        // Scale-9 renderers flip through the sign of their scale; sprites use their own flip
        // flags, which leave the fitted scale intact.
        if (_scale9Enabled)
            state.renderer->setScaleX(scale);
        else
            static_cast<Sprite*>(state.renderer)->setFlippedX(_flippedX);
    }
}

void Button::updateFlippedY()
{
    const float scale = _flippedY ? -1.0f : 1.0f;
    _titleRenderer->setScaleY(scale);
    for (State& state : _states) {
        if (_scale9Enabled)
            state.renderer->setScaleY(scale);
        else
            static_cast<Sprite*>(state.renderer)->setFlippedY(_flippedY);
    }
}

// ---- Size and fitting ---------------------------------------------------------------------

void Button::onSizeChanged()
{
    Widget::onSizeChanged();
    _titleRenderer->setPosition(leaf::centreOf(_contentSize));
    // A new size makes every stored fitted scale stale.
    for (State& state : _states)
        state.needsFitting = true;
}

void Button::adaptRenderers()
{
    for (int index = NORMAL; index < STATE_COUNT; ++index) {
        if (_states[index].needsFitting) {
            // Only marked states are refitted, and the mark is cleared even when fitRenderer
            // returns early.
            fitRenderer(static_cast<StateIndex>(index));
            _states[index].needsFitting = false;
        }
    }
}

void Button::fitRenderer(StateIndex index)
{
    State& state = _states[index];
    if (_ignoreSize) {
        // When size is ignored, sprites show at their natural scale of 1, and scale-9 renderers
        // keep whatever size they had.
        if (!_scale9Enabled) {
            state.renderer->setScale(1.0f);
            state.scaleX = state.scaleY = 1.0f;
        }
    } else if (_scale9Enabled) {
        leaf::setPreferredSize(state.renderer, _contentSize);
        state.scaleX = state.scaleY = 1.0f;
    } else {
        // When leaf::scaleToFit returns false, the stored scales and the position stay as they
        // were.
        if (!leaf::scaleToFit(state.renderer, state.textureSize, _contentSize))
            return;
        // These stored scales are the base that the press handlers zoom from and return to.
        state.scaleX = state.renderer->getScaleX();
        state.scaleY = state.renderer->getScaleY();
    }
    state.renderer->setPosition(leaf::centreOf(_contentSize));
}

Node* Button::getVirtualRenderer()
{
    if (!_bright)
        return _states[DISABLED].renderer;
    switch (_brightStyle) {
    case BrightStyle::NORMAL: return _states[NORMAL].renderer;
    case BrightStyle::HIGHLIGHT: return _states[PRESSED].renderer;
    case BrightStyle::NONE: break;
    }
    // Reached only while bright with the style NONE.
    return nullptr;
}

Size Button::getVirtualRendererSize() const
{
    // The normal texture's size is reported whatever state is showing.
    return _states[NORMAL].textureSize;
}

// ---- Cloning ------------------------------------------------------------------------------

Widget* Button::createCloneInstance()
{
    return create();
}

void Button::copySpecialProperties(Widget* model)
{
    auto* button = dynamic_cast<Button*>(model);
    if (!button)
        return;
    // Scale 9 is switched first because the switch replaces the renderers; the loads below must
    // land on the new ones.
    setScale9Enabled(button->_scale9Enabled);
    // After the switch, which takes the setting from the clone's own ignore-size flag, already
    // copied from the model's current one.
    _prevIgnoreSize = button->_prevIgnoreSize;
    // A state with no name in the model is skipped and keeps what the clone already had.
    loadTextureNormal(button->_states[NORMAL].name, button->_states[NORMAL].source);
    loadTexturePressed(button->_states[PRESSED].name, button->_states[PRESSED].source);
    loadTextureDisabled(button->_states[DISABLED].name, button->_states[DISABLED].source);
    setCapInsetsNormalRenderer(button->_states[NORMAL].capInsets);
    setCapInsetsPressedRenderer(button->_states[PRESSED].capInsets);
    setCapInsetsDisabledRenderer(button->_states[DISABLED].capInsets);
    setTitleText(button->getTitleText());
    // The name is set before the size so the size is applied according to the model's font kind.
    setTitleFontName(button->_fontName);
    setTitleFontSize(static_cast<float>(button->_fontSize));
    setTitleColor(button->getTitleColor());
    _pressedActionEnabled = button->_pressedActionEnabled;
}

} // namespace kaze::ui
