/*
 * Shows text from a character-map image through one centred Label kept as a protected child.
 * setProperty stores all five of its arguments, sets up the label's map and string, and takes the
 * label's size as the content size. adaptRenderers fits the label lazily, only after a property or
 * size change, and cloning replays the stored arguments.
 */
#include "ui/TextAtlas.h"

#include "2d/Label.h"
#include "base/ObjectFactory.h"
#include "ui/internal/LeafRenderers.h"

namespace kaze::ui {

namespace {

Ref* createTextAtlas()
{
    return TextAtlas::create();
}

// Pairs the name "TextAtlas" with createTextAtlas at static initialisation.
const ObjectFactory::TypeEntry g_textAtlasEntry("TextAtlas", &createTextAtlas);

constexpr int kRendererZ = -1;
constexpr int kRendererTag = -1;

} // namespace

TextAtlas* TextAtlas::create()
{
    return leaf::initialised(new TextAtlas());
}

TextAtlas::TextAtlas() = default;

std::string TextAtlas::getDescription() const
{
    return "TextAtlas";
}

void TextAtlas::initRenderer()
{
    _labelAtlasRenderer = Label::create();
    // The centre anchor is set once, here; fitting places the label relative to it.
    _labelAtlasRenderer->setAnchorPoint(Vec2(0.5f, 0.5f));
    addProtectedChildWithTag(_labelAtlasRenderer, kRendererZ, kRendererTag);
}

void TextAtlas::setProperty(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                            int itemHeight, const std::string& startCharMap)
{
    // Kept so that copySpecialProperties can call setProperty again with the same values.
    _stringValue = stringValue;
    _charMapFileName = charMapFile;
    _itemWidth = itemWidth;
    _itemHeight = itemHeight;
    _startCharMap = startCharMap;
    // The first byte read as a signed byte, as the editor writes it.
    const int startChar = startCharMap.empty() ? 0 : static_cast<signed char>(startCharMap[0]);
    // For a start text of "." the first cell is character 46.
    _labelAtlasRenderer->setCharMapWithFile(charMapFile, itemWidth, itemHeight, startChar);
    _labelAtlasRenderer->setString(stringValue);
    // The content size follows the label's size only where updateContentSizeWithTextureSize
    // allows; the fitting flag is set either way.
    updateContentSizeWithTextureSize(_labelAtlasRenderer->getContentSize());
    _needsFitting = true;
}

void TextAtlas::onSizeChanged()
{
    Widget::onSizeChanged();
    _needsFitting = true;
}

void TextAtlas::adaptRenderers()
{
    if (!_needsFitting)
        return;
    _needsFitting = false;
    // Runs once per change; the flag is cleared before fitting.
    leaf::fitByOwnSize(_labelAtlasRenderer, _ignoreSize, _contentSize);
}

Node* TextAtlas::getVirtualRenderer()
{
    return _labelAtlasRenderer;
}

Size TextAtlas::getVirtualRendererSize() const
{
    return _labelAtlasRenderer->getContentSize();
}

Widget* TextAtlas::createCloneInstance()
{
    return create();
}

void TextAtlas::copySpecialProperties(Widget* model)
{
    // A model of any other class copies nothing.
    auto* atlas = dynamic_cast<TextAtlas*>(model);
    if (!atlas)
        return;
    setProperty(atlas->_stringValue, atlas->_charMapFileName, atlas->_itemWidth, atlas->_itemHeight,
                atlas->_startCharMap);
}

} // namespace kaze::ui
