#pragma once

// The engine's drawing services for the benchmarks that draw without a Director: a renderer
// and a texture cache over the headless context's 320 x 480 window with 2-D matrices, installed
// as the engine for as long as this lives. Made once the context is current; gone before it,
// taking the programs and the GL state cache with it.

#include "HeadlessGL.h"

#include "base/AutoreleasePool.h"
#include "base/MatrixStacks.h"
#include "platform/Configuration.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCache.h"
#include "support/ScopedEngineContext.h"

#include <memory>
#include <optional>

namespace benchgl {

class DrawingEngine
{
public:
    DrawingEngine()
    {
        kaze::Configuration::getInstance()->gatherGPUInfo();
        // What an earlier engine of the same process left in the GL state cache is not ours.
        kaze::glStateInvalidateCache();
        _stacks.setProjection(kaze::MatrixStacks::Projection::_2D, kaze::Size(kWidth, kHeight));
        _renderer = std::make_unique<kaze::Renderer>();
        _cache = new kaze::TextureCache();
        _engine.emplace();
        _engine->renderer = _renderer.get();
        _engine->matrixStacks = &_stacks;
        _engine->textureCache = _cache;
        _engine->winSize = kaze::Size(kWidth, kHeight);
        _renderer->initGLView();
    }
    ~DrawingEngine()
    {
        pool()->clear();
        _engine.reset();
        _renderer.reset();
        _cache->release();
        kaze::GLProgramStateCache::destroyInstance();
        kaze::GLProgramCache::destroyInstance();
        kaze::glStateInvalidateCache();
    }
    DrawingEngine(const DrawingEngine&) = delete;
    DrawingEngine& operator=(const DrawingEngine&) = delete;

    kaze::Renderer* renderer() const { return _renderer.get(); }
    // The pool the objects made while drawing go into.
    static kaze::AutoreleasePool* pool() { return kaze::AutoreleasePoolStack::getInstance()->getCurrentPool(); }

private:
    kaze::MatrixStacks _stacks;
    std::unique_ptr<kaze::Renderer> _renderer;
    kaze::TextureCache* _cache = nullptr;
    std::optional<ScopedEngineContext> _engine;
};

} // namespace benchgl
