#pragma once

#include "base/Ref.h"
#include "math/Vec2.h"

namespace kaze {

class Node;
class PhysicsWorld;

// The body a node may carry into a scene's physics world. Nothing in the engine simulates it:
// the node keeps its position, rotation and scale in step, and the world keeps the bodies.
class PhysicsBody : public Ref
{
public:
    static PhysicsBody* create();

    // The node that carries the body; not retained.
    Node* getNode() const { return _node; }
    void setNode(Node* node) { _node = node; }

    // The world the body belongs to, or null; not retained.
    PhysicsWorld* getWorld() const { return _world; }
    void setWorld(PhysicsWorld* world) { _world = world; }

    // Takes the body out of its world; nothing for a body that belongs to none.
    void removeFromWorld();

    // While set, the node's position (rotation) setters leave the body alone.
    bool isPositionResetTag() const { return _positionResetTag; }
    void setPositionResetTag(bool tag) { _positionResetTag = tag; }
    bool isRotationResetTag() const { return _rotationResetTag; }
    void setRotationResetTag(bool tag) { _rotationResetTag = tag; }

    const Vec2& getPosition() const { return _position; }
    void setPosition(const Vec2& position) { _position = position; }
    float getRotation() const { return _rotation; }
    void setRotation(float degrees) { _rotation = degrees; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    void setScale(float scaleX, float scaleY)
    {
        _scaleX = scaleX;
        _scaleY = scaleY;
    }

private:
    PhysicsBody() = default;

    Node* _node = nullptr;
    PhysicsWorld* _world = nullptr;
    bool _positionResetTag = false;
    bool _rotationResetTag = false;
    Vec2 _position;
    float _rotation = 0.0f;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
};

} // namespace kaze
