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

// Punctuation that closes what comes before it never starts a line; an opening mark never ends
// one.
bool isClosingPunctuation(char32_t c)
{
    switch (c) {
    case U'\u3002': // 。
    case U'\u3001': // 、
    case U'\uFF0C': // ，
    case U'\uFF01': // ！
    case U'\uFF1F': // ？
    case U'\uFF09': // ）
    case U'\u300D': // 」
        return true;
    default:
        return false;
    }
}

bool isOpeningPunctuation(char32_t c)
{
    return c == U'\uFF08' /* （ */ || c == U'\u300C' /* 「 */;
}

// The full-width marks break like the CJK text they belong to.
bool breaksLikeCJK(char32_t c)
{
    return isCJK(c) || isClosingPunctuation(c) || isOpeningPunctuation(c);
}

bool isFigureDigit(char32_t c)
{
    return (c >= U'0' && c <= U'9') || (c >= U'\uFF10' && c <= U'\uFF19');
}

// Whether a line may not break between `last` and `next`, `beforeLast` coming before them: a
// figure keeps the CJK units and counters that follow its digits, so "2320万2000円" and "10倍"
// stay whole, while text before a figure may still break from it.
bool holdsFigureTogether(char32_t beforeLast, char32_t last, char32_t next)
{
    return (isFigureDigit(last) && isCJK(next)) || (isFigureDigit(beforeLast) && isCJK(last) && isFigureDigit(next));
}

// Text being wrapped, with the left edge (scaled, in points) of each of its letters; line
// feeds have none of their own.
struct Run
{
    std::u32string text;
    std::vector<float> left;

    bool empty() const { return text.empty(); }
    void push(char32_t c, float x)
    {
        text.push_back(c);
        left.push_back(x);
    }
    void append(const Run& other)
    {
        text += other.text;
        left.insert(left.end(), other.left.begin(), other.left.end());
    }
    void clear()
    {
        text.clear();
        left.clear();
    }
    void trimTrailingSpaces()
    {
        while (!text.empty() && isSpace(text.back())) {
            text.pop_back();
            left.pop_back();
        }
    }
    void endLine() { push(U'\n', -1); }
    // The last letter on the line being written, or 0 when the line is empty.
    char32_t lastOnLine() const { return text.empty() || text.back() == U'\n' ? 0 : text.back(); }
};

// How many letters of word stay on the line that ch overflows, breaking where the line neither
// ends with an opening mark nor the next starts with a closing one, and inside a word only
// next to CJK text but not inside a figure (or anywhere, when the label allows it):
// word's whole length breaks right
// before ch, 0 moves the whole word down after what precedes it on the line (before, 0 for
// nothing). -1 when no place will do.
ptrdiff_t lineBreakInWord(const std::u32string& word, char32_t ch, char32_t before, bool breakAnywhere)
{
    for (size_t keep = word.size();; --keep) {
        const char32_t last = keep > 0 ? word[keep - 1] : before;
        const char32_t next = keep < word.size() ? word[keep] : ch;
        const char32_t beforeLast = keep > 1 ? word[keep - 2] : keep == 1 ? before : 0;
        const bool between = keep == 0 || breakAnywhere
                             || ((breaksLikeCJK(last) || breaksLikeCJK(next))
                                 && !holdsFigureTogether(beforeLast, last, next));
        if (last != 0 && between && !isOpeningPunctuation(last) && !isClosingPunctuation(next))
            return ptrdiff_t(keep);
        if (keep == 0)
            return -1;
    }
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
    Run result;
    result.text.reserve(size_t(limit));
    Run word;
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
                word.trimTrailingSpaces();
                word.endLine();
                result.append(word);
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
        const float left = info.position.x * scaleX;

        if (isSpace(ch)) {
            if (!lineStarted)
                startOfLine = left;
            word.push(ch, left);
            result.append(word);
            word.clear();
            wordStarted = false;
            lineStarted = true;
            startOfWord = -1;
            continue;
        }

        // A word of CJK text ends where other text begins; the letter starts the next word.
        // Digits go on with the word, as a figure keeps its units.
        if (!breaksLikeCJK(ch) && !word.empty() && breaksLikeCJK(word.text.back())
            && !holdsFigureTogether(word.text.size() > 1 ? word.text[word.text.size() - 2] : 0, word.text.back(), ch)) {
            result.append(word);
            word.clear();
            wordStarted = false;
            lineStarted = true;
            startOfWord = -1;
        }

        if (!wordStarted)
            startOfWord = left;
        if (!lineStarted)
            startOfLine = startOfWord;

        const float posRight = (info.position.x + info.contentSize.width) * scaleX;
        const bool fits = posRight - startOfLine <= lineWidth;
        // A glyph wider than the whole line, first on its line, stays there alone rather than
        // being pushed on to the next line for ever.
        const bool aloneOnLine = !lineStarted && word.empty();
        if (fits || ((breaksLikeCJK(ch) || breakAnywhere) && aloneOnLine)) {
            word.push(ch, left);
            wordStarted = true;
            lineStarted = true;
            continue;
        }

        // A figure inside CJK text breaks where the text around it may.
        const bool wordHasCJK = std::any_of(word.text.begin(), word.text.end(), breaksLikeCJK);
        if (breaksLikeCJK(ch) || breakAnywhere || wordHasCJK) {
            const ptrdiff_t keep = lineBreakInWord(word.text, ch, result.lastOnLine(), breakAnywhere);
            if (keep >= 0 && size_t(keep) < word.text.size()) {
                // The letters after the break go down with ch, which is examined again after them.
                Run moved;
                moved.text = word.text.substr(size_t(keep));
                moved.left.assign(word.left.begin() + keep, word.left.end());
                if (keep == 0) {
                    result.trimTrailingSpaces();
                    result.endLine();
                } else {
                    word.text.resize(size_t(keep));
                    word.left.resize(size_t(keep));
                    word.trimTrailingSpaces();
                    word.endLine();
                    result.append(word);
                }
                word = std::move(moved);
                startOfWord = word.left.front();
                startOfLine = startOfWord;
                wordStarted = true;
                lineStarted = true;
                --j;
                continue;
            }
            word.trimTrailingSpaces();
            word.endLine();
            result.append(word);
            word.clear();
            wordStarted = false;
            lineStarted = false;
            startOfWord = -1;
            startOfLine = -1;
            --j; // the letter starts the next line
        } else {
            // The whole word moves to the next line; a word wider than the line stays whole.
            word.push(ch, left);
            if (std::any_of(result.text.begin(), result.text.end(), [](char32_t c) { return c != U' '; }))
                result.trimTrailingSpaces();
            else
                result.clear();
            // An opening mark right before the word goes down with it, unless it is all the
            // line holds.
            const size_t count = result.text.size();
            if (count >= 2 && isOpeningPunctuation(result.text[count - 1]) && result.text[count - 2] != U'\n') {
                word.text.insert(word.text.begin(), result.text.back());
                word.left.insert(word.left.begin(), result.left.back());
                startOfWord = result.left.back();
                result.text.pop_back();
                result.left.pop_back();
                result.trimTrailingSpaces();
            }
            if (!result.empty())
                result.endLine();
            wordStarted = true;
            lineStarted = false;
            startOfLine = -1;
        }
    }

    result.append(word);
    label->_currentText = std::move(result.text);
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
