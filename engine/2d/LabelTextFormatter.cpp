#include "2d/LabelTextFormatter.h"

#include "2d/FontAtlas.h"
#include "2d/Label.h"
#include "2d/Sprite.h"
#include "base/internal/EngineServices.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "renderer/TextureAtlas.h"

#include <algorithm>

namespace kaze {

namespace {

bool isSpace(char32_t c)
{
    return c <= 0xFFFF && StringUtils::isUnicodeSpace(char16_t(c));
}

// CJK text may break between any two characters; the supplementary ideographic planes (the
// large-number unit U+25771, for one) count too.
bool isCJK(char32_t c)
{
    if (c <= 0xFFFF)
        return StringUtils::isCJKUnicode(char16_t(c));
    return c >= 0x20000 && c <= 0x3FFFF;
}

void trimTrailingSpaces(std::u32string& text)
{
    while (!text.empty() && isSpace(text.back()))
        text.pop_back();
}


} // namespace

// ---- The label's layout -------------------------------------------------------------------

void Label::alignText()
{
    if (_fontAtlas == nullptr || _currentText.empty())
        return;

    // Letter sprites handed out by getLetter leave their pages while the quads are rebuilt and
    // come back over their letters' new quads; their own position, actions and colour stay.
    std::vector<Sprite*> letterSprites;
    for (SpriteBatchNode* page : _batchNodes) {
        const Vector<Node*> children = page->getChildren();
        for (Node* child : children) {
            auto* sprite = dynamic_cast<Sprite*>(child);
            if (sprite == nullptr || child->getTag() < 0)
                continue;
            sprite->retain();
            letterSprites.push_back(sprite);
            page->removeChild(sprite, false);
        }
    }

    for (SpriteBatchNode* page : _batchNodes)
        page->getTextureAtlas()->removeAllQuads();
    _fontAtlas->prepareLetterDefinitions(_currentText);

    for (size_t pageIndex = _batchNodes.size(); pageIndex < _fontAtlas->getPageCount(); ++pageIndex) {
        SpriteBatchNode* page = SpriteBatchNode::createWithTexture(_fontAtlas->getTexture(int(pageIndex)), 29);
        if (page == nullptr)
            break;
        page->setAnchorPoint(Vec2(0, 1));
        page->setPosition(Vec2::ZERO);
        Node::addChildWithTag(page, 0, -1);
        _batchNodes.push_back(page);
    }

    LabelTextFormatter::createStringSprites(this);
    if (_maxLineWidth > 0 && _contentSize.width > float(_maxLineWidth) && LabelTextFormatter::multilineText(this))
        LabelTextFormatter::createStringSprites(this);
    if (_labelWidth > 0 || (_currNumLines > 1 && _hAlignment != TextHAlignment::LEFT))
        LabelTextFormatter::alignText(this);

    updateQuads();

    for (Sprite* sprite : letterSprites) {
        const int index = sprite->getTag();
        const bool shown = index < _limitShowCount && _lettersInfo[size_t(index)].def.validDefinition
                           && size_t(_lettersInfo[size_t(index)].def.textureID) < _batchNodes.size();
        if (shown) {
            const LetterInfo& letter = _lettersInfo[size_t(index)];
            SpriteBatchNode* page = _batchNodes[size_t(letter.def.textureID)];
            sprite->setTexture(_fontAtlas->getTexture(letter.def.textureID));
            sprite->setTextureRect(Rect(letter.def.U, letter.def.V, letter.def.width, letter.def.height));
            sprite->setBatchNode(page);
            page->addSpriteWithoutQuad(sprite, letter.atlasIndex, index);
            sprite->setDirty(true);
        } else {
            sprite->cleanup();
        }
        sprite->release();
    }

    updateColor();
}

// ---- Letter placement ---------------------------------------------------------------------

bool LabelTextFormatter::createStringSprites(Label* label)
{
    label->_limitShowCount = 0;
    const std::u32string& text = label->_currentText;
    if (text.empty())
        return false;

    const float csf = engineServices::contentScaleFactor();
    const float lineHeight = label->_commonLineHeight;
    const FontAtlas* atlas = label->_fontAtlas;
    const std::vector<int32_t>& kernings = label->_horizontalKernings;

    auto totalHeight = unsigned(lineHeight * float(label->_currNumLines));
    int nextY = int(totalHeight);
    if (label->_labelHeight > 0) {
        const float labelHeightPixels = float(label->_labelHeight) * csf;
        if (float(totalHeight) > labelHeightPixels)
            totalHeight = unsigned(lineHeight * float(int(labelHeightPixels / lineHeight)));
        switch (label->_vAlignment) {
        case TextVAlignment::TOP:
            nextY = int(labelHeightPixels);
            break;
        case TextVAlignment::CENTER:
            nextY = int((labelHeightPixels + float(totalHeight)) / 2);
            break;
        case TextVAlignment::BOTTOM:
            nextY = int(totalHeight);
            break;
        }
    }

    const bool clip = label->_currentLabelType == Label::LabelType::TTF && label->_clipEnabled;
    float clipTop = 0;
    float clipBottom = 0;
    int lineIndex = 0;
    bool lineStart = true;
    int nextX = 0;
    int longestLine = 0;

    FontLetterDefinition definition;
    // The last letter the font has: what the right edge of the text is measured by.
    int lastAdvance = 0;
    float lastWidth = 0;

    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        int offsetX = -1;
        int offsetY = -1;
        int advance = -1;
        if (atlas->getLetterDefinitionForChar(c, definition)) {
            offsetX = int(definition.offsetX);
            offsetY = int(definition.offsetY);
            advance = definition.xAdvance;
            lastAdvance = advance;
            lastWidth = definition.width;
        }

        if (c == U'\n') {
            label->recordPlaceholderInfo(int(i));
            nextY = int(float(nextY) - lineHeight);
            if (float(nextY) < lineHeight)
                break;
            nextX = 0;
            ++lineIndex;
            lineStart = true;
            continue;
        }

        if (clip && definition.height > 0) {
            if (lineStart) {
                if (lineIndex == 0)
                    clipTop = float(offsetY);
                clipBottom = float(definition.clipBottom);
                lineStart = false;
            } else {
                clipBottom = std::min(clipBottom, float(definition.clipBottom));
            }
            if (lineIndex == 0)
                clipTop = std::min(clipTop, float(offsetY));
        }

        const int kerning = i < kernings.size() ? kernings[i] : 0;
        const Vec2 position(float(nextX + offsetX + kerning) / csf, float(nextY - offsetY) / csf);
        if (label->recordLetterInfo(position, definition, int(i))) {
            nextX = nextX + label->_additionalKerning + kerning + advance;
            longestLine = std::max(longestLine, nextX);
        } else {
            log("WARNING: can't find letter definition in font file for letter: %s", StringUtils::UTF32ToUTF8(std::u32string(1, c)).c_str());
        }
    }

