/*
 * A text node that draws its text in one of two ways. With a FontAtlas, the letters become quads
 * in the label's own SpriteBatchNode pages; without one, the whole text is rendered into a texture
 * on a single sprite using a FontDefinition. Setters only mark _fontDirty or _contentDirty. visit
 * and getContentSize then run updateFont and updateContent, which picks alignText for atlas labels
 * and createSpriteWithFontDefinition otherwise. _batchNodes always begins with the label itself as
 * page 0. Drawing queues one QuadCommand per page when the program state can be shared. Otherwise
 * a custom command sets the colour uniforms and draws the shadow and then the text directly.
 */
#include "2d/Label.h"

#include "2d/EventDispatcher.h"
#include "2d/FontAtlas.h"
#include "2d/FontAtlasCache.h"
#include "2d/Sprite.h"
#include "base/ConvertUTF.h"
#include "base/EventCustom.h"
#include "base/EventListenerCustom.h"
#include "base/Log.h"
#include "base/MatrixStacks.h"
#include "base/StringUtils.h"
#include "platform/FileUtils.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

#include <cstdio>

namespace kaze {

namespace {

// Strict UTF-8 to code points; false (and `out` untouched) for malformed text.
bool utf8ToUTF32(const std::string& utf8, std::u32string& out)
{
    // The buffer is sized at one code point per byte, the most UTF-8 can produce, and then trimmed
    // to what was written. For example, the two bytes of "é" give a buffer of 2 that is trimmed to
    // 1.
    std::u32string result(utf8.size(), U'\0');
    const auto* source = reinterpret_cast<const UTF8*>(utf8.data());
    UTF32* target = result.data();
    if (ConvertUTF8toUTF32(&source, source + utf8.size(), &target, target + result.size(), strictConversion)
        != conversionOK)
        return false;
    result.resize(size_t(target - result.data()));
    out = std::move(result);
    return true;
}

uint8_t scaled(uint8_t value, uint8_t factor)
{
    // Multiplies two 0 to 255 channels as fractions. For example, 200 with a factor of 128 gives
    // 200 × 128 / 255 = 100.39, truncated to 100. A factor of 255 keeps the value unchanged.
    return uint8_t(double(value) * double(factor) / 255.0);
}

} // namespace

// ---- Creation -----------------------------------------------------------------------------

Label* Label::create()
{
    auto* label = new Label();
    label->autorelease();
    return label;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    // The label starts without an atlas; setTTFConfig supplies one.
    auto* label = new Label(nullptr, hAlignment, vAlignment);
    // If the file is missing or the cache cannot build the atlas, the new label is released and
    // null is returned.
    if (FileUtils::getInstance()->isFileExist(fontFile)
        && label->setTTFConfig(TTFConfig(fontFile, int32_t(fontSize), GlyphCollection::DYNAMIC))) {
        label->setDimensions(unsigned(dimensions.width), unsigned(dimensions.height));
        label->setString(text);
        label->autorelease();
        return label;
    }
    label->release();
    return nullptr;
}

Label::Label(FontAtlas* atlas, TextHAlignment hAlignment, TextVAlignment vAlignment, bool useDistanceField,
             bool useA8Shader)
    : _fontAtlas(atlas)
    , _hAlignment(hAlignment)
    , _vAlignment(vAlignment)
    , _useDistanceField(useDistanceField)
    , _useA8Shader(useA8Shader)
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // reset puts every field into its empty state, including making page 0 the label itself.
    reset();

    // When a FontAtlas is purged, the handler passes it to onFontAtlasPurged, which rebuilds the
    // letters of a TrueType label using that atlas.
    if (_eventDispatcher) {
        _purgeTextureListener = EventListenerCustom::create(EVENT_FONT_ATLAS_PURGE, [this](EventCustom* event) {
            onFontAtlasPurged(static_cast<FontAtlas*>(event->getUserData()));
        });
        _eventDispatcher->addEventListenerWithSceneGraphPriority(_purgeTextureListener, this);
    }
}

Label::~Label()
{
    // The label holds one cache reference to its atlas, and it goes back through the cache.
    if (_fontAtlas)
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
    safeRelease(_reusedLetter);
}

void Label::reset()
{
    _fontConfig = TTFConfig();
    _fontDirty = false;
    _systemFont = "Helvetica";
    _systemFontSize = 12;

    // Page 0 is always the label, whose own texture atlas holds the quads for letters on atlas
    // texture 0.
    _batchNodes.clear();
    _batchNodes.push_back(this);

    if (_fontAtlas) {
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
        _fontAtlas = nullptr;
    }

    _currentLabelType = LabelType::STRING_TEXTURE;
    _currLabelEffect = LabelEffect::NORMAL;
    _shadowBlurRadius = 0;

    // The text and shadow sprites are children of the label, so removing the children drops them
    // and the pointers only need clearing.
    removeAllChildrenWithCleanup(true);
    _textSprite = nullptr;
    _shadowNode = nullptr;
    safeRelease(_reusedLetter);

    _textColor = Color4B::WHITE;
    _textColorF = Color4F(1, 1, 1, 1);
    setColor(Color3B::WHITE);

    _shadowEnabled = false;
    _clipEnabled = false;
    _blendFuncDirty = false;
}

