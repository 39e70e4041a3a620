/*
 * Answers questions about texture pixel formats. A table built once gives each uncompressed and
 * PVRTC format its GL upload enums and bits per pixel. The compressed formats without a row get
 * one atomic flag each, saying whether the GL context can take them. The flags start false and are
 * set by setCanUploadCompressed and read by canUploadCompressed; being atomic, they may be read on
 * a thread other than the setter's, such as an image decoding on a loader thread.
 */
#include "platform/PixelFormat.h"

#include <GLES2/gl2ext.h>

#include <atomic>

namespace kaze {

namespace {

// Fills the format and type of the PVRTC rows, which have none: a compressed upload names only its
// internal format.
constexpr GLenum kNoGLEnum = static_cast<GLenum>(-1);

// One flag per compressed format that has no row of its own (S3TC_DXT1 to ATC_INTERPOLATED_ALPHA).
constexpr int kFirstRowless = static_cast<int>(PixelFormat::S3TC_DXT1);
// Flags are indexed by enum value minus kFirstRowless, which takes every format from S3TC_DXT1 to
// ATC_INTERPOLATED_ALPHA to be numbered in one run; in static storage they start false.
constexpr int kLastRowless = static_cast<int>(PixelFormat::ATC_INTERPOLATED_ALPHA);
std::atomic<bool> g_canUpload[kLastRowless - kFirstRowless + 1];

} // namespace

const PixelFormatInfoMap& getPixelFormatInfoMap()
{
    // A function-local static, built once on the first call, even when threads call at the same
    // time.
    static const PixelFormatInfoMap table = {
        {PixelFormat::BGRA8888, {GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 32, false, true}},
        {PixelFormat::RGBA8888, {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, true}},
        {PixelFormat::RGBA4444, {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false, true}},
        {PixelFormat::RGB5A1, {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false, true}},
        {PixelFormat::RGB565, {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false, false}},
        {PixelFormat::RGB888, {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24, false, false}},
        {PixelFormat::A8, {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false, false}},
        {PixelFormat::I8, {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, false}},
        {PixelFormat::AI88, {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false, true}},
        {PixelFormat::PVRTC2, {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, kNoGLEnum, kNoGLEnum, 2, true, false}},
        {PixelFormat::PVRTC2A, {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, kNoGLEnum, kNoGLEnum, 2, true, true}},
        {PixelFormat::PVRTC4, {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, kNoGLEnum, kNoGLEnum, 4, true, false}},
        {PixelFormat::PVRTC4A, {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, kNoGLEnum, kNoGLEnum, 4, true, true}},
    };
    return table;
}

const PixelFormatInfo* findPixelFormatInfo(PixelFormat format)
{
    const PixelFormatInfoMap& table = getPixelFormatInfoMap();
    const auto row = table.find(format);
    // Null for a format without a row, such as S3TC_DXT1.
    return row == table.end() ? nullptr : &row->second;
}

bool isCompressedPixelFormat(PixelFormat format)
{
    // Relies on the enum order: every compressed format lies from PVRTC4 to
    // ATC_INTERPOLATED_ALPHA.
    return format >= PixelFormat::PVRTC4 && format <= PixelFormat::ATC_INTERPOLATED_ALPHA;
}

bool canUploadCompressed(PixelFormat format)
{
    const int index = static_cast<int>(format);
    // A format outside the flagged run has no flag and answers false.
    if (index < kFirstRowless || index > kLastRowless)
        return false;
    // Acquire pairs with the release store in setCanUploadCompressed, so a reader that sees true
    // also sees what the setting thread wrote before the store.
    return g_canUpload[index - kFirstRowless].load(std::memory_order_acquire);
}

void setCanUploadCompressed(PixelFormat format, bool supported)
{
    const int index = static_cast<int>(format);
    // A format outside the flagged run is ignored.
    if (index >= kFirstRowless && index <= kLastRowless)
        g_canUpload[index - kFirstRowless].store(supported, std::memory_order_release);
}

} // namespace kaze
