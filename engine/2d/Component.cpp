/*
 * Gives components their default hooks. Enter, exit and update each forward an event to the
 * JavaScript engine for script-bound components, and do nothing else.
 */
#include "2d/Component.h"

#include "base/ScriptSupport.h"

namespace kaze {

namespace {

// Tells a script binding about a component's enter (0), exit (1) or update (2), unless the call
// comes from the script itself.
void sendComponentEvent(Component* component, int scriptType, int action)
{
    if (scriptType != kScriptTypeJavascript)
        return;
    ScriptEngine* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    // A call that came from the script clears the flag and sends nothing, so the script is not
    // told about its own call.
    if (engine->isCalledFromScript()) {
        engine->setCalledFromScript(false);
        return;
    }
    BasicScriptData data{component, &action};
    ScriptEvent event{kComponentEvent, &data};
    engine->sendEvent(&event);
}

} // namespace

Component* Component::create()
{
    auto* component = new Component();
    if (component->init()) {
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

Component::Component()
{
    // Without a script engine, the type keeps its default of 0.
    if (ScriptEngine* engine = ScriptEngineManager::getInstance()->getScriptEngine())
        _scriptType = engine->getScriptType();
}

Component::~Component() = default;

void Component::onEnter()
{
    sendComponentEvent(this, _scriptType, 0);
}

void Component::onExit()
{
    sendComponentEvent(this, _scriptType, 1);
}

void Component::update(float)
{
    sendComponentEvent(this, _scriptType, 2);
}

} // namespace kaze
