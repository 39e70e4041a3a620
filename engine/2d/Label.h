#pragma once

#include "2d/Font.h"
#include "2d/SpriteBatchNode.h"
#include "base/Types.h"
#include "math/Mat4.h"
#include "math/Rect.h"
#include "platform/FontDefinition.h"
#include "renderer/CustomCommand.h"
#include "renderer/QuadCommand.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kaze {

class EventListenerCustom;
class FontAtlas;
class Sprite;
class Texture2D;

enum class LabelEffect : int32_t
{
    NORMAL = 0,
    OUTLINE = 1,
    SHADOW = 2,
    GLOW = 3,
};

// What text-showing nodes have in common.
class LabelProtocol
{
public:
    virtual ~LabelProtocol() = default;
    virtual void setString(const std::string& text) = 0;
    virtual const std::string& getString() const = 0;
};

// A text node. With a font atlas (TrueType, bitmap font or character map) it lays its text out
// letter by letter and draws the letters as quads of one batch atlas per atlas page; without
// one it shows its text rasterised by the platform in a system font. Setters only mark the
// label dirty: the text is laid out again at the next visit or size query.
//
// The text is laid out by Unicode code point, so characters outside the Basic Multilingual
// Plane take one letter each.
class Label : public SpriteBatchNode, public LabelProtocol
{
public:
    enum class LabelType : int32_t
    {
        TTF = 0,
        BMFONT = 1,
        CHARMAP = 2,
        STRING_TEXTURE = 3,
    };

    // One laid-out character: its cell's top-left corner and size in points, label space.
    struct LetterInfo
    {
        FontLetterDefinition def;
        Vec2 position;
        Size contentSize;
        int32_t atlasIndex = 0;
    };

    // TrueType glyphs for distance fields are rendered at this size (divided by the content
    // scale) and scaled to the size asked for.
    static constexpr int DistanceFieldFontSize = 50;
    // The name of the event after which TrueType labels render their letters again; its user
    // data is the font atlas whose textures were purged.
    static constexpr const char* EVENT_FONT_ATLAS_PURGE = "__kz_FontAtlasPurgeTextures";

    // An empty label in the system font. Autoreleased.
    static Label* create();
    // A TrueType label; null when the font file does not exist or cannot be loaded.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);

    // ---- Fonts: each returns false, and resets the label to the system font, on failure ----
    virtual bool setTTFConfig(const TTFConfig& config);
    virtual const TTFConfig& getTTFConfig() const { return _fontConfig; }
    // The image offset is in pixels.
    virtual bool setBMFontFilePath(const std::string& fntFile, const Vec2& imageOffset = Vec2::ZERO);
    const std::string& getBMFontFilePath() const { return _bmFontPath; }
    virtual bool setCharMapWithFile(const std::string& charMapFile, int itemWidth, int itemHeight, int startChar);
    virtual bool setCharMapWithTexture(Texture2D* texture, int itemWidth, int itemHeight, int startChar);
    virtual bool setCharMapWithPlist(const std::string& plistFile);
    // A new name or size turns the label into a system-font label at its next layout.
    virtual void setSystemFontName(const std::string& systemFont);
    virtual const std::string& getSystemFontName() const { return _systemFont; }
    virtual void setSystemFontSize(float fontSize);
    virtual float getSystemFontSize() const { return _systemFontSize; }
    // Draws a system-font label with this definition from now on instead of one made from the
    // label's own settings.
    virtual void setFontDefinition(const FontDefinition& definition);
    const FontDefinition& getFontDefinition() const { return _fontDefinition; }
    // Takes over one reference of the atlas.
    virtual void setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled = false, bool useA8Shader = false);
    FontAtlas* getFontAtlas() const { return _fontAtlas; }
    LabelType getLabelType() const { return _currentLabelType; }

    // ---- Text and layout -----------------------------------------------------------------
    void setString(const std::string& text) override;
    const std::string& getString() const override { return _utf8String; }
    // Code points of the text being laid out.
    int getStringLength() const { return int(_currentText.size()); }
    int getStringNumLines();
    // A text area in points: the text wraps at the width and is cut to the whole lines that fit
    // the height; 0 leaves that side free.
    void setDimensions(unsigned int width, unsigned int height);
    const Size& getDimensions() const { return _labelDimensions; }
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }
    // Lets a wrapped line break inside a word, as CJK text always may.
    void setLineBreakWithoutSpace(bool breakWithoutSpace);
    // Cuts a TrueType label's empty rows above its first line and below its last.
    void setClipMarginEnabled(bool clip);
    bool isClipMarginEnabled() const { return _clipEnabled; }
    // The line height in pixels.
    float getCommonLineHeight() const { return _commonLineHeight; }
    // The laid-out letters (one per code point visited by the last layout).
    const std::vector<LetterInfo>& getLettersInfo() const { return _lettersInfo; }
    int getLimitShowCount() const { return _limitShowCount; }

    // Rebuilds the letters (or the text texture) now.
    virtual void updateContent();
    // Lays the text out from the atlas (run by updateContent).
    virtual void alignText();
    // A sprite standing for one letter, to move or animate it; null for a letter beyond the
    // text, without a glyph (a newline) or on a system-font label.
    virtual Sprite* getLetter(int letterIndex);

    // ---- Colour and effects --------------------------------------------------------------
    // The colour of the glyphs of TrueType and system-font labels (not their node colour).
    virtual void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }
    // A sharp copy of the text drawn behind it, moved by the offset (points, scaled by the
    // content scale factor). The blur radius is accepted and not used.
    virtual void enableShadow(const Color4B& shadowColor = Color4B::BLACK, const Size& offset = Size(2, -2),
                              int blurRadius = 0);
    // A size of 0 or below only changes the colour.
    virtual void enableOutline(const Color4B& outlineColor, int outlineSize = -1);
    // TrueType labels only: switches to a distance-field atlas.
    virtual void enableGlow(const Color4B& glowColor);
    virtual void disableEffect();
    LabelEffect getLabelEffectType() const { return _currLabelEffect; }
    const Color4B& getEffectColor() const { return _effectColor; }
    bool isShadowEnabled() const { return _shadowEnabled; }
    // Selects the program for the current effect.
    virtual void updateShaderProgram();

    // ---- Node ----------------------------------------------------------------------------
    std::string getDescription() const override;
    void setScaleX(float scaleX) override;
    float getScaleX() const override;
    void setScaleY(float scaleY) override;
    float getScaleY() const override;
    void setScale(float scale) override;
    void setScaleXY(float scaleX, float scaleY) override;
    float getScale() const override { return getScaleX(); }
    // Lays the text out first when it changed.
    const Size& getContentSize() const override;
    Rect getBoundingBox() const override;
    // Labels take no children from outside.
    void addChildWithTag(Node* child, int localZOrder, int tag) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void sortAllChildren() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }
    void updateColor() override;
    void setBlendFunc(const BlendFunc& blendFunc) override;

