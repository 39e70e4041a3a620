/*
 * Keeps one lazily created manager that owns at most one script engine and forwards node lifecycle
 * events to it; every sender returns false when no engine is installed.
 */
#include "base/ScriptSupport.h"

namespace kaze {

namespace {
ScriptEngineManager* g_scriptManager = nullptr;
} // namespace

ScriptEngineManager* ScriptEngineManager::getInstance()
{
    // Created on first use; after destroyInstance the next call creates a new, empty manager.
    if (!g_scriptManager)
        g_scriptManager = new ScriptEngineManager();
    return g_scriptManager;
}

void ScriptEngineManager::destroyInstance()
{
    delete g_scriptManager;
    g_scriptManager = nullptr;
}

ScriptEngineManager::~ScriptEngineManager()
{
    removeScriptEngine();
}

void ScriptEngineManager::setScriptEngine(ScriptEngine* engine)
{
    // Setting the current engine again must not delete it.
    if (engine == _scriptEngine)
        return;
    removeScriptEngine();
    _scriptEngine = engine;
}

void ScriptEngineManager::removeScriptEngine()
{
    delete _scriptEngine;
    _scriptEngine = nullptr;
}

bool ScriptEngineManager::sendNodeEvent(Node* node, int action)
{
    ScriptEngine* engine = getInstance()->_scriptEngine;
    if (!engine)
        return false;
    // data points at the local action, so the engine may read it only during sendEvent.
    BasicScriptData data{node, &action};
    ScriptEvent event{kNodeEvent, &data};
    return engine->sendEvent(&event) != 0;
}

bool ScriptEngineManager::sendNodeEventUnlessFromScript(Node* node, int action)
{
    ScriptEngine* engine = getInstance()->_scriptEngine;
    if (!engine || engine->isCalledFromScript())
        return false;
    return sendNodeEvent(node, action);
}

bool ScriptEngineManager::sendNodeEventResetting(Node* node, int action)
{
    ScriptEngine* engine = getInstance()->_scriptEngine;
    if (!engine)
        return false;
    if (engine->isCalledFromScript()) {
        // The flag is reset here, unlike in sendNodeEventUnlessFromScript, so only this event is
        // skipped.
        engine->setCalledFromScript(false);
        return false;
    }
    return sendNodeEvent(node, action);
}

bool ScriptEngineManager::sendNodeEventChecked(Node* node, int action)
{
    return sendNodeEvent(node, action);
}

} // namespace kaze