// ---- Fonts --------------------------------------------------------------------------------

bool Label::setTTFConfig(const TTFConfig& config)
{
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(config);
    // A failed lookup resets the whole label, dropping any atlas, effect and shadow it had, and
    // then returns false.
    if (atlas == nullptr) {
        reset();
        return false;
    }
    _fontDirty = false;
    _currentLabelType = LabelType::TTF;
    // setFontAtlas sets the distance-field and A8 flags from its arguments, and the lines below
    // then adjust them for an outline.
    setFontAtlas(atlas, config.distanceFieldEnabled, true);
    _fontConfig = config;
    // An outline and a distance field exclude each other: an outline turns off both the distance
    // field and the A8 path and selects the OUTLINE effect.
    if (_fontConfig.outlineSize > 0) {
        _fontConfig.distanceFieldEnabled = false;
        _useDistanceField = false;
        _useA8Shader = false;
        _currLabelEffect = LabelEffect::OUTLINE;
    } else {
        _currLabelEffect = LabelEffect::NORMAL;
    }
    updateShaderProgram();
    if (_fontConfig.outlineSize <= 0 && _fontConfig.distanceFieldEnabled) {
        // Distance-field glyphs are rendered at DistanceFieldFontSize, so the node is scaled to
        // the requested size. For example, size 25 at content scale 1 gives 25 / 50 = 0.5.
        _fontScale = float(_fontConfig.fontSize) / DistanceFieldFontSize * engineContentScaleFactor();
        // setNodeScale sets the raw node scale, whereas setScale would multiply by _fontScale a
        // second time.
        setNodeScale(_fontScale);
    }
    return true;
}

bool Label::setBMFontFilePath(const std::string& fntFile, const Vec2& imageOffset)
{
    FontAtlas* atlas = FontAtlasCache::getFontAtlasFNT(fntFile, imageOffset);
    if (atlas == nullptr) {
        reset();
        return false;
    }
    _bmFontPath = fntFile;
    _currentLabelType = LabelType::BMFONT;
    setFontAtlas(atlas, false, false);
    return true;
}

bool Label::setCharMapWithFile(const std::string& charMapFile, int itemWidth, int itemHeight, int startChar)
{
    FontAtlas* atlas = FontAtlasCache::getFontAtlasCharMap(charMapFile, itemWidth, itemHeight, startChar);
    if (atlas == nullptr) {
        reset();
        return false;
    }
    _currentLabelType = LabelType::CHARMAP;
    setFontAtlas(atlas, false, false);
    return true;
}

bool Label::setCharMapWithTexture(Texture2D* texture, int itemWidth, int itemHeight, int startChar)
{
    FontAtlas* atlas = FontAtlasCache::getFontAtlasCharMap(texture, itemWidth, itemHeight, startChar);
    if (atlas == nullptr) {
        reset();
        return false;
    }
    _currentLabelType = LabelType::CHARMAP;
    setFontAtlas(atlas, false, false);
    return true;
}

bool Label::setCharMapWithPlist(const std::string& plistFile)
{
    FontAtlas* atlas = FontAtlasCache::getFontAtlasCharMap(plistFile);
    if (atlas == nullptr) {
        reset();
        return false;
    }
    _currentLabelType = LabelType::CHARMAP;
    setFontAtlas(atlas, false, false);
    return true;
}

void Label::setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled, bool useA8Shader)
{
    // Each cache lookup hands the label a reference. Since the label keeps one reference per
    // atlas, a second reference to the atlas it already holds is returned at once.
    if (atlas == _fontAtlas) {
        FontAtlasCache::releaseFontAtlas(atlas);
        return;
    }
    if (_fontAtlas)
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
    _fontAtlas = atlas;

    // The first atlas initialises the batch node with atlas texture 0 and room for 30 quads. A
    // later atlas only swaps the texture of the existing texture atlas.
    if (_textureAtlas)
        _textureAtlas->setTexture(_fontAtlas->getTexture(0));
    else
        SpriteBatchNode::initWithTexture(_fontAtlas->getTexture(0), 30);

    // One retained sprite fills every letter quad in updateQuads. Its anchor of (0, 1) places each
    // letter by its top-left corner.
    if (_reusedLetter == nullptr) {
        _reusedLetter = Sprite::create();
        _reusedLetter->setOpacityModifyRGB(_isOpacityModifyRGB);
        _reusedLetter->retain();
        _reusedLetter->setAnchorPoint(Vec2(0, 1));
    }
    _reusedLetter->setBatchNode(this);

    _commonLineHeight = _fontAtlas->getCommonLineHeight();
    _contentDirty = true;
    _useDistanceField = distanceFieldEnabled;
    _useA8Shader = useA8Shader;

    // setTTFConfig chooses the effect and the program after this returns, so only the other label
    // kinds reset to NORMAL here.
    if (_currentLabelType != LabelType::TTF) {
        _currLabelEffect = LabelEffect::NORMAL;
        updateShaderProgram();
    }
}

