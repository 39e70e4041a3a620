#pragma once

#include "2d/ActionManager.h"
#include "base/AutoreleasePool.h"
#include "base/Scheduler.h"
#include "support/ScopedEngineContext.h"

#include <gtest/gtest.h>

#include <memory>

// Stands in for the Director: installs an engine context with an enabled event dispatcher, a
// scheduler, an action manager (not scheduled: tests step it by hand), the matrix stacks and a
// 320 x 480 window for one test, and tears it down after it, clearing the autorelease pool
// first so that objects the test made die inside the test.
class EngineContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dispatcher = new kaze::EventDispatcher();
        dispatcher->setEnabled(true);
        scheduler = new kaze::Scheduler();
        actionManager = new kaze::ActionManager();
        engine = std::make_unique<ScopedEngineContext>();
        engine->actionManager = actionManager;
        engine->eventDispatcher = dispatcher;
        engine->scheduler = scheduler;
        engine->winSize = kaze::Size(320.0f, 480.0f);
    }

    void TearDown() override
    {
        kaze::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        engine.reset();
        dispatcher->release();
        scheduler->release();
        actionManager->release();
    }

    std::unique_ptr<ScopedEngineContext> engine;
    kaze::EventDispatcher* dispatcher = nullptr;
    kaze::Scheduler* scheduler = nullptr;
    kaze::ActionManager* actionManager = nullptr;
};
