// One libFuzzer target per image reader: KAZE_FUZZ_KIND names the reader that gets the input
// ("image" goes through the whole entry point: unwrapping, detection, every loader).
#include "platform/Configuration.h"
#include "platform/Image.h"
#include "platform/TGAReader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace kaze;

namespace {

constexpr const char* kKind = KAZE_FUZZ_KIND;

bool is(const char* kind)
{
    return std::strcmp(kKind, kind) == 0;
}

class FuzzedImage : public Image
{
public:
    bool load(const unsigned char* data, ssize_t size)
    {
        if (is("png"))
            return initWithPngData(data, size);
        if (is("jpeg"))
            return initWithJpgData(data, size);
        if (is("tiff"))
            return initWithTiffData(data, size);
        if (is("webp"))
            return initWithWebpData(data, size);
        if (is("pvr"))
            return initWithPVRData(data, size);
        if (is("pkm"))
            return initWithETCData(data, size);
        if (is("dds"))
            return initWithS3TCData(data, size);
        if (is("ktx"))
            return initWithATITCData(data, size);
        if (is("tga")) {
            TGAImage* tga = tgaLoadBuffer(data, size, MAX_SIDE);
            const bool ok = tga != nullptr && tga->status == TGA_OK && initWithTGAData(tga);
            tgaDestroy(tga);
            return ok;
        }
        return initWithImageData(data, size);
    }

    // What every successful load promises its texture: levels inside the pixel data, and enough
    // bytes for the first level of an uncompressed format.
    void check() const
    {
        const unsigned char* begin = _data;
        const unsigned char* end = _data + _dataLen;
        for (int i = 0; i < _numberOfMipmaps; ++i) {
            const MipmapInfo& level = _mipmaps[i];
            if (level.address < begin || level.len < 0 || level.address + level.len > end)
                __builtin_trap();
        }
        const PixelFormatInfo* info = findPixelFormatInfo(_renderFormat);
        if (info != nullptr && !info->compressed &&
            _dataLen < static_cast<ssize_t>(_width) * _height * info->bpp / 8)
            __builtin_trap();
        // Touch every byte: the sanitizer then checks the whole buffer is ours.
        volatile unsigned sum = 0;
        for (ssize_t i = 0; i < _dataLen; ++i)
            sum = sum + _data[i];
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The PVR reader also takes the paths a context with every capability opens. The JPEG and
    // WebP decoders would spend most runs on the 16k-pixel sides mutated headers declare; the
    // side limit is checked the same way at 1024, and runs stay fast.
    const bool pvr = is("pvr");
    if (pvr || is("jpeg") || is("webp")) {
        Configuration::GPUInfo info;
        info.vendor = info.renderer = info.version = "fuzz";
        if (pvr)
            info.extensions = "GL_IMG_texture_compression_pvrtc GL_IMG_texture_format_BGRA888";
        info.maxTextureSize = pvr ? Image::MAX_SIDE : 1024;
        Configuration::getInstance()->applyGPUInfo(info);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* image = new FuzzedImage();
    if (image->load(data, static_cast<ssize_t>(size)))
        image->check();
    image->release();
    return 0;
}
