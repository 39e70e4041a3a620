/*
 * Shows a string through one Label kept as a protected child; every setter for text, font, size,
 * area or alignment changes that label and then calls labelChanged, which takes the label's new
 * size as the content size and marks the label for fitting. adaptRenderers does the fitting
 * lazily, once per change: at scale 1 while ignore-size is on, otherwise wrapped and stretched to
 * the widget's size. Press states and flips all set the scale through setLabelScale, so a flipped
 * axis stays mirrored whatever the scale.
 */
#include "ui/Text.h"

#include "2d/Label.h"
#include "base/ObjectFactory.h"
#include "ui/internal/LeafRenderers.h"

namespace kaze::ui {

namespace {

// Returns the new widget as a Ref, the shape the object factory builds from.
Ref* createText()
{
    return Text::create();
}

// Pairs the name "Text" with createText; the entry is built during static initialisation, before
// any code asks for it.
const ObjectFactory::TypeEntry g_textEntry("Text", &createText);

constexpr int kRendererZ = -1;
constexpr int kRendererTag = -1;

} // namespace

Text* Text::create()
{
    return leaf::initialised(new Text());
}

Text::Text() = default;

// The setters run only after Widget::init succeeds. setFontName applies the new font at the stored
// size, and setFontSize then applies the requested one; for ("Hi", "Arial", 24), Arial goes on at
// 10 and is then resized to 24.
bool Text::initWithString(const std::string& text, const std::string& fontName, int fontSize)
{
    if (!Widget::init())
        return false;
    setString(text);
    setFontName(fontName);
    setFontSize(fontSize);
    return true;
}

std::string Text::getDescription() const
{
    return "Label";
}

// Until this runs _labelRenderer is null, and every setter below dereferences it.
void Text::initRenderer()
{
    _labelRenderer = Label::create();
    addProtectedChildWithTag(_labelRenderer, kRendererZ, kRendererTag);
}

// The label itself is only repositioned and rescaled later, in adaptRenderers.
void Text::labelChanged()
{
    updateContentSizeWithTextureSize(_labelRenderer->getContentSize());
    _needsFitting = true;
}

// ---- Text and font ------------------------------------------------------------------------

void Text::setString(const std::string& text)
{
    _labelRenderer->setString(text);
    labelChanged();
}

const std::string& Text::getString() const
{
    return _labelRenderer->getString();
}

void Text::setFontName(const std::string& name)
{
    // The kind found here decides how later setFontSize calls are applied; the font goes on at the
    // size already stored.
    _isTrueType = leaf::applyFontName(_labelRenderer, name, _fontSize) == leaf::FontKind::TRUE_TYPE;
    _fontName = name;
    labelChanged();
}

void Text::setFontSize(int size)
{
    // Uses the kind recorded by the last setFontName; if there was none, _isTrueType is false and
    // the size goes to a system font.
    leaf::applyFontSize(_labelRenderer, _isTrueType ? leaf::FontKind::TRUE_TYPE : leaf::FontKind::SYSTEM,
                        static_cast<float>(size));
    _fontSize = size;
    labelChanged();
}

void Text::setTextAreaSize(const Size& size)
{
    _labelRenderer->setDimensions(leaf::wholePoints(size.width), leaf::wholePoints(size.height));
    labelChanged();
}

const Size& Text::getTextAreaSize() const
{
    return _labelRenderer->getDimensions();
}

void Text::setTextHorizontalAlignment(TextHAlignment alignment)
{
    // Only the horizontal alignment is replaced; the label's vertical alignment is passed back
    // unchanged.
    _labelRenderer->setAlignment(alignment, _labelRenderer->getVerticalAlignment());
    labelChanged();
}

TextHAlignment Text::getTextHorizontalAlignment() const
{
    return _labelRenderer->getHorizontalAlignment();
}

void Text::setTextVerticalAlignment(TextVAlignment alignment)
{
    _labelRenderer->setAlignment(_labelRenderer->getHorizontalAlignment(), alignment);
    labelChanged();
}

TextVAlignment Text::getTextVerticalAlignment() const
{
    return _labelRenderer->getVerticalAlignment();
}

// ---- Looks and flips ----------------------------------------------------------------------

void Text::setLabelScale(float scaleX, float scaleY)
{
    // A negative scale mirrors the axis: a scale of 2 with X flipped gives -2.
    _labelRenderer->setScaleX(_flippedX ? -scaleX : scaleX);
    _labelRenderer->setScaleY(_flippedY ? -scaleY : scaleY);
}

void Text::onPressStateChangedToNormal()
{
    if (_touchScaleChangeEnabled)
        setLabelScale(_normalScaleValueX, _normalScaleValueY);
}

void Text::onPressStateChangedToPressed()
{
    if (_touchScaleChangeEnabled)
        setLabelScale(_normalScaleValueX + _onSelectedScaleOffset, _normalScaleValueY + _onSelectedScaleOffset);
}

// A flip mirrors the fitted scale rather than replacing it.
void Text::updateFlippedX()
{
    // Uses the fitted scale, so a flip made while pressed drops the press growth on that axis
    // until the next press state change.
    _labelRenderer->setScaleX(_flippedX ? -_normalScaleValueX : _normalScaleValueX);
}

void Text::updateFlippedY()
{
    _labelRenderer->setScaleY(_flippedY ? -_normalScaleValueY : _normalScaleValueY);
}

// ---- Size and fitting ---------------------------------------------------------------------

void Text::onSizeChanged()
{
    Widget::onSizeChanged();
    _needsFitting = true;
}

void Text::adaptRenderers()
{
    if (!_needsFitting)
        return;
    _needsFitting = false;
    // The fitted scale is reset to 1 as well, so later press and flip changes start from 1.
    if (_ignoreSize) {
        _normalScaleValueX = _normalScaleValueY = 1.0f;
        setLabelScale(1.0f, 1.0f);
    } else {
        // The text first wraps at the widget's size and is then stretched to it: for a 200x50
        // widget whose wrapped label is 180x40, the scales are about 1.11 and 1.25.
        _labelRenderer->setDimensions(leaf::wholePoints(_contentSize.width), leaf::wholePoints(_contentSize.height));
        const Size& textSize = _labelRenderer->getContentSize();
        // An empty label keeps the previous fitted scale and is not repositioned.
        if (textSize.width <= 0.0f || textSize.height <= 0.0f) {
            setLabelScale(1.0f, 1.0f);
            return;
        }
        _normalScaleValueX = _contentSize.width / textSize.width;
        _normalScaleValueY = _contentSize.height / textSize.height;
        setLabelScale(_normalScaleValueX, _normalScaleValueY);
    }
    _labelRenderer->setPosition(leaf::centreOf(_contentSize));
}

Node* Text::getVirtualRenderer()
{
    return _labelRenderer;
}

Size Text::getVirtualRendererSize() const
{
    return _labelRenderer->getContentSize();
}

// ---- Cloning ------------------------------------------------------------------------------

Widget* Text::createCloneInstance()
{
    return create();
}

void Text::copySpecialProperties(Widget* model)
{
    // A model of any other class copies nothing.
    auto* text = dynamic_cast<Text*>(model);
    if (!text)
        return;
    // The font name goes before the size so that the size is applied for the new font's kind; the
    // text area goes last, over the dimensions earlier steps may have left.
    setFontName(text->_fontName);
    setFontSize(text->_fontSize);
    setString(text->getString());
    setTouchScaleChangeEnabled(text->_touchScaleChangeEnabled);
    setTextHorizontalAlignment(text->getTextHorizontalAlignment());
    setTextVerticalAlignment(text->getTextVerticalAlignment());
    setTextAreaSize(text->getTextAreaSize());
}

} // namespace kaze::ui
