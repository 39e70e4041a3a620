/*
 * Keeps one pointer sprite shared by every screen: get() makes and retains it on first use and
 * turns it upright each time, and runBobbing() starts an endless eased bob on whatever get()
 * answers.
 */
#include "core/TutorialArrow.h"

#include "core/ZentriSprite.h"

#include "2d/ActionEase.h"
#include "2d/ActionInterval.h"

using namespace kaze;

namespace {

// Retained while it exists, so that it survives between screens.
Sprite* s_arrow = nullptr;

} // namespace

namespace TutorialArrow {

Sprite* get()
{
    if (s_arrow == nullptr) {
        s_arrow = ZentriSprite::create("yajirushi.png");
        // Held by this reference while no screen holds it; remove() gives it back only when the
        // pointer is on a screen, and otherwise just stops it and keeps it.
        s_arrow->retain();
    }
    s_arrow->setRotation(0.0f);
    return s_arrow;
}

bool isShown()
{
    return s_arrow != nullptr && s_arrow->getParent() != nullptr;
}

void remove()
{
    if (s_arrow == nullptr)
        return;
    s_arrow->stopAllActions();
    if (s_arrow->getParent() != nullptr) {
        s_arrow->removeFromParentAndCleanup(true);
        s_arrow->release();
        s_arrow = nullptr;
    }
}

void runBobbing()
{
    Sprite* arrow = get();
    arrow->runAction(RepeatForever::create(Sequence::create(EaseSineIn::create(MoveBy::create(0.5f, Vec2(0, 20))),
                                                            EaseSineOut::create(MoveBy::create(0.5f, Vec2(0, -20))),
                                                            nullptr)));
}

} // namespace TutorialArrow
