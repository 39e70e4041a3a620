#pragma once

#include "2d/PhysicsBody.h"
#include "base/Vector.h"

namespace kaze {

// The bodies of one scene. The world retains its bodies and links each to itself while it
// holds it.
class PhysicsWorld
{
public:
    PhysicsWorld() = default;
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // A body already in the world is not added twice.
    void addBody(PhysicsBody* body);
    // Unlinks the body from the world; nothing for a body it does not hold.
    void removeBody(PhysicsBody* body);
    const Vector<PhysicsBody*>& getBodies() const { return _bodies; }

    // One step of the world's clock; there is no simulation to run.
    void update(float dt);

private:
    Vector<PhysicsBody*> _bodies;
};

} // namespace kaze
