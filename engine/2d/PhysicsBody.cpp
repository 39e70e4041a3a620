/*
 * Creates autoreleased physics bodies and detaches a body from its world, when it has one.
 */
#include "2d/PhysicsBody.h"

#include "2d/PhysicsWorld.h"

namespace kaze {

PhysicsBody* PhysicsBody::create()
{
    auto* body = new PhysicsBody();
    body->autorelease();
    return body;
}

void PhysicsBody::removeFromWorld()
{
    if (_world)
        _world->removeBody(this);
}

} // namespace kaze
