#include "base/EventAcceleration.h"
#include "base/EventCustom.h"
#include "base/EventFocus.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerCustom.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouchAllAtOnce.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "support/EngineContextFixture.h"

#include <string>
#include <vector>

using namespace kaze;

namespace {

void expectPoint(const Vec2& actual, float x, float y)
{
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
}

} // namespace

TEST(Touch, FirstReportFixesTheStartAndLaterReportsShiftThePreviousPoint)
{
    Touch touch;
    touch.setTouchInfo(3, 10.0f, 20.0f);
    EXPECT_EQ(touch.getID(), 3);
    expectPoint(touch.getLocation(), 10.0f, 20.0f);
    expectPoint(touch.getStartLocation(), 10.0f, 20.0f);
    expectPoint(touch.getPreviousLocation(), 0.0f, 0.0f);

    touch.setTouchInfo(3, 15.0f, 20.0f);
    expectPoint(touch.getLocation(), 15.0f, 20.0f);
    expectPoint(touch.getPreviousLocation(), 10.0f, 20.0f);
    expectPoint(touch.getStartLocation(), 10.0f, 20.0f);
}

TEST(Touch, LocationsGoThroughTheViewToGLConversion)
{
    // A 480-point-high view: y grows downward in the view and upward in GL.
    ScopedEngineContext engine;
    engine.toGL = [](const Vec2& p) { return Vec2(p.x, 480.0f - p.y); };
    Touch touch;
    touch.setTouchInfo(0, 10.0f, 20.0f);
    touch.setTouchInfo(0, 30.0f, 40.0f);
    expectPoint(touch.getLocation(), 30.0f, 440.0f);
    expectPoint(touch.getPreviousLocation(), 10.0f, 460.0f);
    expectPoint(touch.getStartLocation(), 10.0f, 460.0f);
}

TEST(EventFocus, TakesTheLosingWidgetFirst)
{
    auto* losing = reinterpret_cast<ui::Widget*>(0x10);
    auto* gaining = reinterpret_cast<ui::Widget*>(0x20);
    EventFocus event(losing, gaining);
    EXPECT_EQ(event.getWidgetLoseFocus(), losing);
    EXPECT_EQ(event.getWidgetGetFocus(), gaining);
    EXPECT_EQ(event.getType(), Event::Type::FOCUS);
}

TEST(EventListener, ChecksItHasTheCallbacksItNeeds)
{
    auto noop = [](Touch*, Event*) {};
    auto noops = [](const std::vector<Touch*>&, Event*) {};
    auto key = [](EventKeyboard::KeyCode, Event*) {};

    auto* oneByOne = EventListenerTouchOneByOne::create();
    oneByOne->onTouchMoved = noop;
    oneByOne->onTouchEnded = noop;
    EXPECT_FALSE(oneByOne->checkAvailable()) << "moved and ended without began";
    oneByOne->onTouchBegan = [](Touch*, Event*) { return true; };
    EXPECT_TRUE(oneByOne->checkAvailable());

    auto* allAtOnce = EventListenerTouchAllAtOnce::create();
    EXPECT_FALSE(allAtOnce->checkAvailable());
    allAtOnce->onTouchesCancelled = noops;
    EXPECT_TRUE(allAtOnce->checkAvailable());

    auto* keyboard = EventListenerKeyboard::create();
    EXPECT_FALSE(keyboard->checkAvailable());
    keyboard->onKeyReleased = key;
    EXPECT_TRUE(keyboard->checkAvailable());

    EXPECT_TRUE(EventListenerAcceleration::create(nullptr)->checkAvailable());
    EXPECT_FALSE(EventListenerCustom::create("x", nullptr)->checkAvailable());
    EXPECT_TRUE(EventListenerCustom::create("x", [](EventCustom*) {})->checkAvailable());
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
}