    // A last glyph wider than its advance is not cut.
    const float lastCharWidth = csf * lastWidth;
    float width = float(longestLine);
    if (float(lastAdvance) < lastCharWidth)
        width = float(longestLine - lastAdvance) + lastCharWidth;
    float height = label->_labelHeight > 0 ? float(label->_labelHeight) * csf : float(totalHeight);

    if (clip) {
        height -= csf * float(int((clipTop + clipBottom) / csf));
        for (int i = 0; i < label->_limitShowCount; ++i)
            label->_lettersInfo[size_t(i)].position.y -= clipBottom / csf;
    }

    label->setContentSize(Size(width / csf, height / csf));
    return true;
}

// ---- Line breaking ------------------------------------------------------------------------

bool LabelTextFormatter::multilineText(Label* label)
{
    const int limit = label->_limitShowCount;
    const std::u32string text = label->_currentText;
    const std::vector<Label::LetterInfo>& letters = label->_lettersInfo;
    std::u32string result;
    result.reserve(size_t(limit));
    std::u32string word;
    word.reserve(25);
    // As the caller sees it: a distance field's font scale does not count.
    const float scaleX = label->getScaleX();
    const auto lineWidth = float(label->_maxLineWidth);
    const bool breakAnywhere = label->_lineBreakWithoutSpaces;

    bool wordStarted = false;
    bool lineStarted = false;
    float startOfWord = -1;
    float startOfLine = -1;
    int skipped = 0;

    for (int j = 0; j + skipped < limit; ++j) {
        // Letters without a glyph take no room: newlines end the line, the others are dropped.
        for (int k = j + skipped; k < limit && !letters[size_t(k)].def.validDefinition; ++k) {
            if (text[size_t(k)] == U'\n') {
                trimTrailingSpaces(word);
                word.push_back(U'\n');
                result += word;
                word.clear();
                wordStarted = false;
                lineStarted = false;
                startOfWord = -1;
                startOfLine = -1;
            }
            ++skipped;
        }
        if (j + skipped >= limit)
            break;

        const char32_t ch = text[size_t(j + skipped)];
        const Label::LetterInfo& info = letters[size_t(j + skipped)];

        if (isSpace(ch)) {
            if (!lineStarted)
                startOfLine = info.position.x * scaleX;
            word.push_back(ch);
            result += word;
            word.clear();
            wordStarted = false;
            lineStarted = true;
            startOfWord = -1;
            continue;
        }

        // A word of CJK text ends where other text begins; the letter starts the next word.
        if (!isCJK(ch) && !word.empty() && isCJK(word.back())) {
            result += word;
            word.clear();
            wordStarted = false;
            lineStarted = true;
            startOfWord = -1;
        }

        if (!wordStarted)
            startOfWord = info.position.x * scaleX;
        if (!lineStarted)
            startOfLine = startOfWord;

        const float posRight = (info.position.x + info.contentSize.width) * scaleX;
        const bool fits = posRight - startOfLine <= lineWidth;
        // A glyph wider than the whole line, first on its line, stays there alone rather than
        // being pushed on to the next line for ever.
        const bool aloneOnLine = !lineStarted && word.empty();
        if (fits || ((isCJK(ch) || breakAnywhere) && aloneOnLine)) {
            word.push_back(ch);
            wordStarted = true;
            lineStarted = true;
            continue;
        }

        if (isCJK(ch) || breakAnywhere) {
            trimTrailingSpaces(word);
            word.push_back(U'\n');
            result += word;
            word.clear();
            wordStarted = false;
            lineStarted = false;
            startOfWord = -1;
            startOfLine = -1;
            --j; // the letter starts the next line
        } else {
            // The whole word moves to the next line; a word wider than the line stays whole.
            word.push_back(ch);
            if (std::any_of(result.begin(), result.end(), [](char32_t c) { return c != U' '; }))
                trimTrailingSpaces(result);
            else
                result.clear();
            if (!result.empty())
                result.push_back(U'\n');
            wordStarted = true;
            lineStarted = false;
            startOfLine = -1;
        }
    }

    result += word;
    label->_currentText = result;
    label->computeStringNumLines();
    label->computeHorizontalKernings();
    return true;
}

