#pragma once

#include "model/GameStatus.h"

#include "game/support/GameStore.h"

#include <gtest/gtest.h>

#include <memory>

// Every test starts from an empty settings store (the process shares one), which is emptied
// again after the test.
class GameModelTest : public ::testing::Test
{
protected:
    void SetUp() override { clearStore(); }
    void TearDown() override { clearStore(); }

    // A game state read from the store as it is now, as a start of the game reads it (the time
    // away is applied by the tests that want it).
    static std::unique_ptr<GameStatus> loaded()
    {
        auto state = std::make_unique<GameStatus>();
        state->load();
        return state;
    }
};
