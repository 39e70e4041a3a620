// Decode cost of the two library formats the engine mostly loads, in milliseconds per
// megapixel (the "ms/MP" counter), on a 1024 x 1024 picture encoded on the spot.
#include "platform/Image.h"
#include "support/ImageFiles.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

using namespace kaze;
using namespace kaze::imagefiles;

namespace {

constexpr int kSide = 1024;

// Smooth shading with a little texture, closer to artwork than noise or flat colour.
Bytes picture(int channels)
{
    // One byte per channel with no row padding, for example 1024 x 1024 x 4 = 4,194,304 bytes for
    // RGBA; the size_t cast comes before the multiply.
    Bytes out(static_cast<size_t>(kSide) * kSide * channels);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            for (int c = 0; c < channels; ++c) {
                const double wave = std::sin((x + 3 * c) * 0.02) * std::cos(y * 0.015 + c) * 100.0;
                // The wave stays within -100 to 100 and the texture term adds 0 to 8, so the value
                // ranges from about 28 to 236 before the mask.
                const int value = 128 + static_cast<int>(wave) + ((x * 7 + y * 13) % 9);
                // Channel 3 (alpha) is a diagonal ramp instead, for example x = 10, y = 20 gives
                // 255 - 30 = 225.
                out[(static_cast<size_t>(y) * kSide + x) * channels + c] =
                    static_cast<unsigned char>(c == 3 ? 255 - (x + y) % 256 : value & 0xFF);
            }
        }
    }
    return out;
}

void decodeFile(benchmark::State& state, const Bytes& file)
{
    // This clock spans the whole loop, so ms/MP also includes each Image's allocation and release,
    // independent of the library's own timer.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto* image = new Image();
        const bool ok = image->initWithImageData(file.data(), static_cast<ssize_t>(file.size()));
        benchmark::DoNotOptimize(ok);
        if (!ok)
            state.SkipWithError("the picture did not decode");
        image->release();
    }
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    const double megapixels = kSide * kSide / 1e6;
    // Worked example: 10 iterations taking 50 ms give 50 / (10 x 1.048576) ≈ 4.77 ms/MP.
    state.counters["ms/MP"] = elapsed.count() / (static_cast<double>(state.iterations()) * megapixels);
    state.counters["file_KB"] = static_cast<double>(file.size()) / 1024.0;
}

void PngRgbaDecode(benchmark::State& state)
{
    // Static, so the picture is built and encoded only once, on the first call; any later run of
    // this benchmark reuses the same bytes.
    static const Bytes file = encodePng(kSide, kSide, picture(4), PngOptions{});
    decodeFile(state, file);
}
BENCHMARK(PngRgbaDecode)->Unit(benchmark::kMillisecond);

void PngRgbDecode(benchmark::State& state)
{
    PngOptions rgb;
    // PNG colour type 2 is truecolour without alpha, matching the three channels that picture(3)
    // fills.
    rgb.colorType = 2;
    // The options are read only when the static file is first encoded, so changing them later has
    // no effect.
    static const Bytes file = encodePng(kSide, kSide, picture(3), rgb);
    decodeFile(state, file);
}
BENCHMARK(PngRgbDecode)->Unit(benchmark::kMillisecond);

void JpegRgbDecode(benchmark::State& state)
{
    static const Bytes file = encodeJpeg(kSide, kSide, 3, picture(3), 90);
    decodeFile(state, file);
}
BENCHMARK(JpegRgbDecode)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
