#pragma once

#include "game/support/GameWindowTest.h"

#include "screens/BaseLayer.h"

#include "2d/Label.h"
#include "2d/Scene.h"

#include <gtest/gtest.h>

// The game's window with a shell that has no movie ad ready and no review passed.
class GameScreenTest : public GameWindowTest
{
protected:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        shell.movieReady = false;
        shell.reviewCompleted = false;
    }

    // The game as it starts with what the store holds now; play has begun when the tutorial
    // is finished.
    BaseLayer* startGame()
    {
        GameStatus* status = GameStatus::getInstance();
        status->load();
        // The tap combo is not saved: end whatever combo an earlier test left.
        status->addTapComboTime(60.0f);
        kaze::Scene* scene = BaseLayer::createScene(shell);
        director->runWithScene(scene);
        auto* base = static_cast<BaseLayer*>(scene->getChildren().at(0));
        // The first frame has no time step and the driver's timer starts counting on the next:
        // a few frames pass before the driver's first run.
        for (int frame = 0; frame < 10 && base->getMoneyLabel()->getString().empty(); ++frame)
            step(kFrame);
        return base;
    }
};
