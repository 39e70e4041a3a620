// Tile maps: a 200 x 200 orthogonal map of 32 x 32 tiles, its layer in zlib-compressed base64,
// headless at 320 x 480 on Mesa.
//   BM_LoadAndBuild: reading the file, inflating the layer and building its 40000 tile quads
//     (the tileset's texture stays cached after the first pass, as it would in a game).
//   BM_DrawFrame: one frame of the whole map (its one batch command, the upload of the quads and
//     the fill), finished with glFinish; "draw_calls" is what the renderer issued per frame.
#include "DrawingEngine.h"

#include "2d/Node.h"
#include "2d/TMXLayer.h"
#include "2d/TMXTiledMap.h"
#include "base/AutoreleasePool.h"
#include "base/MatrixStacks.h"
#include "platform/Application.h"
#include "platform/Configuration.h"
#include "platform/FileUtils.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"
#include "support/ImageFiles.h"
#include "support/ScopedEngineContext.h"
#include "support/TMXFiles.h"
#include "support/TestFiles.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace kaze;

namespace {

constexpr int kMapSide = 200;
constexpr int kTileSide = 32;
// The tileset: 8 x 8 tiles of 32 x 32 pixels.
constexpr int kTilesetSide = 256;

// The map and its tileset written once into a folder of their own; answers the map's path.
const std::string& mapFile()
{
    static const std::string path = [] {
        char folder[] = "/tmp/kaze-bench-tilemap-XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        const std::filesystem::path dir = folder;
        const imagefiles::Bytes png = imagefiles::encodePng(kTilesetSide, kTilesetSide,
                                                            imagefiles::pattern(kTilesetSide, kTilesetSide, 4),
                                                            imagefiles::PngOptions());
        test::writeFileBytes(dir / "tiles.png", std::string(png.begin(), png.end()));

        std::vector<uint32_t> gids(static_cast<size_t>(kMapSide * kMapSide));
        uint32_t seed = 12345;
        for (uint32_t& gid : gids) {
            seed = seed * 1664525u + 1013904223u;
            gid = 1 + (seed >> 16) % 64;
        }
        namespace tmx = tmxfiles;
        test::writeFileBytes(dir / "map.tmx",
                             tmx::map("orthogonal", kMapSide, kMapSide, kTileSide, kTileSide,
                                      tmx::tileset(1, "tiles", kTileSide, kTileSide, "tiles.png", kTilesetSide,
                                                   kTilesetSide)
                                          + tmx::layer("ground", kMapSide, kMapSide, tmx::data(gids, tmx::Encoding::Zlib))));
        return (dir / "map.tmx").string();
    }();
    return path;
}

// The engine's services as the Director sets them up: renderer, 2D projection, texture cache.
using Engine = benchgl::DrawingEngine;

void BM_LoadAndBuild(benchmark::State& state)
{
    if (!benchgl::requireContext(state))
        return;
    Engine engine;
    const std::string& path = mapFile();
    int64_t quads = 0;
    for (auto _ : state) {
        TMXTiledMap* map = TMXTiledMap::create(path);
        if (!map) {
            state.SkipWithError("the map did not load");
            return;
        }
        quads = static_cast<TMXLayer*>(map->getChildByTag(0))->getTextureAtlas()->getTotalQuads();
        state.PauseTiming();
        AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
    state.counters["tiles"] = static_cast<double>(quads);
}

void BM_DrawFrame(benchmark::State& state)
{
    if (!benchgl::requireContext(state))
        return;
    Engine engine;
    TMXTiledMap* map = TMXTiledMap::create(mapFile());
    if (!map) {
        state.SkipWithError("the map did not load");
        return;
    }
    map->retain();
    ssize_t drawCalls = 0;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        map->visit(engine.renderer(), Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
        engine.renderer()->render();
        drawCalls = engine.renderer()->getDrawnBatches();
        benchgl::finishFrame();
    }
    map->release();
    state.counters["draw_calls"] = static_cast<double>(drawCalls);
    state.counters["tiles"] = kMapSide * kMapSide;
}

} // namespace

BENCHMARK(BM_LoadAndBuild)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The engine's programs take the allocator step of start-up: so does this one.
int main(int argc, char** argv)
{
    kaze::Application::tuneAllocatorForDrawing();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(std::filesystem::path(mapFile()).parent_path());
    return 0;
}
