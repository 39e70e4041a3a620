#pragma once

#include "base/Ref.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"

#include <string>

namespace kaze {

class Texture2D;

// One rectangle of a texture with the packing of its sprite sheet: whether it is stored
// rotated 90 degrees clockwise, how far the trimmed rectangle's centre lies from the untrimmed
// image's centre, and the untrimmed size. Kept in pixels and in points (pixels divided by the
// content scale factor at the time the frame is made).
class SpriteFrame : public Ref
{
public:
    // All in pixels. The texture is retained.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                          const Size& untrimmedSize);

    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                         const Size& untrimmedSize);
    // A frame that names its texture by file, loaded through the texture cache when asked for.
    bool initWithTextureFilename(const std::string& filename, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& untrimmedSize);

    // A new autoreleased frame with the same rectangles, sharing the texture.
    SpriteFrame* clone() const;

    // The texture, else the one its file name loads (not kept), else null.
    Texture2D* getTexture() const;
    void setTexture(Texture2D* texture);

    const Rect& getRect() const { return _rect; }
    const Rect& getRectInPixels() const { return _rectInPixels; }
    bool isRotated() const { return _rotated; }
    const Vec2& getOffset() const { return _offset; }
    const Vec2& getOffsetInPixels() const { return _offsetInPixels; }
    const Size& getOriginalSize() const { return _untrimmedSize; }
    const Size& getOriginalSizeInPixels() const { return _untrimmedSizeInPixels; }
    const std::string& getTextureFilename() const { return _textureFilename; }

    SpriteFrame() = default;
    ~SpriteFrame() override;

private:
    void setGeometry(const Rect& rect, bool rotated, const Vec2& offset, const Size& untrimmedSize);

    Vec2 _offset;
    Size _untrimmedSize;
    Rect _rectInPixels;
    bool _rotated = false;
    Rect _rect;
    Vec2 _offsetInPixels;
    Size _untrimmedSizeInPixels;
    Texture2D* _texture = nullptr;
    std::string _textureFilename;
};

} // namespace kaze
