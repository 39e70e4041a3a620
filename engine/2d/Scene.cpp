/*
 * The root node fills the window and may own a physics world. Its add overrides register every
 * physics body in the added subtree with that world, and its update advances the world after the
 * node's own update.
 */
#include "2d/Scene.h"

#include "2d/PhysicsBody.h"
#include "2d/PhysicsWorld.h"

namespace kaze {

Scene* Scene::create()
{
    auto* scene = new Scene();
    if (scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

Scene::Scene()
{
    _ignoreAnchorPointForPosition = true;
    Node::setAnchorPoint(Vec2(0.5f, 0.5f));
}

Scene::~Scene()
{
    // Deleting the world also clears the world link of every body it still holds.
    delete _physicsWorld;
}

bool Scene::init()
{
    // Without a window size the content size is zero.
    setContentSize(engineWinSize().value_or(Size::ZERO));
    return true;
}

std::string Scene::getDescription() const
{
    return "<Scene | tag = " + std::to_string(_tag) + ">";
}

void Scene::addChildWithTag(Node* child, int localZOrder, int tag)
{
    Node::addChildWithTag(child, localZOrder, tag);
    // Registration follows the base add; addBody skips bodies already in the world, so adding a
    // subtree again registers nothing twice.
    addChildToPhysicsWorld(child);
}

void Scene::addChildWithName(Node* child, int localZOrder, const std::string& name)
{
    Node::addChildWithName(child, localZOrder, name);
    addChildToPhysicsWorld(child);
}

void Scene::update(float dt)
{
    Node::update(dt);
    if (_physicsWorld)
        _physicsWorld->update(dt);
}

void Scene::addChildToPhysicsWorld(Node* child)
{
    if (!_physicsWorld)
        return;
    if (PhysicsBody* body = child->getPhysicsBody())
        _physicsWorld->addBody(body);
    // Walks the ordinary children depth first, each node's own body before those of its children.
    for (Node* grandChild : child->getChildren())
        addChildToPhysicsWorld(grandChild);
}

} // namespace kaze
