/*
 * Keeps a list of bodies and each body's link back to the world: adding and removing keep both in
 * step, and destruction clears every link still held.
 */
#include "2d/PhysicsWorld.h"

#include "2d/PhysicsBody.h"

namespace kaze {

PhysicsWorld::~PhysicsWorld()
{
    for (PhysicsBody* body : _bodies)
        body->setWorld(nullptr);
}

void PhysicsWorld::addBody(PhysicsBody* body)
{
    if (!body || _bodies.contains(body))
        return;
    body->setWorld(this);
    _bodies.pushBack(body);
}

void PhysicsWorld::removeBody(PhysicsBody* body)
{
    if (!body || !_bodies.contains(body))
        return;
    body->setWorld(nullptr);
    _bodies.eraseObject(body);
}

void PhysicsWorld::update(float)
{
}

} // namespace kaze
