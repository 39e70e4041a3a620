// Cost of converting decoded pixels to the format a texture asks for, per megapixel: done once
// for every image that is uploaded in a format other than its own.
#include "renderer/Texture2D.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

using namespace kaze;

namespace {

constexpr int kSide = 1024; // one megapixel

// Builds one megapixel of `from` pixels, then times converting them to `to`, reporting pixels and
// input bytes per second.
void ConvertPixels(benchmark::State& state, PixelFormat from, PixelFormat to)
{
    // Integer division by 8, so a format with fewer than 8 bits per pixel would give a zero-length
    // buffer.
    const int bytesPerPixel = static_cast<int>(Texture2D::getBitsPerPixelForFormat(from)) / 8;
    std::vector<unsigned char> pixels(static_cast<size_t>(kSide) * kSide * bytesPerPixel);
    // The bytes wrap modulo 256 (i = 0, 1, 2 give 11, 48, 85), so the input varies from byte to
    // byte.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>(i * 37 + 11);
    for (auto _ : state) {
        unsigned char* out = nullptr;
        ssize_t outLen = 0;
        Texture2D::convertDataToFormat(pixels.data(), static_cast<ssize_t>(pixels.size()), from, to, &out, &outLen);
        benchmark::DoNotOptimize(out);
        // The conversion can hand back the input buffer itself; only a separate output is freed,
        // and with std::free.
        if (out != pixels.data())
            std::free(out);
    }
    // Items are pixels, 1024 x 1024 = 1,048,576 per iteration; bytes count the source buffer, so
    // they scale with the `from` format.
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(pixels.size()));
}

BENCHMARK_CAPTURE(ConvertPixels, RGBA8888_to_RGBA4444, PixelFormat::RGBA8888, PixelFormat::RGBA4444)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ConvertPixels, RGBA8888_to_RGB5A1, PixelFormat::RGBA8888, PixelFormat::RGB5A1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ConvertPixels, RGBA8888_to_RGB565, PixelFormat::RGBA8888, PixelFormat::RGB565)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ConvertPixels, RGBA8888_to_AI88, PixelFormat::RGBA8888, PixelFormat::AI88)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ConvertPixels, RGB888_to_RGBA8888, PixelFormat::RGB888, PixelFormat::RGBA8888)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ConvertPixels, I8_to_RGBA8888, PixelFormat::I8, PixelFormat::RGBA8888)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
