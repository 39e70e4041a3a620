/*
 * Registers the behaviour component with the object factory and, on entering, switches on its
 * owner's per-frame update. onExit and update are empty hooks for derived classes to fill.
 */
#include "editor-support/components/ComController.h"

#include "2d/Node.h"
#include "base/ObjectFactory.h"

namespace kazestudio {

namespace {

const kaze::ObjectFactory::TypeEntry g_comControllerEntry("ComController", &ComController::createInstance);

} // namespace

ComController* ComController::create()
{
    auto* component = new ComController();
    if (!component->init()) {
        delete component;
        return nullptr;
    }
    component->autorelease();
    return component;
}

kaze::Ref* ComController::createInstance()
{
    return create();
}

ComController::ComController()
{
    _name = "KZComController";
}

void ComController::onEnter()
{
    // With no owner nothing is scheduled. onExit does not unschedule, so the owner keeps updating
    // after removal.
    if (_owner)
        _owner->scheduleUpdate();
}

void ComController::onExit()
{
}

void ComController::update(float)
{
}

} // namespace kazestudio
