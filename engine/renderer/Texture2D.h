#pragma once

#include "base/Ref.h"
#include "math/Size.h"
#include "platform/FontDefinition.h"
#include "platform/PixelFormat.h"

#include <GLES2/gl2.h>

#include <string>
#include <sys/types.h>

namespace kaze {

class GLProgram;
class Image;

// One GL 2D texture: pixels uploaded in one of the engine's pixel formats (a single level or a
// mipmap chain, raw or compressed), with its size, filtering and premultiplied-alpha flag.
// Decoded images are converted to the format asked for on the way up; text is rasterised by
// the platform and uploaded the same way. GL objects are made and deleted on the main thread.
class Texture2D : public Ref
{
public:
    using PixelFormat = kaze::PixelFormat;
    using PixelFormatInfo = kaze::PixelFormatInfo;
    using PixelFormatInfoMap = kaze::PixelFormatInfoMap;

    Texture2D();
    ~Texture2D() override;

    virtual std::string getDescription() const;

    // One level of pixels. The content size argument is not used: the content is the whole
    // texture.
    bool initWithData(const void* data, ssize_t dataLen, PixelFormat pixelFormat, int pixelsWide, int pixelsHigh,
                      const Size& contentSize);
    // Uploads every level, halving the size from one level to the next (not below 1). False
    // for a format without a row in the format table, compressed data the GPU takes in no
    // compressed format, a level holding fewer bytes than its size needs, or a GL error.
    bool initWithMipmaps(const MipmapInfo* mipmaps, int mipmapsNum, PixelFormat pixelFormat, int pixelsWide,
                         int pixelsHigh);
    // Replaces a rectangle of level 0; false when there is no GL texture yet or its format has
    // no row in the format table.
    bool updateWithData(const void* data, int offsetX, int offsetY, int width, int height);

    // Uploads the image converted to the default alpha pixel format.
    bool initWithImage(Image* image);
    // Uploads the image converted to the format (NONE or AUTO keep the image's own). Images
    // with mipmaps and compressed images are uploaded as they are. The result is the upload's.
    bool initWithImage(Image* image, PixelFormat format);

    // Rasterises the text with the platform's text drawing; false for an empty text, a vertical
    // alignment outside the three, or text the platform cannot draw.
    bool initWithString(const char* text, const FontDefinition& textDefinition);

    // Nearest-neighbour filtering (GL calls only when it changes).
    void setAliasTexParameters();
    // Linear filtering, the default (GL calls only when it changes).
    void setAntiAliasTexParameters();

    // Bits per pixel of the texture's format; 0 for a format without a row.
    unsigned int getBitsPerPixelForFormat() const;
    static unsigned int getBitsPerPixelForFormat(PixelFormat format);

    PixelFormat getPixelFormat() const { return _pixelFormat; }
    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    GLuint getName() const { return _name; }
    float getMaxS() const { return _maxS; }
    float getMaxT() const { return _maxT; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    bool hasMipmaps() const { return _hasMipmaps; }
    bool isAntialiasEnabled() const { return _antialiasEnabled; }
    // The content size in pixels.
    const Size& getContentSizeInPixels() const { return _contentSize; }
    // The content size in points (pixels divided by the content scale factor).
    Size getContentSize() const;

    GLProgram* getGLProgram() const { return _shaderProgram; }
    void setGLProgram(GLProgram* program);

    static const PixelFormatInfoMap& getPixelFormatInfoMap();

    // The format images are converted to when no format is asked for; AUTO keeps theirs.
    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();
    // Whether PVR files that do not say so hold premultiplied colours.
    static void PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);

    // Converts packed pixels from one uncompressed format to another. The result is the
    // format of *outData: the target when the origin's conversions include it, else the origin
    // (and *outData is data itself). A converted buffer is allocated with malloc and belongs
    // to the caller, who frees it when it is not data.
    static PixelFormat convertDataToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat originFormat,
                                           PixelFormat format, unsigned char** outData, ssize_t* outDataLen);

private:
    // Binds the texture and sets its two filters from the antialias and mipmap flags.
    void applyFilters();

    PixelFormat _pixelFormat = PixelFormat::AUTO;
    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    GLuint _name = 0;
    float _maxS = 0.0f;
    float _maxT = 0.0f;
    Size _contentSize;
    bool _hasPremultipliedAlpha = false;
    bool _hasMipmaps = false;
    GLProgram* _shaderProgram = nullptr;
    bool _antialiasEnabled = true;
};

} // namespace kaze