void Label::setSystemFontName(const std::string& systemFont)
{
    // Changing the system font only marks the font dirty; updateFont runs on the next visit or
    // size query.
    if (systemFont == _systemFont)
        return;
    _systemFont = systemFont;
    _fontDirty = true;
}

void Label::setSystemFontSize(float fontSize)
{
    if (fontSize == _systemFontSize)
        return;
    _systemFontSize = fontSize;
    _fontDirty = true;
}

void Label::setFontDefinition(const FontDefinition& definition)
{
    _fontDefinition = definition;
    // A shadow in the definition is moved into the label's own shadow, so an opacity of 0.5
    // becomes an alpha of 127. The definition's flag is cleared so the rendered texture does not
    // bake a shadow in.
    if (_fontDefinition.shadow.shadowEnabled) {
        _fontDefinition.shadow.shadowEnabled = false;
        enableShadow(Color4B(0, 0, 0, uint8_t(definition.shadow.shadowOpacity * 255)),
                     definition.shadow.shadowOffset, int(definition.shadow.shadowBlur));
    }
    // With this flag set, updateContent no longer overwrites the definition with the label's
    // system-font fields.
    _compatibleMode = true;
}

void Label::updateFont()
{
    // Dropping the atlas sends updateContent down the path that renders the text into a texture.
    if (_fontAtlas) {
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
        _fontAtlas = nullptr;
        _batchNodes.clear();
        _batchNodes.push_back(this);
    }
    _contentDirty = true;
    _fontDirty = false;
}

void Label::onFontAtlasPurged(FontAtlas* atlas)
{
    // Only a TrueType label that uses the purged atlas reacts: its letter sprites are dropped and
    // the text is laid out again.
    if (_fontAtlas == nullptr || _currentLabelType != LabelType::TTF || atlas != _fontAtlas)
        return;
    removeAllChildrenWithCleanup(true);
    _batchNodes.clear();
    _batchNodes.push_back(this);
    alignText();
}

// ---- Text ---------------------------------------------------------------------------------

void Label::setString(const std::string& text)
{
    // An unchanged string keeps its current layout.
    if (text == _utf8String)
        return;
    _utf8String = text;
    _contentDirty = true;
    utf8ToUTF32(_utf8String, _currentText);
}

int Label::getStringNumLines()
{
    if (_contentDirty)
        updateContent();
    return _currNumLines;
}

void Label::setDimensions(unsigned int width, unsigned int height)
{
    if (width == _labelWidth && height == _labelHeight)
        return;
    _labelWidth = width;
    _labelHeight = height;
    _labelDimensions = Size(float(width), float(height));
    _maxLineWidth = width;
    _contentDirty = true;
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    if (hAlignment == _hAlignment && vAlignment == _vAlignment)
        return;
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    _contentDirty = true;
}

void Label::setLineBreakWithoutSpace(bool breakWithoutSpace)
{
    if (breakWithoutSpace == _lineBreakWithoutSpaces)
        return;
    _lineBreakWithoutSpaces = breakWithoutSpace;
    _contentDirty = true;
}

void Label::setClipMarginEnabled(bool clip)
{
    if (clip == _clipEnabled)
        return;
    _clipEnabled = clip;
    _contentDirty = true;
}

void Label::computeStringNumLines()
{
    if (_currentText.empty()) {
        _currNumLines = 0;
        return;
    }
    int lines = 1;
    // Only newlines before the last character count: "a\nb" has 2 lines and "a\n" has 1.
    for (size_t i = 0; i + 1 < _currentText.size(); ++i) {
        if (_currentText[i] == U'\n')
            ++lines;
    }
    _currNumLines = lines;
}

bool Label::computeHorizontalKernings()
{
    _horizontalKernings.clear();
    if (_fontAtlas == nullptr || _fontAtlas->getFont() == nullptr)
        return false;
    _horizontalKernings = _fontAtlas->getFont()->getHorizontalKerningForText(_currentText);
    // Also returns false for empty text, since the kerning vector has one entry per character.
    return !_horizontalKernings.empty();
}

bool Label::recordLetterInfo(const Vec2& position, const FontLetterDefinition& definition, int letterIndex)
{
    // _lettersInfo only grows, so entries at or past _limitShowCount can still hold letters from
    // an earlier layout.
    if (size_t(letterIndex) >= _lettersInfo.size())
        _lettersInfo.resize(size_t(letterIndex) + 1);
    LetterInfo& info = _lettersInfo[size_t(letterIndex)];
    info.def = definition;
    info.position = position;
    info.contentSize = Size(definition.width, definition.height);
    // The count includes every recorded letter, drawable or not, and it bounds both updateQuads
    // and getLetter.
    ++_limitShowCount;
    return definition.validDefinition;
}

bool Label::recordPlaceholderInfo(int letterIndex)
{
    if (size_t(letterIndex) >= _lettersInfo.size())
        _lettersInfo.resize(size_t(letterIndex) + 1);
    _lettersInfo[size_t(letterIndex)].def.validDefinition = false;
    ++_limitShowCount;
    // A placeholder returns false so the caller treats it as undrawn, but it still takes up an
    // index.
    return false;
}

