/*
 * Keeps a node's components in a name-keyed map that is made on the first add. Each component's
 * onEnter runs when it is added, its onExit when it is removed, and its update on every visit.
 */
#include "2d/ComponentContainer.h"

#include "2d/Component.h"
#include "2d/Node.h"

namespace kaze {

ComponentContainer::ComponentContainer(Node* owner)
    : _owner(owner)
{
}

ComponentContainer::~ComponentContainer()
{
    delete _components;
}

Component* ComponentContainer::get(const std::string& name) const
{
    return _components ? _components->at(name) : nullptr;
}

bool ComponentContainer::add(Component* component)
{
    if (!_components)
        _components = new Map<std::string, Component*>();
    if (_components->find(component->getName()) != _components->end())
        return false;
    // The owner is set before onEnter, so the hook can reach its node.
    component->setOwner(_owner);
    _components->insert(component->getName(), component);
    component->onEnter();
    return true;
}

bool ComponentContainer::remove(const std::string& name)
{
    if (!_components)
        return false;
    auto it = _components->find(name);
    if (it == _components->end())
        return false;
    // The pointer is taken before onExit runs, while the map still holds its reference.
    Component* component = it->second;
    component->onExit();
    component->setOwner(nullptr);
    // onExit may have changed the map: erase by name.
    _components->erase(name);
    return true;
}

void ComponentContainer::removeAll()
{
    if (!_components)
        return;
    // All components are told to leave before the map, and the references it holds, are deleted.
    for (auto& entry : *_components) {
        entry.second->onExit();
        entry.second->setOwner(nullptr);
    }
    delete _components;
    _components = nullptr;
    _owner->unscheduleUpdate();
}

void ComponentContainer::visit(float dt)
{
    if (!_components)
        return;
    // A component may let go of the last reference to its node.
    if (_owner)
        _owner->retain();
    for (auto& entry : *_components)
        entry.second->update(dt);
    if (_owner)
        _owner->release();
}

} // namespace kaze
