#pragma once

#include "base/Ref.h"

#include <string>

namespace kaze {

class Node;

// A named piece of behaviour attached to a node instead of being a subclass of it. The node's
// component container owns it by its name, tells it when it joins (onEnter) and leaves
// (onExit), and passes it the frame time while the node's own per-frame update is scheduled.
class Component : public Ref
{
public:
    static Component* create();

    ~Component() override;

    virtual bool init() { return true; }
    virtual void onEnter();
    virtual void onExit();
    virtual void update(float dt);
    // A hook for subclasses that save themselves.
    virtual bool serialize(void*) { return true; }
    // Not consulted by the container: a disabled component still receives its calls.
    virtual bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }

    const std::string& getName() const { return _name; }
    // The key the owner's container keeps the component under; set it before adding.
    void setName(const std::string& name) { _name = name; }
    Node* getOwner() const { return _owner; }
    void setOwner(Node* owner) { _owner = owner; }

protected:
    Component();

    Node* _owner = nullptr; // not retained
    std::string _name;
    bool _enabled = true;
    int _scriptType = 0;
};

} // namespace kaze