protected:
    Label(FontAtlas* atlas = nullptr, TextHAlignment hAlignment = TextHAlignment::LEFT,
          TextVAlignment vAlignment = TextVAlignment::TOP, bool useDistanceField = false, bool useA8Shader = false);
    ~Label() override;

    friend class LabelTextFormatter;

    void reset();
    void updateFont();
    void computeStringNumLines();
    bool computeHorizontalKernings();
    bool recordLetterInfo(const Vec2& position, const FontLetterDefinition& definition, int letterIndex);
    bool recordPlaceholderInfo(int letterIndex);
    void updateQuads();
    void createSpriteWithFontDefinition();
    void drawTextSprite(Renderer* renderer, uint32_t flags);
    void drawShadowWithoutBlur();
    // Sends the text and effect colours of a TrueType label to its program.
    void setColorUniforms(const Color4F& text, const Color4F& effect);
    void onDraw(const Mat4& transform, uint32_t flags);
    // The state a label without shadow or effect draws its letters with as quad commands, which
    // the renderer batches with those of other labels of the same atlas page, colour and blend
    // function; null when the label draws through its own command.
    GLProgramState* batchableState() const;
    // Queues a quad command for each page: its letters placed by the transform.
    void queuePages(Renderer* renderer, GLProgramState* state, const Mat4& transform);
    // Brings the letters' quads in the pages' atlases up to date.
    void updateLetterQuads();
    void onFontAtlasPurged(FontAtlas* atlas);
    // Sets the node's own scale, bypassing the distance-field adjustment.
    void setNodeScale(float scale);

    std::string _bmFontPath;
    bool _isOpacityModifyRGB = false;
    bool _contentDirty = false;
    bool _fontDirty = false;
    std::string _systemFont = "Helvetica";
    float _systemFontSize = 12;
    LabelType _currentLabelType = LabelType::STRING_TEXTURE;
    // One per atlas page: entry 0 is the label itself, the others are children it made.
    std::vector<SpriteBatchNode*> _batchNodes;
    FontAtlas* _fontAtlas = nullptr;
    std::vector<LetterInfo> _lettersInfo;
    TTFConfig _fontConfig;
    Sprite* _textSprite = nullptr;
    FontDefinition _fontDefinition;
    bool _compatibleMode = false;
    Sprite* _reusedLetter = nullptr;
    Rect _reusedRect;
    int _limitShowCount = 0;
    int _additionalKerning = 0;
    float _commonLineHeight = 0;
    bool _lineBreakWithoutSpaces = false;
    // Pixels; entry i moves letter i (the kerning of the pair it ends).
    std::vector<int32_t> _horizontalKernings;
    unsigned int _maxLineWidth = 0;
    Size _labelDimensions;
    unsigned int _labelWidth = 0;
    unsigned int _labelHeight = 0;
    TextHAlignment _hAlignment;
    TextVAlignment _vAlignment;
    int _currNumLines = -1;
    std::u32string _currentText;
    std::string _utf8String;
    float _fontScale = 1;
    bool _useDistanceField = false;
    bool _useA8Shader = false;
    LabelEffect _currLabelEffect = LabelEffect::NORMAL;
    Color4B _effectColor;
    Color4F _effectColorF = Color4F(0, 0, 0, 1);
    int _uniformEffectColor = 0;
    int _uniformTextColor = 0;
    CustomCommand _customCommand;
    // One per page, with the page's quads in world space, for batched drawing.
    std::vector<std::unique_ptr<QuadCommand>> _pageCommands;
    std::vector<std::vector<V3F_C4B_T2F_Quad>> _pageQuads;
    bool _shadowDirty = false;
    bool _shadowEnabled = false;
    Size _shadowOffset;
    int _shadowBlurRadius = 0;
    Mat4 _shadowTransform;
    Color3B _shadowColor;
    float _shadowOpacity = 0;
    Sprite* _shadowNode = nullptr;
    int _outlineSize = 0;
    Color4B _textColor = Color4B::WHITE;
    Color4F _textColorF = Color4F(1, 1, 1, 1);
    bool _clipEnabled = false;
    bool _blendFuncDirty = false;
    bool _insideBounds = true;
    EventListenerCustom* _purgeTextureListener = nullptr;
};

} // namespace kaze