TEST(EventListener, StartsUnregisteredPausedAndEnabled)
{
    auto* listener = EventListenerCustom::create("ping", [](EventCustom*) {});
    EXPECT_FALSE(listener->isRegistered());
    EXPECT_TRUE(listener->isPaused());
    EXPECT_TRUE(listener->isEnabled());
    EXPECT_EQ(listener->getType(), EventListener::Type::CUSTOM);
    EXPECT_EQ(listener->getListenerID(), "ping");
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
}

using EventListenerDelivery = EngineContextTest;

TEST_F(EventListenerDelivery, KeyboardEventsReachTheCallbackOfTheirDirection)
{
    std::vector<std::string> calls;
    auto* both = EventListenerKeyboard::create();
    both->onKeyPressed = [&](EventKeyboard::KeyCode code, Event*) { calls.push_back("down " + std::to_string(int(code))); };
    both->onKeyReleased = [&](EventKeyboard::KeyCode code, Event*) { calls.push_back("up " + std::to_string(int(code))); };
    dispatcher->addEventListenerWithFixedPriority(both, 1);
    auto* releasedOnly = EventListenerKeyboard::create();
    releasedOnly->onKeyReleased = [&](EventKeyboard::KeyCode, Event*) { calls.push_back("released only"); };
    dispatcher->addEventListenerWithFixedPriority(releasedOnly, 2);

    EventKeyboard pressed(static_cast<EventKeyboard::KeyCode>(7), true);
    dispatcher->dispatchEvent(&pressed);
    EXPECT_EQ(calls, (std::vector<std::string>{"down 7"}));

    calls.clear();
    EventKeyboard released(static_cast<EventKeyboard::KeyCode>(7), false);
    dispatcher->dispatchEvent(&released);
    EXPECT_EQ(calls, (std::vector<std::string>{"up 7", "released only"}));
}

TEST_F(EventListenerDelivery, AccelerationListenerWithoutCallbackIgnoresSamples)
{
    dispatcher->addEventListenerWithFixedPriority(EventListenerAcceleration::create(nullptr), 1);

    Acceleration received;
    Acceleration* seen = nullptr;
    dispatcher->addEventListenerWithFixedPriority(EventListenerAcceleration::create([&](Acceleration* acc, Event*) {
        seen = acc;
        received = *acc;
    }),
                                                  2);

    Acceleration sample;
    sample.x = 0.25;
    sample.y = -1.0;
    sample.z = 9.5;
    sample.timestamp = 42.0;
    EventAcceleration event(sample);
    dispatcher->dispatchEvent(&event);

    EXPECT_EQ(seen, event.getAcceleration()) << "the event's own copy is handed out";
    EXPECT_EQ(received.x, 0.25);
    EXPECT_EQ(received.y, -1.0);
    EXPECT_EQ(received.z, 9.5);
    EXPECT_EQ(received.timestamp, 42.0);
}

TEST_F(EventListenerDelivery, CloneIsAFreshListenerWithTheSameCallbacks)
{
    int began = 0;
    auto* original = EventListenerTouchOneByOne::create();
    original->onTouchBegan = [&](Touch*, Event*) {
        ++began;
        return true;
    };
    original->setSwallowTouches(true);
    dispatcher->addEventListenerWithFixedPriority(original, -1);

    auto* touch = new Touch();
    EventTouch event;
    event.setTouches({touch});
    dispatcher->dispatchEvent(&event);
    ASSERT_EQ(original->getClaimedTouches().size(), 1u);

    EventListenerTouchOneByOne* copy = original->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isRegistered());
    EXPECT_TRUE(copy->isPaused());
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_TRUE(copy->isSwallowTouches());
    EXPECT_EQ(copy->getClaimedTouches(), original->getClaimedTouches());
    copy->onTouchBegan(touch, &event);
    EXPECT_EQ(began, 2);

    int custom = 0;
    auto* customCopy = EventListenerCustom::create("tick", [&](EventCustom*) { ++custom; })->clone();
    EXPECT_EQ(customCopy->getListenerID(), "tick");
    dispatcher->addEventListenerWithFixedPriority(customCopy, 1);
    dispatcher->dispatchCustomEvent("tick");
    EXPECT_EQ(custom, 1);
    touch->release();
}
