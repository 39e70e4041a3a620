#pragma once

#include "2d/Node.h"

namespace kaze {

class PhysicsWorld;

// The root node the Director runs. It fills the window, is centred on its anchor and is what
// every attached node reaches through getScene.
class Scene : public Node
{
public:
    static Scene* create();

    // The content size becomes the window size in points.
    bool init() override;
    std::string getDescription() const override;

    void addChildWithTag(Node* child, int localZOrder, int tag) override;
    void addChildWithName(Node* child, int localZOrder, const std::string& name) override;
    Scene* getScene() const override { return const_cast<Scene*>(this); }
    void update(float dt) override;

    // Owned; null unless a physics world was given to the scene.
    PhysicsWorld* getPhysicsWorld() const { return _physicsWorld; }
    // Adds every body of the node's subtree to the physics world, when there is one.
    void addChildToPhysicsWorld(Node* child);

protected:
    Scene();
    ~Scene() override;

    PhysicsWorld* _physicsWorld = nullptr;
};

} // namespace kaze