void Label::updateContent()
{
    // The code points are rebuilt from the UTF-8 string before the lines and kernings are counted.
    utf8ToUTF32(_utf8String, _currentText);
    computeStringNumLines();
    if (_fontAtlas)
        computeHorizontalKernings();

    // A texture-rendered text from an earlier update, and its shadow, are removed before either
    // path builds again.
    if (_textSprite) {
        Node::removeChild(_textSprite, true);
        _textSprite = nullptr;
        if (_shadowNode) {
            Node::removeChild(_shadowNode, true);
            _shadowNode = nullptr;
        }
    }

    if (_fontAtlas) {
        alignText();
    } else {
        // Unless a FontDefinition was set directly, the definition is rebuilt from the system
        // font, the alignment, the dimensions, the text colour and the outline.
        if (!_compatibleMode) {
            _fontDefinition.fontName = _systemFont;
            _fontDefinition.fontSize = int32_t(_systemFontSize);
            _fontDefinition.alignment = _hAlignment;
            _fontDefinition.vertAlignment = _vAlignment;
            _fontDefinition.dimensions = Size(float(_labelWidth), float(_labelHeight));
            _fontDefinition.fontFillColor = Color3B(_textColor.r, _textColor.g, _textColor.b);
            _fontDefinition.shadow.shadowEnabled = false;
            if (_currLabelEffect == LabelEffect::OUTLINE && _outlineSize > 0) {
                _fontDefinition.stroke.strokeEnabled = true;
                _fontDefinition.stroke.strokeSize = float(_outlineSize);
                _fontDefinition.stroke.strokeColor = Color3B(_effectColor.r, _effectColor.g, _effectColor.b);
            } else {
                _fontDefinition.stroke.strokeEnabled = false;
            }
        }
        createSpriteWithFontDefinition();
    }
    _contentDirty = false;
}

void Label::createSpriteWithFontDefinition()
{
    // If the texture cannot be made, _textSprite stays null and nothing is drawn until the next
    // update.
    _currentLabelType = LabelType::STRING_TEXTURE;
    auto* texture = new Texture2D();
    if (!texture->initWithString(_utf8String.c_str(), _fontDefinition)) {
        texture->release();
        return;
    }
    _textSprite = Sprite::createWithTexture(texture);
    // The sprite keeps its own reference to the texture, so the creation reference is dropped
    // here.
    texture->release();
    if (_textSprite == nullptr)
        return;
    _textSprite->setAnchorPoint(Vec2::ZERO);
    // The label takes on the size of the rendered texture.
    setContentSize(_textSprite->getContentSize());
    if (_blendFuncDirty)
        _textSprite->setBlendFunc(_blendFunc);
    // The sprite is added through Node because the label's own addChildWithTag ignores every
    // child.
    Node::addChildWithTag(_textSprite, 0, -1);
    _textSprite->updateDisplayedColor(_displayedColor);
    _textSprite->updateDisplayedOpacity(_displayedOpacity);
}

// ---- Letters ------------------------------------------------------------------------------

void Label::updateQuads()
{
    // Each drawable letter goes into the next free quad of its page. The reused sprite is moved
    // onto that page so its rectangle is taken against that page's texture, and the quad index is
    // saved for getLetter.
    for (int i = 0; i < _limitShowCount; ++i) {
        LetterInfo& letter = _lettersInfo[size_t(i)];
        if (!letter.def.validDefinition)
            continue;
        SpriteBatchNode* page = _batchNodes[size_t(letter.def.textureID)];
        _reusedRect = Rect(letter.def.U, letter.def.V, letter.def.width, letter.def.height);
        // Texture coordinates are taken against the page the letter goes to.
        _reusedLetter->setBatchNode(page);
        _reusedLetter->setTextureRectFull(_reusedRect, false, _reusedRect.size);
        _reusedLetter->setPosition(letter.position);
        letter.atlasIndex = int32_t(page->getTextureAtlas()->getTotalQuads());
        page->insertQuadFromSprite(_reusedLetter, letter.atlasIndex);
    }
}

Sprite* Label::getLetter(int letterIndex)
{
    // Labels rendered from the system font have no per-letter sprites.
    if (_fontDirty || _currentLabelType == LabelType::STRING_TEXTURE)
        return nullptr;
    if (_contentDirty)
        updateContent();
    // A label drawn as one texture, or an index outside the recorded letters, yields no letter.
    if (_textSprite != nullptr || letterIndex < 0 || letterIndex >= _limitShowCount)
        return nullptr;
    const LetterInfo& letter = _lettersInfo[size_t(letterIndex)];
    if (!letter.def.validDefinition)
        return nullptr;

    SpriteBatchNode* page = _batchNodes[size_t(letter.def.textureID)];
    // A letter made earlier is a child tagged with its index, so the same sprite is returned each
    // time.
    if (auto* existing = dynamic_cast<Sprite*>(page->getChildByTag(letterIndex)))
        return existing;

    Sprite* sprite = Sprite::createWithTextureRect(_fontAtlas->getTexture(letter.def.textureID),
                                                   Rect(letter.def.U, letter.def.V, letter.def.width, letter.def.height));
    if (sprite == nullptr)
        return nullptr;
    sprite->setBatchNode(page);
    // The recorded position is the top-left corner, while the sprite is anchored at its centre.
    // For example, position (10, 40) with size 8 × 12 gives (14, 34).
    sprite->setPosition(
        Vec2(letter.position.x + letter.def.width / 2, letter.position.y - letter.def.height / 2));
    sprite->setOpacity(_realOpacity);
    // The sprite takes over the quad already at the letter's atlas index instead of adding a new
    // one.
    page->addSpriteWithoutQuad(sprite, letter.atlasIndex, letterIndex);
    return sprite;
}

