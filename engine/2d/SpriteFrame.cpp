/*
 * Holds one sprite-sheet rectangle with its packing. Each init stores the rectangle, offset and
 * untrimmed size in pixels and derives the point values by dividing by the current content scale
 * factor. The texture is either held directly or, for frames made from a file name, loaded through
 * the texture cache on each getTexture call.
 */
#include "2d/SpriteFrame.h"

#include "base/internal/EngineServices.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace kaze {

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                            const Size& untrimmedSize)
{
    auto* frame = new SpriteFrame();
    frame->initWithTexture(texture, rect, rotated, offset, untrimmedSize);
    frame->autorelease();
    return frame;
}

SpriteFrame::~SpriteFrame()
{
    safeRelease(_texture);
}

void SpriteFrame::setGeometry(const Rect& rect, bool rotated, const Vec2& offset, const Size& untrimmedSize)
{
    // For example, with a scale factor of 2, a pixel rectangle (10, 20, 64, 32) becomes (5, 10,
    // 32, 16) in points.
    const float scale = engineServices::contentScaleFactor();
    _rectInPixels = rect;
    _rect = Rect(rect.origin.x / scale, rect.origin.y / scale, rect.size.width / scale, rect.size.height / scale);
    _offsetInPixels = offset;
    _offset = Vec2(offset.x / scale, offset.y / scale);
    _untrimmedSizeInPixels = untrimmedSize;
    _untrimmedSize = Size(untrimmedSize.width / scale, untrimmedSize.height / scale);
    _rotated = rotated;
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& untrimmedSize)
{
    safeAssign(_texture, texture);
    // Clearing the file name makes getTexture return only the held texture.
    _textureFilename.clear();
    setGeometry(rect, rotated, offset, untrimmedSize);
    return true;
}

bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rect, bool rotated,
                                          const Vec2& offset, const Size& untrimmedSize)
{
    // A frame named by file drops any texture it held.
    safeRelease(_texture);
    _textureFilename = filename;
    setGeometry(rect, rotated, offset, untrimmedSize);
    return true;
}

SpriteFrame* SpriteFrame::clone() const
{
    auto* frame = new SpriteFrame();
    // Recomputed from the pixel values, so the copy's point values follow the current scale
    // factor.
    frame->initWithTextureFilename(_textureFilename, _rectInPixels, _rotated, _offsetInPixels, _untrimmedSizeInPixels);
    frame->setTexture(_texture);
    frame->autorelease();
    return frame;
}

void SpriteFrame::setTexture(Texture2D* texture)
{
    // Assigning the texture already held is skipped.
    if (texture != _texture)
        safeAssign(_texture, texture);
}

Texture2D* SpriteFrame::getTexture() const
{
    if (_texture)
        return _texture;
    // With neither a texture nor a file name, the result is null.
    if (_textureFilename.empty())
        return nullptr;
    TextureCache* cache = engineServices::textureCache("SpriteFrame");
    return cache ? cache->addImage(_textureFilename) : nullptr;
}

} // namespace kaze
