#pragma once

namespace kaze {

class Ref;
class Node;

enum ScriptType { kScriptTypeNone = 0, kScriptTypeLua = 1, kScriptTypeJavascript = 2 };

// Kinds of events a node, menu item, layer or component would send to a script binding.
enum ScriptEventType {
    kNodeEvent = 0,
    kMenuClickedEvent = 1,
    kScheduleEvent = 3,
    kTouchEvent = 4,
    kTouchesEvent = 5,
    kKeypadEvent = 6,
    kAccelerometerEvent = 7,
    kCommonEvent = 9,
    kComponentEvent = 10,
};

// Action codes of node events.
enum ScriptNodeAction {
    kNodeOnEnter = 0,
    kNodeOnExit = 1,
    kNodeOnEnterTransitionDidFinish = 2,
    kNodeOnExitTransitionDidStart = 3,
    kNodeOnCleanup = 4,
};

struct BasicScriptData
{
    void* nativeObject;
    void* value;
};

// The data of a common event (kCommonEvent): the script handler, the event's name, the object
// it comes from and that object's class name.
struct CommonScriptData
{
    int handler;
    char eventName[64];
    Ref* eventSource;
    char eventSourceClassName[64];
};

struct ScriptEvent
{
    int type;
    void* data;
};

// Interface of a script binding. No binding exists in this system; the slot is kept so that
// nodes and objects can tell one about their lifecycle.
class ScriptEngine
{
public:
    virtual ~ScriptEngine() = default;
    virtual int getScriptType() { return kScriptTypeNone; }
    virtual void removeScriptObjectByObject(Ref* object) = 0;
    virtual void removeScriptHandler(int handler) = 0;
    virtual int sendEvent(ScriptEvent* event) = 0;
    virtual void setCalledFromScript(bool called) = 0;
    virtual bool isCalledFromScript() = 0;
};

class ScriptEngineManager
{
public:
    static ScriptEngineManager* getInstance();
    static void destroyInstance();

    ScriptEngine* getScriptEngine() const { return _scriptEngine; }
    // Takes ownership; replaces (and deletes) any engine set before.
    void setScriptEngine(ScriptEngine* engine);
    void removeScriptEngine();

    // The node event {node, action} to the installed engine: true when its sendEvent answered
    // non-zero. With no engine installed every sender answers false and does nothing.
    static bool sendNodeEvent(Node* node, int action);
    // As sendNodeEvent, but false without sending while the engine reports a call from script.
    static bool sendNodeEventUnlessFromScript(Node* node, int action);
    // While the engine reports a call from script: clears that flag and answers false without
    // sending; otherwise as sendNodeEvent.
    static bool sendNodeEventResetting(Node* node, int action);
    // Whether a script engine took the node event: false with no engine installed, else as
    // sendNodeEvent. Nodes owned by a script ask it before doing their own work.
    static bool sendNodeEventChecked(Node* node, int action);

private:
    ScriptEngineManager() = default;
    ~ScriptEngineManager();
    ScriptEngine* _scriptEngine = nullptr;
};

} // namespace kaze
