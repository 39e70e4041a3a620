/*
 * Implements the scene that runs between an outgoing and an incoming scene. initWithDuration
 * retains both scenes, and draw visits them in the order chosen by sceneOrder. onEnter and onExit
 * pass the matching enter and exit calls on to both scenes, with event dispatch switched off
 * between them. A subclass animates and then calls finish, which resets both scenes and schedules
 * setNewScene to hand the engine to the incoming scene. TransitionFade runs a colour layer that
 * fades in, swaps which scene is visible and fades out.
 */
#include "2d/Transition.h"

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/EventDispatcher.h"
#include "2d/Layer.h"
#include "base/internal/EngineContext.h"

#include <cassert>

namespace kaze {

TransitionScene::~TransitionScene()
{
    safeRelease(_inScene);
    safeRelease(_outScene);
}

bool TransitionScene::initWithDuration(float duration, Scene* scene)
{
    Scene* running = engineRunningScene();
    // A scene cannot both leave and come in: it would be entered while it exits.
    if (!scene || scene == running)
        return false;
    if (!Scene::init())
        return false;
    _duration = duration;
    safeAssign(_inScene, scene);
    // With no running scene, a new empty scene stands in as the outgoing one, so _outScene is set
    // whenever init succeeds.
    safeAssign(_outScene, running ? running : Scene::create());
    sceneOrder();
    return true;
}

void TransitionScene::sceneOrder()
{
    _isInSceneOnTop = true;
}

void TransitionScene::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    Scene::draw(renderer, transform, flags);
    // The transition's own content is drawn first, then the lower scene, then the upper one, which
    // paints over the lower.
    Scene* below = _isInSceneOnTop ? _outScene : _inScene;
    Scene* above = _isInSceneOnTop ? _inScene : _outScene;
    below->visit(renderer, transform, flags);
    above->visit(renderer, transform, flags);
}

void TransitionScene::onEnter()
{
    Scene::onEnter();
    // No touches reach either scene while they change places.
    if (_eventDispatcher)
        _eventDispatcher->setEnabled(false);
    _outScene->onExitTransitionDidStart();
    _inScene->onEnter();
}

void TransitionScene::onExit()
{
    Scene::onExit();
    if (_eventDispatcher)
        _eventDispatcher->setEnabled(true);
    _outScene->onExit();
    _inScene->onEnterTransitionDidFinish();
}

void TransitionScene::cleanup()
{
    Scene::cleanup();
    // The flag is read from the engine by setNewScene at hand-over time.
    if (_isSendCleanupToScene)
        _outScene->cleanup();
}

void TransitionScene::hideOutShowIn()
{
    _inScene->setVisible(true);
    _outScene->setVisible(false);
}

void TransitionScene::finish()
{
    hideOutShowIn();
    for (Scene* scene : {_inScene, _outScene}) {
        scene->setPosition(Vec2::ZERO);
        scene->setScale(1.0f);
        scene->setRotation(0.0f);
        scene->setAdditionalTransform(nullptr);
    }
    // Replacing the scene is deferred to a scheduled call with zero interval instead of happening
    // inside finish's caller.
    schedule(static_cast<ScheduleSelector>(&TransitionScene::setNewScene), 0.0f);
}

void TransitionScene::setNewScene(float)
{
    // Unscheduled first so that the hand-over runs only once.
    unschedule(static_cast<ScheduleSelector>(&TransitionScene::setNewScene));
    EngineContext* engine = EngineContext::current();
    assert(engine != nullptr && "a transition hands over through the running engine");
    _isSendCleanupToScene = engine->isSendCleanupToScene();
    engine->replaceScene(_inScene);
    // hideOutShowIn hid the outgoing scene; it is made visible again after the hand-over.
    _outScene->setVisible(true);
}

// ---- TransitionFade -------------------------------------------------------------------------

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color)
{
    auto* transition = new TransitionFade();
    if (!transition->initWithDuration(duration, scene)) {
        delete transition;
        return nullptr;
    }
    // Alpha 0 makes the layer start fully transparent, and FadeIn then raises its opacity.
    transition->_color = Color4B(color.r, color.g, color.b, 0);
    transition->autorelease();
    return transition;
}

void TransitionFade::onEnter()
{
    TransitionScene::onEnter();

    LayerColor* layer = LayerColor::createWithColor(_color);
    assert(layer != nullptr && "a running transition has an engine context to size its layer");
    _inScene->setVisible(false);
    addChildWithTag(layer, 2, kFadeLayerTag);
    // Half the duration fades the layer in over the hidden incoming scene. hideOutShowIn then
    // swaps the scenes under the full colour, and the other half fades out: a 1.0 s fade gives 0.5
    // s each way.
    const float half = _duration / 2.0f;
    layer->runAction(Sequence::create(FadeIn::create(half),
                                      CallFunc::create([this] { hideOutShowIn(); }),
                                      FadeOut::create(half),
                                      CallFunc::create([this] { finish(); }), nullptr));
}

void TransitionFade::onExit()
{
    TransitionScene::onExit();
    // Removes the layer that onEnter added, found by its tag.
    removeChildByTag(kFadeLayerTag, false);
}

} // namespace kaze
