/*
 * Out-of-line destructor and the default applicationWillTerminate of the application protocol;
 * subclasses need not override that hook.
 */
#include "platform/ApplicationProtocol.h"

#include "base/AutoreleasePool.h"
#include "base/ScriptSupport.h"

namespace kaze {

ApplicationProtocol::~ApplicationProtocol()
{
    ScriptEngineManager::destroyInstance();
    AutoreleasePoolStack::destroyInstance();
}

void ApplicationProtocol::applicationWillTerminate()
{
}

} // namespace kaze
