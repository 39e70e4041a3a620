#pragma once

#include "game/screens/GameScreenFixture.h"

#include "core/ZentriLayer.h"

#include "2d/EventDispatcher.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/EventListenerCustom.h"

#include <map>
#include <string>

// One play screen or overlay on its own in the running scene, with the game's sprite sheets
// loaded as the root layer loads them, and the custom events it sends counted by name.
class SingleScreenTest : public GameScreenTest
{
protected:
    void SetUp() override
    {
        GameScreenTest::SetUp();
        loadSpriteSheets();
    }

    // Runs a scene holding the screen and lets its first frames pass; what the screen asks of
    // the shell is recorded from then on.
    template <class Screen>
    Screen* show(Screen* screen)
    {
        kaze::Scene* scene = kaze::Scene::create();
        scene->addChild(screen);
        director->runWithScene(scene);
        step(kFrame);
        step(kFrame);
        shell.calls.clear();
        return screen;
    }

    // Counts every dispatch of the custom event from now on.
    void listen(const std::string& name)
    {
        director->getEventDispatcher()->addCustomEventListener(name, [this, name](kaze::EventCustom*) { ++events[name]; });
    }

    // Moves the game on by whole frames of 1/60 s.
    void run(float seconds)
    {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0f + 0.5f); ++frame)
            step(kFrame);
    }

    static bool shows(const kaze::Sprite* sprite, const char* frame)
    {
        return sprite->isFrameDisplayed(kaze::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame));
    }

    std::map<std::string, int> events;
};