// ---- Colour -------------------------------------------------------------------------------

void Label::setTextColor(const Color4B& color)
{
    _textColor = color;
    _textColorF = Color4F(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}

void Label::updateDisplayedColor(const Color3B& parentColor)
{
    // Each displayed channel is the label's own channel times the parent's, as fractions: 255 and
    // 128 give 128.
    _displayedColor.r = scaled(_realColor.r, parentColor.r);
    _displayedColor.g = scaled(_realColor.g, parentColor.g);
    _displayedColor.b = scaled(_realColor.b, parentColor.b);
    updateColor();
    if (_textSprite) {
        _textSprite->updateDisplayedColor(_displayedColor);
        if (_shadowNode)
            _shadowNode->updateDisplayedColor(_displayedColor);
    }
}

void Label::updateDisplayedOpacity(uint8_t parentOpacity)
{
    _displayedOpacity = scaled(_realOpacity, parentOpacity);
    updateColor();
    if (_textSprite) {
        _textSprite->updateDisplayedOpacity(_displayedOpacity);
        if (_shadowNode)
            _shadowNode->updateDisplayedOpacity(_displayedOpacity);
    }
}

void Label::updateColor()
{
    // Labels rendered from the system font have no texture atlas; their sprite carries the colour
    // instead.
    if (_textureAtlas == nullptr)
        return;
    Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    // With opacity-modified RGB, the colour channels are scaled by the opacity: white at opacity
    // 128 becomes (128, 128, 128, 128).
    if (_isOpacityModifyRGB) {
        color.r = scaled(color.r, _displayedOpacity);
        color.g = scaled(color.g, _displayedOpacity);
        color.b = scaled(color.b, _displayedOpacity);
    }
    for (SpriteBatchNode* page : _batchNodes) {
        TextureAtlas* atlas = page->getTextureAtlas();
        V3F_C4B_T2F_Quad* quads = atlas->getQuads();
        const ssize_t count = atlas->getTotalQuads();
        for (ssize_t i = 0; i < count; ++i) {
            // Every quad on every page gets the same colour at all four corners. Each quad is
            // copied out and written back through updateQuad.
            V3F_C4B_T2F_Quad quad = quads[i];
            quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = color;
            atlas->updateQuad(&quad, i);
        }
    }
}

void Label::setOpacityModifyRGB(bool modify)
{
    _isOpacityModifyRGB = modify;
    for (Node* child : _children)
        child->setOpacityModifyRGB(modify);
    if (_reusedLetter)
        _reusedLetter->setOpacityModifyRGB(true);
}

void Label::setBlendFunc(const BlendFunc& blendFunc)
{
    _blendFunc = blendFunc;
    // The dirty flag makes text or shadow sprites created later take the same blend function.
    _blendFuncDirty = true;
    if (_textSprite) {
        _textSprite->setBlendFunc(blendFunc);
        if (_shadowNode)
            _shadowNode->setBlendFunc(blendFunc);
    }
}

// ---- Node ---------------------------------------------------------------------------------

std::string Label::getDescription() const
{
    char text[512];
    // snprintf truncates a description longer than 511 bytes.
    std::snprintf(text, sizeof text, "<Label | Tag = %d, Label = '%s'>", _tag, StringUtils::UTF32ToUTF8(_currentText).c_str());
    return text;
}

void Label::setNodeScale(float scale)
{
    // Sets the scale without the distance-field factor that setScale applies.
    Node::setScale(scale);
}

void Label::setScale(float scale)
{
    // For distance-field labels the requested scale is multiplied by _fontScale, and getScaleX and
    // getScaleY divide it back out. For example, with a _fontScale of 0.5, setScale(2) gives a
    // node scale of 1, which reads back as 2.
    Node::setScale(_useDistanceField ? scale * _fontScale : scale);
}

void Label::setScaleXY(float scaleX, float scaleY)
{
    if (_useDistanceField)
        Node::setScaleXY(scaleX * _fontScale, scaleY * _fontScale);
    else
        Node::setScaleXY(scaleX, scaleY);
}

void Label::setScaleX(float scaleX)
{
    Node::setScaleX(_useDistanceField ? scaleX * _fontScale : scaleX);
}

void Label::setScaleY(float scaleY)
{
    Node::setScaleY(_useDistanceField ? scaleY * _fontScale : scaleY);
}

float Label::getScaleX() const
{
    return _useDistanceField ? _scaleX / _fontScale : _scaleX;
}

float Label::getScaleY() const
{
    return _useDistanceField ? _scaleY / _fontScale : _scaleY;
}

const Size& Label::getContentSize() const
{
    // The size is the layout's result: a query lays out a changed text first.
    auto* self = const_cast<Label*>(this);
    // Layout runs inside a const getter, so the label is changed through const_cast.
    if (_fontDirty)
        self->updateFont();
    if (_contentDirty)
        self->updateContent();
    return Node::getContentSize();
}

Rect Label::getBoundingBox() const
{
    // Called only for its side effect of running any pending layout.
    getContentSize();
    return Node::getBoundingBox();
}

// Children cannot be added from outside; the label adds its own sprites through Node directly.
void Label::addChildWithTag(Node*, int, int) {}

void Label::removeAllChildrenWithCleanup(bool cleanup)
{
    // Once setFontAtlas has initialised the batch node, removal goes through SpriteBatchNode;
    // before that it goes through Node.
    if (_textureAtlas)
        SpriteBatchNode::removeAllChildrenWithCleanup(cleanup);
    else
        Node::removeAllChildrenWithCleanup(cleanup);
}

// Children are never re-sorted; the order of letter quads comes from updateQuads.
void Label::sortAllChildren() {}

void Label::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // An empty string draws nothing and also leaves any pending updates undone.
    if (!_visible || _utf8String.empty())
        return;
    if (_fontDirty)
        updateFont();
    if (_contentDirty)
        updateContent();

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    // A sharp shadow's transform is the label's transform computed with the position shifted by
    // the shadow offset, after which the position is restored. The dirty flags are set around each
    // change so transform() recomputes the matrix instead of returning a cached one.
    if (_shadowEnabled && _shadowBlurRadius <= 0
        && (_shadowDirty || (flags & (FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY)) != 0)) {
        _position.x += _shadowOffset.width;
        _position.y += _shadowOffset.height;
        _transformDirty = _inverseDirty = true;
        _shadowTransform = transform(parentTransform);
        _position.x -= _shadowOffset.width;
        _position.y -= _shadowOffset.height;
        _transformDirty = _inverseDirty = true;
        _shadowDirty = false;
    }

    const MatrixStackScope modelView = pushModelView();
    if (_textSprite)
        drawTextSprite(renderer, flags);
    else
        draw(renderer, _modelViewTransform, flags);
}

