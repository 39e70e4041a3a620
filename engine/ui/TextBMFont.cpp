/*
 * Shows text in a bitmap font through one Label kept as a protected child. setString always stores
 * the text, but it reaches the label only after setFntFile has loaded a font, and setFntFile
 * replays the stored text. Each shown change updates the content size and marks the label for
 * fitting, which adaptRenderers does lazily.
 */
#include "ui/TextBMFont.h"

#include "2d/Label.h"
#include "base/ObjectFactory.h"
#include "ui/internal/LeafRenderers.h"

namespace kaze::ui {

namespace {

Ref* createTextBMFont()
{
    return TextBMFont::create();
}

// Pairs the name "TextBMFont" with createTextBMFont at static initialisation.
const ObjectFactory::TypeEntry g_textBMFontEntry("TextBMFont", &createTextBMFont);

constexpr int kRendererZ = -1;
constexpr int kRendererTag = -1;

} // namespace

TextBMFont* TextBMFont::create()
{
    return leaf::initialised(new TextBMFont());
}

TextBMFont::TextBMFont() = default;

std::string TextBMFont::getDescription() const
{
    return "TextBMFont";
}

void TextBMFont::initRenderer()
{
    _labelBMFontRenderer = Label::create();
    addProtectedChildWithTag(_labelBMFontRenderer, kRendererZ, kRendererTag);
}

void TextBMFont::setFntFile(const std::string& fileName)
{
    // An empty name keeps the current font, or no font at all.
    if (fileName.empty())
        return;
    _fntFileName = fileName;
    _labelBMFontRenderer->setBMFontFilePath(fileName, Vec2::ZERO);
    _fntFileHasInit = true;
    // Text set before any font is shown from here.
    setString(_stringValue);
}

void TextBMFont::setString(const std::string& text)
{
    _stringValue = text;
    // Without a font the label and the content size stay as they are; only the text is stored.
    if (!_fntFileHasInit)
        return;
    _labelBMFontRenderer->setString(text);
    updateContentSizeWithTextureSize(_labelBMFontRenderer->getContentSize());
    _needsFitting = true;
}

void TextBMFont::onSizeChanged()
{
    Widget::onSizeChanged();
    _needsFitting = true;
}

void TextBMFont::adaptRenderers()
{
    if (!_needsFitting)
        return;
    _needsFitting = false;
    // Runs once per change; the flag is cleared before fitting.
    leaf::fitByOwnSize(_labelBMFontRenderer, _ignoreSize, _contentSize);
}

Node* TextBMFont::getVirtualRenderer()
{
    return _labelBMFontRenderer;
}

Size TextBMFont::getVirtualRendererSize() const
{
    return _labelBMFontRenderer->getContentSize();
}

Widget* TextBMFont::createCloneInstance()
{
    return create();
}

void TextBMFont::copySpecialProperties(Widget* model)
{
    auto* text = dynamic_cast<TextBMFont*>(model);
    if (!text)
        return;
    // The font goes first so that setString reaches the label. If the model had no font, the empty
    // name changes nothing and the text is only stored.
    setFntFile(text->_fntFileName);
    setString(text->_stringValue);
}

} // namespace kaze::ui
