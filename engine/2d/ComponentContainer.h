#pragma once

#include "2d/Component.h"
#include "base/Map.h"

#include <string>

namespace kaze {

class Node;

// The components of one node, by name. Owned by the node, which deletes it; holds one
// reference to each component.
class ComponentContainer
{
public:
    explicit ComponentContainer(Node* owner);
    // Releases the components still held, without calling their onExit.
    virtual ~ComponentContainer();
    ComponentContainer(const ComponentContainer&) = delete;
    ComponentContainer& operator=(const ComponentContainer&) = delete;

    // Null when no component has the name.
    virtual Component* get(const std::string& name) const;
    // False, leaving the component untouched, when one of the same name is held already.
    // Otherwise the component gets the owner and its onEnter runs at once.
    virtual bool add(Component* component);
    // False when no component has the name; otherwise onExit, no owner, released.
    virtual bool remove(const std::string& name);
    // Every component leaves as remove does; the owner's per-frame update is unscheduled too.
    virtual void removeAll();
    // Each component's update with the frame time.
    virtual void visit(float dt);

    bool isEmpty() const { return !_components || _components->empty(); }

private:
    // Made on the first add; none again after removeAll.
    Map<std::string, Component*>* _components = nullptr;
    Node* _owner; // not retained
};

} // namespace kaze