void Label::drawTextSprite(Renderer* renderer, uint32_t flags)
{
    // A texture-rendered text has its colour baked in, so a changed colour renders it again, and
    // so does any alpha below 255 on each visit.
    if (_fontDefinition.fontFillColor != Color3B(_textColor.r, _textColor.g, _textColor.b) || _textColor.a != 255)
        updateContent();
    if (_textSprite == nullptr)
        return;
    // The shadow sprite shares the text's texture, tinted and offset. It is made on the first draw
    // after a shadow is enabled.
    if (_shadowEnabled && _shadowNode == nullptr) {
        _shadowNode = Sprite::createWithTexture(_textSprite->getTexture());
        if (_shadowNode) {
            if (_blendFuncDirty)
                _shadowNode->setBlendFunc(_blendFunc);
            _shadowNode->setAnchorPoint(Vec2::ZERO);
            _shadowNode->setColor(_shadowColor);
            // The shadow's opacity is its fraction of the displayed opacity: 0.5 of 200 gives 100.
            _shadowNode->setOpacity(uint8_t(_shadowOpacity * _displayedOpacity));
            _shadowNode->setPosition(Vec2(_shadowOffset.width, _shadowOffset.height));
            Node::addChildWithTag(_shadowNode, 0, -1);
        }
    }
    if (_shadowNode)
        _shadowNode->visit(renderer, _modelViewTransform, flags);
    _textSprite->visit(renderer, _modelViewTransform, flags);
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (renderer == nullptr || _textureAtlas == nullptr)
        return;
    // Visibility is checked again only when the transform has changed; otherwise the last result
    // stands.
    if ((flags & FLAGS_TRANSFORM_DIRTY) != 0)
        _insideBounds = renderer->checkVisibility(transform, _contentSize);
    if (!_insideBounds)
        return;
    // When the program state can be shared, the pages go to the renderer as quad commands.
    // Otherwise a custom command draws through onDraw.
    if (GLProgramState* state = batchableState()) {
        queuePages(renderer, state, transform);
        return;
    }
    _customCommand.init(_globalZOrder);
    // The transform is captured by value because the command runs after this visit has returned.
    _customCommand.func = [this, transform, flags]() { onDraw(transform, flags); };
    renderer->addCommand(&_customCommand);
}

