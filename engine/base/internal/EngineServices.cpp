/*
 * Fetches the texture cache from the current engine context, writing a log line that names the
 * asking code when there is none.
 */
#include "base/internal/EngineServices.h"

#include "base/Log.h"

namespace kaze {
namespace engineServices {

TextureCache* textureCache(const char* user)
{
    const EngineContext* engine = EngineContext::current();
    TextureCache* cache = engine ? engine->getTextureCache() : nullptr;
    if (!cache)
        log("%s: the engine has no texture cache", user);
    return cache;
}

} // namespace engineServices
} // namespace kaze
