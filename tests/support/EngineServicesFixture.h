#pragma once

#include "base/AutoreleasePool.h"
#include "base/EngineServices.h"
#include "base/EventDispatcher.h"
#include "base/MatrixStacks.h"
#include "base/Scheduler.h"

#include <gtest/gtest.h>

// Stands in for the Director: installs an enabled event dispatcher, a scheduler, the matrix
// stacks and a 320 x 480 window for one test, and tears them down after it, clearing the
// autorelease pool first so that objects the test made die inside the test.
class EngineServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dispatcher = new kaze::EventDispatcher();
        dispatcher->setEnabled(true);
        scheduler = new kaze::Scheduler();
        auto& services = kaze::EngineServices::get();
        services.eventDispatcher = dispatcher;
        services.scheduler = scheduler;
        services.matrixStacks = &stacks;
        services.winSize = kaze::Size(320.0f, 480.0f);
    }

    void TearDown() override
    {
        kaze::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        kaze::EngineServices::get() = kaze::EngineServices();
        dispatcher->release();
        scheduler->release();
    }

    kaze::EventDispatcher* dispatcher = nullptr;
    kaze::Scheduler* scheduler = nullptr;
    kaze::MatrixStacks stacks;
};
