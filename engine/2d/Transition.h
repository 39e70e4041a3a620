#pragma once

#include "2d/Scene.h"

namespace kaze {

// A scene that stands between the running (outgoing) scene and an incoming scene for a fixed
// time: it draws both, keeps events switched off while it runs, makes the enter and exit calls
// of both scenes, and finally has the incoming scene put in its place. Subclasses animate the
// change and call finish when it is over.
class TransitionScene : public Scene
{
public:
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    // Which scene is drawn on top; the incoming one unless a subclass says otherwise.
    virtual void sceneOrder();

    // Shows the incoming scene and hides the outgoing one.
    void hideOutShowIn();
    // Puts both scenes back in place and, at a following scheduler update, hands over to the
    // incoming scene.
    void finish();

    Scene* getInScene() const { return _inScene; }
    Scene* getOutScene() const { return _outScene; }
    float getDuration() const { return _duration; }

protected:
    TransitionScene() = default;
    ~TransitionScene() override;

    // The outgoing scene is the running one, or a new empty scene when none runs. False for a
    // missing incoming scene, or one that is already the running scene.
    bool initWithDuration(float duration, Scene* scene);
    // The scheduled hand-over of finish.
    void setNewScene(float dt);

    Scene* _inScene = nullptr;  // retained
    Scene* _outScene = nullptr; // retained
    float _duration = 0.0f;
    bool _isInSceneOnTop = false;
    bool _isSendCleanupToScene = false;
};

} // namespace kaze