// ---- Horizontal alignment -----------------------------------------------------------------

bool LabelTextFormatter::alignText(Label* label)
{
    if (float(label->_labelWidth) > label->_contentSize.width)
        label->setContentSize(Size(float(label->_labelWidth), label->_contentSize.height));
    const float width = label->_contentSize.width;
    const TextHAlignment alignment = label->_hAlignment;
    const std::u32string& text = label->_currentText;
    std::vector<Label::LetterInfo>& letters = label->_lettersInfo;
    const int limit = label->_limitShowCount;

    int lineNumber = 0;
    int lettersBefore = 0;
    int lineSize = 0;
    for (int i = 0; i <= limit; ++i) {
        const char32_t c = size_t(i) < text.size() ? text[size_t(i)] : U'\0';
        if (c != U'\n' && c != U'\0') {
            ++lineSize;
            continue;
        }
        if (lineSize > 0) {
            const int first = lettersBefore + lineNumber;
            const int last = first + lineSize - 1;
            if (last < limit && letters[size_t(last)].def.validDefinition) {
                const float lineRight = letters[size_t(last)].position.x + letters[size_t(last)].contentSize.width;
                float shift = 0;
                if (alignment == TextHAlignment::RIGHT)
                    shift = width - lineRight;
                else if (alignment == TextHAlignment::CENTER)
                    shift = width / 2 - lineRight / 2;
                if (shift != 0) {
                    for (int j = first; j <= last; ++j)
                        letters[size_t(j)].position.x += shift;
                }
            }
        }
        lettersBefore += lineSize;
        ++lineNumber;
        lineSize = 0;
    }
    return true;
}

} // namespace kaze
