#include "base/Ref.h"

#include "base/AutoreleasePool.h"
#include "base/ScriptSupport.h"

#include <atomic>

namespace kaze {

namespace {
// Process-wide object id counter: the first object gets 1; wraps after 2^32 objects. Atomic
// because a few engine objects are made off the main thread (the audio start-up, the texture
// loader's images), and a torn increment would hand two objects the same id.
std::atomic<uint32_t> g_objectCount{0};
} // namespace

Ref::Ref()
    : _id(g_objectCount.fetch_add(1, std::memory_order_relaxed) + 1)
{
}

Ref::~Ref()
{
    ScriptEngine* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    if (!engine)
        return;
    if (_scriptId != 0 || engine->getScriptType() == kScriptTypeJavascript)
        engine->removeScriptObjectByObject(this);
}

void Ref::release()
{
    if (--_referenceCount == 0)
        delete this;
}

Ref* Ref::autorelease()
{
    AutoreleasePoolStack::getInstance()->getCurrentPool()->addObject(this);
    return this;
}

} // namespace kaze
