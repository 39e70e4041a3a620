#pragma once

#include "base/Ref.h"
#include "platform/PixelFormat.h"

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace kaze {

struct ImageDecoder;
struct TGAImage;

// The kind of file an image was decoded from, found by its leading bytes.
enum class ImageFormat : int32_t
{
    JPG = 0,
    PNG = 1,
    TIFF = 2,
    WEBP = 3,
    PVR = 4,
    ETC = 5,
    S3TC = 6,
    ATITC = 7,
    TGA = 8,
    UNKNOWN = 10,
};

// One decoded image: pixel bytes in one texture pixel format, possibly with a mipmap chain,
// ready to be uploaded as a texture. Files may come wrapped in gzip or the engine's "KZZ!"
// container. Decoding touches no shared engine state besides read-only capability flags, so it
// may run on a loader thread.
class Image : public Ref
{
public:
    static constexpr int MIPMAP_MAX = 16;
    // No side above this is decoded whatever the GL context allows: a bound on what a damaged
    // or hostile header can make a loader allocate. A known smaller GL maximum applies instead.
    static constexpr int MAX_SIDE = 16384;

    Image();
    ~Image() override;

    // Resolves the name through FileUtils' search paths, then decodes the whole file.
    bool initWithImageFile(const std::string& path);
    // The same for a full path, used as it is (no search-path lookup, whose cache belongs to
    // the main thread).
    bool initWithImageFileThreadSafe(const std::string& fullpath);
    bool initWithImageData(const unsigned char* data, ssize_t dataLen);
    // Copies width x height RGBA8888 pixels; false when dataLen holds fewer bytes than that.
    bool initWithRawData(const unsigned char* data, ssize_t dataLen, int width, int height, int bitsPerComponent,
                         bool preMulti = false);

    unsigned char* getData() const { return _data; }
    ssize_t getDataLen() const { return _dataLen; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    ImageFormat getFileType() const { return _fileType; }
    PixelFormat getRenderFormat() const { return _renderFormat; }
    const MipmapInfo* getMipmaps() const { return _mipmaps; }
    int getNumberOfMipmaps() const { return _numberOfMipmaps; }
    bool isPremultipliedAlpha() const { return _preMulti; }
    // False when the file does not say whether its colours are premultiplied (PVR version 2);
    // the texture then applies its PVR setting.
    bool hasPremultipliedAlpha() const { return _premultipliedAlphaKnown; }
    bool isCompressed() const;
    const std::string& getFilePath() const { return _filePath; }
    // Why the last init refused its data, for a message ("its 20000 x 20 pixels pass ...");
    // empty after a success. The file inits say it themselves through their reading of the
    // file ("Image"): one log line naming the file, and lastFileRefusal; a file that cannot be
    // read at all is refused the same way ("there is no such file", "it is empty").
    const std::string& getRefusal() const { return _refusal; }

    // The file type the leading bytes name; UNKNOWN when none does.
    static ImageFormat detectFormat(const unsigned char* data, ssize_t dataLen);

protected:
    bool initWithPngData(const unsigned char* data, ssize_t dataLen);
    bool initWithJpgData(const unsigned char* data, ssize_t dataLen);
    bool initWithTiffData(const unsigned char* data, ssize_t dataLen);
    bool initWithWebpData(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRData(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRv2Data(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRv3Data(const unsigned char* data, ssize_t dataLen);
    bool initWithETCData(const unsigned char* data, ssize_t dataLen);
    bool initWithS3TCData(const unsigned char* data, ssize_t dataLen);
    bool initWithATITCData(const unsigned char* data, ssize_t dataLen);
    // Takes the reader's pixels on success.
    bool initWithTGAData(TGAImage* tgaData);

    static bool isPng(const unsigned char* data, ssize_t dataLen);
    static bool isJpg(const unsigned char* data, ssize_t dataLen);
    static bool isTiff(const unsigned char* data, ssize_t dataLen);
    static bool isWebp(const unsigned char* data, ssize_t dataLen);
    static bool isPvr(const unsigned char* data, ssize_t dataLen);
    static bool isEtc(const unsigned char* data, ssize_t dataLen);
    static bool isS3TC(const unsigned char* data, ssize_t dataLen);
    static bool isATITC(const unsigned char* data, ssize_t dataLen);

    // The largest side this process decodes: the GL maximum when known, else MAX_SIDE.
    static int maxSide();
    // Whether a width x height image may be decoded; when not, the refusal says why.
    bool sidesFit(uint32_t width, uint32_t height);

    unsigned char* _data = nullptr;
    ssize_t _dataLen = 0;
    int _width = 0;
    int _height = 0;
    ImageFormat _fileType = ImageFormat::UNKNOWN;
    PixelFormat _renderFormat = PixelFormat::NONE;
    bool _preMulti = false;
    MipmapInfo _mipmaps[MIPMAP_MAX];
    int _numberOfMipmaps = 0;
    bool _premultipliedAlphaKnown = true;
    std::string _filePath;
    std::string _refusal;

private:
    // Drops whatever a failed or earlier load left behind.
    void reset();
    bool loadFile(const std::string& fullPath);
    // Takes over pixels (from the C allocator) as the image's data, dataLen bytes of a width x
    // height image in format.
    void setPixels(unsigned char* pixels, ssize_t dataLen, int width, int height, PixelFormat format);
    // Takes over what a PNG or JPEG decoder read.
    void takeDecoded(ImageDecoder& decoder);
    // Copies the PVR pixel data of a width x height image in format and points the mipmaps at
    // its levels, whose sizes were checked.
    bool adoptPVRLevels(const unsigned char* pixels, int64_t available, const int32_t* sizes, int count,
                        uint32_t width, uint32_t height, PixelFormat format);
    // The DDS and KTX levels: kept compressed when the texture can take the format as it is,
    // else decoded to RGBA8888. levelGap bytes separate one level from the next.
    bool initWithBlockLevels(const unsigned char* blocks, ssize_t blocksLen, int width, int height, int levels,
                             int blockBytes, int levelGap, PixelFormat compressedFormat, int decodeType, bool atitc);
};

} // namespace kaze