GLProgramState* Label::batchableState() const
{
    // Shadows and effects need uniforms set for each draw, so they take the custom path.
    if (_shadowEnabled || _currLabelEffect != LabelEffect::NORMAL)
        return nullptr;
    GLProgram* program = getGLProgram();
    if (program == nullptr)
        return nullptr;
    // The text colour, when the program takes one, is the fixed value of a state shared by the
    // labels of that colour.
    if (_currentLabelType == LabelType::TTF && _uniformTextColor >= 0) {
        const Vec4 colour(_textColorF.r, _textColorF.g, _textColorF.b, _textColorF.a);
        return GLProgramStateCache::getInstance()->getGLProgramStateWithUniform(program, "u_textColor", colour);
    }
    GLProgramState* state = getGLProgramState();
    // Any other state is shared only when it has no uniforms of its own.
    return state && state->getUniformCount() == 0 ? state : nullptr;
}

void Label::updateLetterQuads()
{
    for (SpriteBatchNode* page : _batchNodes) {
        for (Node* child : page->getChildren()) {
            // Only children tagged 0 or above, the letter sprites made by getLetter, write their
            // transforms back into their quads. The text and shadow sprites are tagged -1.
            if (child->getTag() >= 0)
                child->updateTransform();
        }
    }
}

void Label::queuePages(Renderer* renderer, GLProgramState* state, const Mat4& transform)
{
    updateLetterQuads();
    // Commands are kept per page and reused across frames. They, and the quads in _pageQuads, stay
    // alive after this call returns.
    while (_pageCommands.size() < _batchNodes.size())
        _pageCommands.push_back(std::make_unique<QuadCommand>());
    _pageQuads.resize(_batchNodes.size());
    // The letters are placed here, and the commands draw them as they are: the programs of
    // labels place vertices by the whole model-view-projection, which the renderer sets up
    // from the commands' identity model-view.
    const float* m = transform.m;
    for (size_t page = 0; page < _batchNodes.size(); ++page) {
        TextureAtlas* atlas = _batchNodes[page]->getTextureAtlas();
        const ssize_t count = atlas ? atlas->getTotalQuads() : 0;
        // An empty page, or a page without a texture, sends no command.
        if (count <= 0 || atlas->getTexture() == nullptr)
            continue;
        std::vector<V3F_C4B_T2F_Quad>& placed = _pageQuads[page];
        // The atlas quads are copied, so placing them leaves the atlas in local coordinates.
        placed.assign(atlas->getQuads(), atlas->getQuads() + count);
        for (V3F_C4B_T2F_Quad& quad : placed) {
            for (V3F_C4B_T2F* vertex : {&quad.tl, &quad.bl, &quad.tr, &quad.br}) {
                const Vec3 p = vertex->vertices;
                vertex->vertices = Vec3(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                                        m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                                        m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
            }
        }
        QuadCommand& command = *_pageCommands[page];
        // The command is given placed's data and count, and placed stays in _pageQuads after this
        // returns.
        command.initReferring(_globalZOrder, atlas->getTexture()->getName(), state, _blendFunc, placed.data(), count,
                              &Mat4::IDENTITY);
        renderer->addCommand(&command);
    }
}

void Label::onDraw(const Mat4& transform, uint32_t)
{
    // Nothing is drawn when the only page holds no quads.
    if (_batchNodes.size() == 1 && _textureAtlas->getTotalQuads() == 0)
        return;
    GLProgram* program = getGLProgram();
    if (program == nullptr)
        return;
    program->use();
    glStateBlendFunc(_blendFunc.src, _blendFunc.dst);

    // The shadow is drawn first so the text covers it.
    if (_shadowEnabled && _shadowBlurRadius <= 0)
        drawShadowWithoutBlur();
    setColorUniforms(_textColorF, _effectColorF);

    program->setUniformsForBuiltins(transform);
    updateLetterQuads();
    for (SpriteBatchNode* page : _batchNodes)
        page->getTextureAtlas()->drawQuads();
}

void Label::setColorUniforms(const Color4F& text, const Color4F& effect)
{
    if (_currentLabelType != LabelType::TTF)
        return;
    GLProgram* program = getGLProgram();
    if (_uniformTextColor >= 0)
        program->setUniformLocationWith4f(_uniformTextColor, text.r, text.g, text.b, text.a);
    if ((_currLabelEffect == LabelEffect::OUTLINE || _currLabelEffect == LabelEffect::GLOW) && _uniformEffectColor >= 0)
        program->setUniformLocationWith4f(_uniformEffectColor, effect.r, effect.g, effect.b, effect.a);
}

void Label::drawShadowWithoutBlur()
{
    const uint8_t savedOpacity = _displayedOpacity;
    const Color3B savedColor = _realColor;
    // The shadow is drawn at its fraction of the displayed opacity, in the shadow colour. The
    // saved opacity and colour are restored afterwards so the text pass draws with its own.
    _displayedOpacity = uint8_t(_shadowOpacity * float(savedOpacity));
    setColor(_shadowColor);
    // The program tints the letters with the text and effect colours; the shadow keeps only
    // their alpha, so it shows the silhouette of the text in the shadow's own colour.
    setColorUniforms(Color4F(1, 1, 1, _textColorF.a), Color4F(1, 1, 1, _effectColorF.a));

    // The shadow uses the offset transform computed in visit.
    getGLProgram()->setUniformsForBuiltins(_shadowTransform);
    updateLetterQuads();
    for (SpriteBatchNode* page : _batchNodes)
        page->getTextureAtlas()->drawQuads();

    _displayedOpacity = savedOpacity;
    setColor(savedColor);
}

// ---- Effects ------------------------------------------------------------------------------

void Label::updateShaderProgram()
{
    const char* key = nullptr;
    bool effectUniform = false;
    switch (_currLabelEffect) {
    case LabelEffect::NORMAL:
        // For NORMAL the choice is the distance-field program, else the A8 program used by
        // TrueType atlases, else the plain texture-colour program used by bitmap and character-map
        // fonts.
        if (_useDistanceField)
            key = GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL;
        else if (_useA8Shader)
            key = GLProgram::SHADER_NAME_LABEL_NORMAL;
        else
            key = GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR;
        break;
    case LabelEffect::OUTLINE:
        key = GLProgram::SHADER_NAME_LABEL_OUTLINE;
        effectUniform = true;
        break;
    case LabelEffect::GLOW:
        // Glow needs a distance field; without one, the program stays as it was.
        if (_useDistanceField) {
            key = GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW;
            effectUniform = true;
        }
        break;
    case LabelEffect::SHADOW:
        // SHADOW leaves both the program and the uniform locations untouched.
        return;
    }
    if (key != nullptr)
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(key));
    GLProgram* program = getGLProgram();
    if (program == nullptr)
        return;
    if (effectUniform)
        _uniformEffectColor = program->getUniformLocation("u_effectColor");
    // The location is looked up on every program change. A location below 0 means the program
    // lacks that uniform, and setColorUniforms skips it.
    _uniformTextColor = program->getUniformLocation("u_textColor");
}

