#pragma once

#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "2d/EventDispatcher.h"
#include "platform/internal/FrameClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

// A frame clock the test moves by hand, and that can be made to fail.
class SteppedClock : public kaze::FrameClock
{
public:
    bool read(int64_t& microseconds) override
    {
        if (failing)
            return false;
        microseconds = now;
        return true;
    }

    int64_t now = 1000000;
    bool failing = false;
};

// A Director on a hand-driven clock. step(dt) moves the clock by dt seconds and runs one pass
// of the frame loop. Whatever Director is left at the end of the test is purged there, so the
// next test starts from nothing.
class DirectorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kaze::FrameClock::setCurrent(&clock);
        director = kaze::Director::getInstance();
        // Listeners hear events only once a GL view is attached; these tests listen without one.
        director->getEventDispatcher()->setEnabled(true);
    }

    void TearDown() override
    {
        purge();
        kaze::FrameClock::setCurrent(nullptr);
        kaze::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }

    void step(double seconds = 1.0 / 60)
    {
        clock.now += std::llround(seconds * 1e6);
        kaze::Director::getInstance()->mainLoop();
    }

    // Ends the Director and runs the pass that purges it.
    static void purge()
    {
        if (kaze::Director* current = kaze::Director::getInstanceIfExists()) {
            current->end();
            current->mainLoop();
        }
    }

    SteppedClock clock;
    kaze::Director* director = nullptr;
};