void Label::enableOutline(const Color4B& outlineColor, int outlineSize)
{
    _effectColor = outlineColor;
    _effectColorF = Color4F(outlineColor.r / 255.0f, outlineColor.g / 255.0f, outlineColor.b / 255.0f,
                            outlineColor.a / 255.0f);
    // The colour is stored even when the size is 0 or less, which changes nothing else.
    if (outlineSize <= 0)
        return;
    _outlineSize = outlineSize;
    // A TrueType label needs an atlas rendered with the outline, so the config is applied again.
    // Other kinds of label only record the size.
    if (_currentLabelType == LabelType::TTF && _fontConfig.outlineSize != outlineSize) {
        TTFConfig config = _fontConfig;
        config.outlineSize = outlineSize;
        setTTFConfig(config);
        updateShaderProgram();
    }
    _currLabelEffect = LabelEffect::OUTLINE;
    _contentDirty = true;
}

void Label::enableGlow(const Color4B& glowColor)
{
    if (_currentLabelType != LabelType::TTF)
        return;
    // Glow needs a distance-field atlas, so the config is applied again with the distance field on
    // and any outline off.
    if (!_fontConfig.distanceFieldEnabled) {
        TTFConfig config = _fontConfig;
        config.outlineSize = 0;
        config.distanceFieldEnabled = true;
        setTTFConfig(config);
        _contentDirty = true;
    }
    _currLabelEffect = LabelEffect::GLOW;
    _effectColor = glowColor;
    _effectColorF =
        Color4F(glowColor.r / 255.0f, glowColor.g / 255.0f, glowColor.b / 255.0f, glowColor.a / 255.0f);
    updateShaderProgram();
}

void Label::enableShadow(const Color4B& shadowColor, const Size& offset, int)
{
    _shadowDirty = true;
    _shadowEnabled = true;
    _shadowColor = Color3B(shadowColor.r, shadowColor.g, shadowColor.b);
    _shadowOpacity = shadowColor.a / 255.0f;
    const float scale = engineContentScaleFactor();
    // The offset is multiplied by the content scale factor: (2, -2) at a scale of 2 becomes (4,
    // -4).
    _shadowOffset = Size(offset.width * scale, offset.height * scale);
    // Shadows are always drawn sharp.
    _shadowBlurRadius = 0;
    // An existing shadow sprite is updated in place. Otherwise drawTextSprite makes one from these
    // values on its next draw.
    if (_textSprite && _shadowNode) {
        _shadowNode->setColor(_shadowColor);
        _shadowNode->setOpacity(uint8_t(_shadowOpacity * _displayedOpacity));
        _shadowNode->setPosition(Vec2(_shadowOffset.width, _shadowOffset.height));
    }
}

void Label::disableEffect()
{
    // Only a TrueType label carries its outline in its atlas; any other kind of label would
    // lose its font to a configuration it never had.
    if (_currLabelEffect == LabelEffect::OUTLINE && _currentLabelType == LabelType::TTF) {
        TTFConfig config = _fontConfig;
        config.outlineSize = 0;
        // Applying the config again without an outline rebuilds the atlas, and setTTFConfig itself
        // sets the NORMAL effect.
        setTTFConfig(config);
    }
    _currLabelEffect = LabelEffect::NORMAL;
    updateShaderProgram();
    _contentDirty = true;
    _shadowEnabled = false;
    if (_shadowNode) {
        Node::removeChild(_shadowNode, true);
        _shadowNode = nullptr;
    }
}

} // namespace kaze
