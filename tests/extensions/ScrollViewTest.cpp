#include "extensions/ScrollView.h"

#include "2d/Layer.h"
#include "base/AutoreleasePool.h"
#include "2d/Scene.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "platform/Device.h"
#include "platform/GLViewProtocol.h"
#include "renderer/RendererFixture.h"
#include "support/EngineContextFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace kaze;
using kaze::extension::ScrollView;
using kaze::extension::ScrollViewDelegate;
using Direction = ScrollView::Direction;
using Code = EventTouch::EventCode;
using Stack = MatrixStacks::MatrixStackType;

namespace {

// The GL view's mapping alone; the platform operations do nothing.
class BareGLView : public GLViewProtocol
{
public:
    void end() override {}
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

class RecordingDelegate : public ScrollViewDelegate
{
public:
    void scrollViewDidScroll(ScrollView* view) override { offsets.push_back(view->getContentOffset()); }
    void scrollViewDidZoom(ScrollView*) override { ++zooms; }

    std::vector<Vec2> offsets;
    int zooms = 0;
};

constexpr float kTolerance = 1e-3f;

void expectVec(const Vec2& actual, const Vec2& expected)
{
    EXPECT_NEAR(actual.x, expected.x, kTolerance) << "(" << actual.x << ", " << actual.y << ")";
    EXPECT_NEAR(actual.y, expected.y, kTolerance) << "(" << actual.x << ", " << actual.y << ")";
}

// A 320 x 480 point window on a 640 x 960 pixel frame (two pixels a point), a running scene,
// fingers that reach the dispatcher as the platform's touches do, and a listener after the
// scene graph's that claims every touch and writes what happens to it.
class ScrollViewTest : public EngineContextTest
{
protected:
    void SetUp() override
    {
        EngineContextTest::SetUp();
        glView.setFrameSize(640, 960);
        glView.setDesignResolutionSize(320, 480, ResolutionPolicy::SHOW_ALL);
        engine->glView = &glView;
        scene = Scene::create();
        scene->retain();
        engine->runningScene = scene;
        scene->onEnter();
        for (int i = 0; i < 4; ++i)
            fingers[i] = new Touch();

        auto* probe = EventListenerTouchOneByOne::create();
        probe->onTouchBegan = [](Touch*, Event*) { return true; };
        probe->onTouchMoved = [this](Touch*, Event*) { probeLog.push_back("moved"); };
        probe->onTouchEnded = [this](Touch*, Event*) { probeLog.push_back("ended"); };
        probe->onTouchCancelled = [this](Touch*, Event*) { probeLog.push_back("cancelled"); };
        dispatcher->addEventListenerWithFixedPriority(probe, 1);
    }

    void TearDown() override
    {
        scene->onExit();
        scene->release();
        for (Touch* t : fingers)
            t->release();
        EngineContextTest::TearDown();
    }

    // A view of 200 x 300 at the window's origin onto a 400 x 600 container placed at `offset`.
    ScrollView* makeView(Direction direction, bool bounceable, Vec2 offset = Vec2::ZERO,
                         Size content = Size(400, 600))
    {
        ScrollView* view = ScrollView::create(Size(200, 300), nullptr);
        EXPECT_NE(view, nullptr);
        view->setContentSize(content);
        view->setDirection(direction);
        view->setBounceable(bounceable);
        view->setContentOffset(offset, false);
        view->setDelegate(&delegate);
        scene->addChild(view);
        delegate.offsets.clear();
        return view;
    }

    void send(Code code, int finger, Vec2 at)
    {
        fingers[finger]->setTouchInfo(finger, at.x, at.y);
        EventTouch event;
        event.setEventCode(code);
        event.setTouches({fingers[finger]});
        dispatcher->dispatchEvent(&event);
    }

    // One frame of `dt` seconds: actions, then timers, as the Director steps them.
    void frame(float dt = 1.0f / 60)
    {
        actionManager->update(dt);
        scheduler->update(dt);
    }

    // How far a finger must go, in points, before the content follows it.
    static float thresholdPoints() { return 7.0f / 160 * static_cast<float>(Device::getDPI()) / 2.0f; }

    BareGLView glView;
    Scene* scene = nullptr;
    Touch* fingers[4] = {};
    RecordingDelegate delegate;
    std::vector<std::string> probeLog;
};

} // namespace

TEST_F(ScrollViewTest, StartsWithItsContainerAsOnlyChildAndPutsOtherChildrenIntoIt)
{
    ScrollView* view = ScrollView::create(Size(200, 300), nullptr);
    ASSERT_NE(view, nullptr);
    Node* container = view->getContainer();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(view->getChildrenCount(), 1);
    EXPECT_FALSE(container->isIgnoreAnchorPointForPosition());
    expectVec(container->getAnchorPoint(), Vec2::ZERO);
    expectVec(view->getContentOffset(), Vec2::ZERO);
    EXPECT_TRUE(view->isBounceable());
    EXPECT_TRUE(view->isClippingToBounds());
    EXPECT_TRUE(view->isTouchEnabled());
    EXPECT_EQ(view->getDirection(), Direction::BOTH);
    EXPECT_EQ(view->getMinScale(), 1.0f);
    EXPECT_EQ(view->getMaxScale(), 1.0f);

    // The content size is the container's; the node keeps the view's.
    view->setContentSize(Size(400, 600));
    EXPECT_TRUE(container->getContentSize().equals(Size(400, 600)));
    EXPECT_TRUE(view->getContentSize().equals(Size(400, 600)));
    EXPECT_TRUE(view->Node::getContentSize().equals(Size(200, 300)));

    Node* tagged = Node::create();
    Node* named = Node::create();
    Node* plain = Node::create();
    view->addChildWithTag(tagged, 0, 7);
    view->addChildWithName(named, 0, "named");
    view->addChild(plain);
    EXPECT_EQ(view->getChildrenCount(), 1);
    EXPECT_EQ(container->getChildByTag(7), tagged);
    EXPECT_EQ(container->getChildByName("named"), named);
    EXPECT_EQ(plain->getParent(), container);

    // A new container replaces every child and keeps the view's size.
    Node* replacement = Node::create();
    replacement->setAnchorPoint(Vec2(0.5f, 0.5f));
    view->setContainer(replacement);
    EXPECT_EQ(view->getChildrenCount(), 1);
    EXPECT_EQ(view->getContainer(), replacement);
    expectVec(replacement->getAnchorPoint(), Vec2::ZERO);
    EXPECT_TRUE(view->getViewSize().equals(Size(200, 300)));
    view->setContainer(nullptr);
    EXPECT_EQ(view->getContainer(), replacement);
}

TEST_F(ScrollViewTest, OffsetsClampIntoTheLimitsOnlyWithoutBounce)
{
    struct Case
    {
        const char* name;
        bool bounceable;
        Size content;
        float scale;
        Vec2 requested;
        Vec2 placed;
    };
    const Case cases[] = {
        {"inside", false, Size(400, 600), 1, Vec2(-120, -30), Vec2(-120, -30)},
        {"past the origin", false, Size(400, 600), 1, Vec2(50, 20), Vec2(0, 0)},
        {"past the far edge", false, Size(400, 600), 1, Vec2(-500, -400), Vec2(-200, -300)},
        {"scaled content reaches further", false, Size(400, 600), 2, Vec2(-700, -1000), Vec2(-600, -900)},
        // Smaller than the view: its left edge and its top edge stay in view.
        {"small content", false, Size(100, 100), 1, Vec2(-50, -50), Vec2(0, 200)},
        {"bounceable, past the origin", true, Size(400, 600), 1, Vec2(50, 20), Vec2(50, 20)},
        {"bounceable, past the far edge", true, Size(400, 600), 1, Vec2(-500, -400), Vec2(-500, -400)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollView* view = makeView(Direction::BOTH, c.bounceable, Vec2::ZERO, c.content);
        view->getContainer()->setScale(c.scale);
        view->setContentOffset(c.requested, false);
        expectVec(view->getContentOffset(), c.placed);
        ASSERT_EQ(delegate.offsets.size(), 1u);
        expectVec(delegate.offsets[0], c.placed);
    }
}

TEST_F(ScrollViewTest, RelocationPutsTheScrolledAxesBackInsideTheLimits)
{
    struct Case
    {
        Direction direction;
        Vec2 placed;
    };
    const Case cases[] = {
        {Direction::BOTH, Vec2(0, -300)},
        {Direction::HORIZONTAL, Vec2(0, -400)},
        {Direction::VERTICAL, Vec2(50, -300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.direction));
        ScrollView* view = makeView(c.direction, true, Vec2(50, -400));
        view->relocateContainer(false);
        expectVec(view->getContentOffset(), c.placed);
    }

    // Inside the limits nothing moves and the delegate hears nothing.
    ScrollView* view = makeView(Direction::BOTH, true, Vec2(-10, -10));
    view->relocateContainer(false);
    EXPECT_TRUE(delegate.offsets.empty());
}

TEST_F(ScrollViewTest, DragsStartPastAThresholdInInchesAlongTheAllowedAxes)
{
    const float t = thresholdPoints();
    ASSERT_GT(t, 1.0f);
    struct Case
    {
        Direction direction;
        Vec2 below;  // from the press: not far enough
        Vec2 above;  // from the press: past the threshold
        Vec2 follow; // a later step of the finger
        Vec2 moved;  // what that step does to the content
    };
    const Case cases[] = {
        // Vertical motion does not count in a horizontal view, however far it goes.
        {Direction::HORIZONTAL, Vec2(0.9f * t, 3 * t), Vec2(1.1f * t, 0), Vec2(10, 10), Vec2(10, 0)},
        {Direction::VERTICAL, Vec2(3 * t, -0.9f * t), Vec2(0, -1.1f * t), Vec2(10, -10), Vec2(0, -10)},
        // Both ways the length counts: 0.85 t, then 1.13 t.
        {Direction::BOTH, Vec2(0.6f * t, 0.6f * t), Vec2(0.8f * t, 0.8f * t), Vec2(10, -10), Vec2(10, -10)},
    };
    const Vec2 press(100, 150);
    const Vec2 start(-100, -150);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.direction));
        ScrollView* view = makeView(c.direction, false, start);
        probeLog.clear();

        send(Code::BEGAN, 0, press);
        EXPECT_TRUE(view->isDragging());
        send(Code::MOVED, 0, press + c.below);
        EXPECT_FALSE(view->isTouchMoved());
        expectVec(view->getContentOffset(), start);
        EXPECT_EQ(probeLog, std::vector<std::string>({"moved"}));

        // Past the threshold the drag starts without a jump, and the touch is taken from the
        // listeners that hear it after the view.
        send(Code::MOVED, 0, press + c.above);
        EXPECT_TRUE(view->isTouchMoved());
        expectVec(view->getContentOffset(), start);
        EXPECT_EQ(probeLog, std::vector<std::string>({"moved", "cancelled"}));

        send(Code::MOVED, 0, press + c.above + c.follow);
        expectVec(view->getContentOffset(), start + c.moved);
        send(Code::CANCELLED, 0, press + c.above + c.follow);
        EXPECT_FALSE(view->isDragging());
        view->removeFromParent();
    }
}

TEST_F(ScrollViewTest, AFlingSlowsByAFifthOfATenthEachFrameAndStopsAtOnePointAFrame)
{
    ScrollView* view = makeView(Direction::HORIZONTAL, false, Vec2(-100, -150), Size(100000, 600));
    const Vec2 press(100, 150);
    const float t = thresholdPoints();
    send(Code::BEGAN, 0, press);
    send(Code::MOVED, 0, press - Vec2(t + 1, 0));
    send(Code::MOVED, 0, press - Vec2(t + 21, 0));
    send(Code::ENDED, 0, press - Vec2(t + 21, 0));
    ASSERT_NEAR(view->getContentOffset().x, -120.0f, kTolerance);

    std::vector<float> steps;
    for (int i = 0; i < 100; ++i) {
        const float before = view->getContentOffset().x;
        frame();
        const float step = before - view->getContentOffset().x;
        if (step != 0.0f)
            steps.push_back(step);
    }
    // 20 x 0.95^k for k = 0..58: the next one would be below a point.
    ASSERT_EQ(steps.size(), 59u);
    EXPECT_NEAR(steps[0], 20.0f, kTolerance);
    EXPECT_NEAR(steps[1], 19.0f, kTolerance);
    EXPECT_NEAR(steps[2], 18.05f, kTolerance);
    for (size_t i = 1; i < steps.size(); ++i)
        EXPECT_NEAR(steps[i] / steps[i - 1], 0.95f, 1e-4f) << i;
    EXPECT_GT(steps.back(), 1.0f);
    EXPECT_LT(steps.back() * 0.95f, 1.0f);
    // The delegate heard every step of it.
    EXPECT_GE(delegate.offsets.size(), 59u + 2);

    // A new press stops a fling at once.
    send(Code::BEGAN, 0, press);
    send(Code::MOVED, 0, press - Vec2(t + 1, 0));
    send(Code::MOVED, 0, press - Vec2(t + 21, 0));
    send(Code::ENDED, 0, press - Vec2(t + 21, 0));
    frame();
    frame();
    const float flung = view->getContentOffset().x;
    send(Code::BEGAN, 0, press);
    frame();
    frame();
    EXPECT_EQ(view->getContentOffset().x, flung);
}

TEST_F(ScrollViewTest, PulledPastItsEdgeTheContentLagsThenFlingsToTheInsetAndSlidesBack)
{
    ScrollView* view = makeView(Direction::HORIZONTAL, true, Vec2(0, 0));
    const Vec2 press(100, 150);
    const float t = thresholdPoints();
    send(Code::BEGAN, 0, press);
    send(Code::MOVED, 0, press + Vec2(t + 1, 0));
    send(Code::MOVED, 0, press + Vec2(t + 11, 0));
    expectVec(view->getContentOffset(), Vec2(10, 0)); // from the edge itself: full speed
    send(Code::MOVED, 0, press + Vec2(t + 21, 0));
    expectVec(view->getContentOffset(), Vec2(13.5f, 0)); // past it: 0.35 of the finger
    send(Code::ENDED, 0, press + Vec2(t + 21, 0));

    const float inset = 0.2f * 200;
    const float dt = 0.0625f;
    float peak = 0;
    int framesAfterPeak = -1;
    for (int i = 0; i < 100 && framesAfterPeak < 0; ++i) {
        const float before = view->getContentOffset().x;
        frame(dt);
        if (view->getContentOffset().x < before) {
            peak = before;
            framesAfterPeak = 1;
        }
    }
    // The fling stopped at the first frame past the inset, still at 2 points a frame.
    EXPECT_GE(peak, inset);
    EXPECT_LT(peak, inset + 2.5f);
    // The slide back started at the frame after the peak; it lasts 0.15 s.
    while (view->getContentOffset().x > kTolerance && framesAfterPeak < 10) {
        frame(dt);
        ++framesAfterPeak;
    }
    EXPECT_EQ(framesAfterPeak, 3); // 0.0625 s, 0.125 s, then 0.1875 s >= 0.15 s
    expectVec(view->getContentOffset(), Vec2::ZERO);
    expectVec(delegate.offsets.back(), Vec2::ZERO);
}

TEST_F(ScrollViewTest, WithoutBounceAFlingStopsAtTheEdge)
{
    ScrollView* view = makeView(Direction::HORIZONTAL, false, Vec2(-180, -100));
    const Vec2 press(100, 150);
    const float t = thresholdPoints();
    send(Code::BEGAN, 0, press);
    send(Code::MOVED, 0, press - Vec2(t + 1, 0));
    send(Code::MOVED, 0, press - Vec2(t + 16, 0));
    expectVec(view->getContentOffset(), Vec2(-195, -100));
    send(Code::ENDED, 0, press - Vec2(t + 16, 0));
    for (int i = 0; i < 20; ++i) {
        frame();
        expectVec(view->getContentOffset(), Vec2(i == 0 ? -195 : -200, -100));
    }
}

TEST_F(ScrollViewTest, HoldsAtMostThreeTouchesAndOnlyThoseThatBeginInsideTheView)
{
    ScrollView* view = makeView(Direction::BOTH, true, Vec2(-100, -150));
    view->setPosition(Vec2(50, 60));
    const Vec2 start = view->getContentOffset();

    fingers[0]->setTouchInfo(0, 45, 100); // left of the view
    EXPECT_FALSE(view->onTouchBegan(fingers[0], nullptr));
    fingers[0]->setTouchInfo(0, 150, 361); // above it
    EXPECT_FALSE(view->onTouchBegan(fingers[0], nullptr));

    for (int i = 0; i < 4; ++i)
        fingers[i]->setTouchInfo(i, 60.0f + 40 * i, 100);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(view->onTouchBegan(fingers[i], nullptr)) << i;
    EXPECT_FALSE(view->onTouchBegan(fingers[3], nullptr));

    // Three fingers neither drag nor zoom.
    for (int i = 0; i < 3; ++i) {
        fingers[i]->setTouchInfo(i, 60.0f + 80 * i, 200);
        view->onTouchMoved(fingers[i], nullptr);
    }
    expectVec(view->getContentOffset(), start);
    EXPECT_EQ(view->getZoomScale(), 1.0f);
    for (int i = 0; i < 3; ++i)
        view->onTouchEnded(fingers[i], nullptr);
    EXPECT_FALSE(view->isDragging());

    // Once a drag has started, a second finger is refused; a hidden view refuses any.
    const float t = thresholdPoints();
    fingers[0]->setTouchInfo(0, 100, 100);
    ASSERT_TRUE(view->onTouchBegan(fingers[0], nullptr));
    fingers[0]->setTouchInfo(0, 100 + t + 1, 100);
    view->onTouchMoved(fingers[0], nullptr);
    ASSERT_TRUE(view->isTouchMoved());
    EXPECT_FALSE(view->onTouchBegan(fingers[1], nullptr));
    view->onTouchEnded(fingers[0], nullptr);
    view->setVisible(false);
    EXPECT_FALSE(view->onTouchBegan(fingers[1], nullptr));
}

TEST_F(ScrollViewTest, APinchZoomsAboutItsMidpointWithinTheScaleLimits)
{
    ScrollView* view = makeView(Direction::BOTH, true, Vec2(-50, -60));
    view->setPosition(Vec2(30, 40)); // so that view and world points differ
    view->setMinScale(0.5f);
    view->setMaxScale(3.0f);

    send(Code::BEGAN, 0, Vec2(80, 140));
    send(Code::BEGAN, 1, Vec2(120, 140));
    EXPECT_FALSE(view->isDragging());
    const Vec2 underFingers = view->getContainer()->convertToNodeSpace(Vec2(100, 140));

    // Twice as far apart: twice the scale, the content under the midpoint staying there.
    send(Code::MOVED, 0, Vec2(60, 140));
    send(Code::MOVED, 1, Vec2(140, 140));
    EXPECT_NEAR(view->getZoomScale(), 2.0f, 1e-4f);
    expectVec(view->getContainer()->convertToWorldSpace(underFingers), Vec2(100, 140));
    EXPECT_EQ(delegate.zooms, 2); // one per finger that moved
    // Much further apart: held at the largest scale.
    send(Code::MOVED, 1, Vec2(400, 140));
    EXPECT_EQ(view->getZoomScale(), 3.0f);
    expectVec(view->getContainer()->convertToWorldSpace(underFingers), Vec2(100, 140));
    send(Code::ENDED, 0, Vec2(60, 140));
    send(Code::ENDED, 1, Vec2(400, 140));

    // Without a pinch the view's centre stays; a tween's value is a zoom scale.
    const Vec2 centre = view->convertToWorldSpace(Vec2(100, 150));
    const Vec2 atCentre = view->getContainer()->convertToNodeSpace(centre);
    view->updateTweenAction(0.75f, "zoomScale");
    EXPECT_EQ(view->getZoomScale(), 0.75f);
    expectVec(view->getContainer()->convertToWorldSpace(atCentre), centre);

    // Two fingers on one point give nothing to measure a pinch by.
    send(Code::BEGAN, 0, Vec2(100, 140));
    send(Code::BEGAN, 1, Vec2(100, 140));
    send(Code::MOVED, 1, Vec2(150, 140));
    EXPECT_EQ(view->getZoomScale(), 0.75f);
}

TEST_F(ScrollViewTest, ZoomLimitsOfOneKeepTheScaleButStillTellTheDelegate)
{
    ScrollView* view = makeView(Direction::BOTH, true, Vec2(-50, -60));
    view->setZoomScale(2.0f);
    EXPECT_EQ(view->getZoomScale(), 1.0f);
    EXPECT_EQ(delegate.zooms, 1);
    expectVec(view->getContentOffset(), Vec2(-50, -60));
    view->setZoomScale(1.0f);
    EXPECT_EQ(delegate.zooms, 1);
}

TEST_F(ScrollViewTest, AnimatedOffsetsGlideUnclampedAndReportEachFrameUntilADragBegins)
{
    ScrollView* view = makeView(Direction::BOTH, false);
    view->setContentOffset(Vec2(-100, -50), true);
    const float dt = 0.0625f;
    for (int i = 0; i < 4; ++i)
        frame(dt);
    expectVec(view->getContentOffset(), Vec2(-100, -50));
    // Every frame of the move, and its end.
    const size_t reported = delegate.offsets.size();
    EXPECT_GE(reported, 3u);
    expectVec(delegate.offsets.back(), Vec2(-100, -50));
    frame(dt);
    EXPECT_EQ(delegate.offsets.size(), reported);

    // A glide is not clamped, even without bounce.
    view->setContentOffsetInDuration(Vec2(-500, -700), 0.5f);
    for (int i = 0; i < 10; ++i)
        frame(dt);
    expectVec(view->getContentOffset(), Vec2(-500, -700));

    // A drag stops the reports, not the move.
    delegate.offsets.clear();
    view->setContentOffsetInDuration(Vec2(-100, -100), 0.5f);
    frame(dt);
    frame(dt);
    send(Code::BEGAN, 0, Vec2(100, 150));
    frame(dt);
    const size_t beforeDrag = delegate.offsets.size();
    for (int i = 0; i < 10; ++i)
        frame(dt);
    expectVec(view->getContentOffset(), Vec2(-100, -100));
    EXPECT_EQ(delegate.offsets.size(), beforeDrag + 1); // the move's end only
}

// A finger down on a view that is hidden before the finger lifts.
TEST_F(ScrollViewTest, AViewHiddenWhileAFingerIsDownLetsTheTouchGoAndTakesLaterOnes)
{
    const Code lifts[] = {Code::ENDED, Code::CANCELLED};
    const float t = thresholdPoints();
    const Vec2 press(100, 150);
    for (Code lift : lifts) {
        SCOPED_TRACE(static_cast<int>(lift));
        ScrollView* view = makeView(Direction::HORIZONTAL, true, Vec2(-100, -150));
        send(Code::BEGAN, 0, press);
        send(Code::MOVED, 0, press + Vec2(t + 1, 0));
        send(Code::MOVED, 0, press + Vec2(t + 21, 0));
        view->setVisible(false);
        send(lift, 0, press + Vec2(t + 21, 0));
        EXPECT_FALSE(view->isDragging());
        EXPECT_FALSE(view->isTouchMoved());

        // No fling while hidden.
        const Vec2 hiddenAt = view->getContentOffset();
        for (int i = 0; i < 5; ++i)
            frame();
        expectVec(view->getContentOffset(), hiddenAt);

        // Shown again, a new finger drags it.
        view->setVisible(true);
        send(Code::BEGAN, 1, press);
        send(Code::MOVED, 1, press + Vec2(t + 1, 0));
        send(Code::MOVED, 1, press + Vec2(t + 11, 0));
        expectVec(view->getContentOffset(), hiddenAt + Vec2(10, 0));
        send(Code::ENDED, 1, press + Vec2(t + 11, 0));
        view->removeFromParent();
    }
}

// Where the view's listener ranks: a layer over the view whose listener swallows every touch
// hears a touch first while the view is ranked by the scene graph; a view of fixed negative
// priority hears it first, however its touch is switched afterwards.
TEST_F(ScrollViewTest, AFixedTouchPriorityRanksTheListenerThroughEverySwitch)
{
    ScrollView* view = makeView(Direction::BOTH, true);
    EXPECT_EQ(view->getTouchPriority(), 0);
    Layer* cover = Layer::create();
    scene->addChild(cover);
    auto* swallower = EventListenerTouchOneByOne::create();
    swallower->setSwallowTouches(true);
    swallower->onTouchBegan = [](Touch*, Event*) { return true; };
    dispatcher->addEventListenerWithSceneGraphPriority(swallower, cover);

    const struct
    {
        const char* what;
        std::function<void()> change;
        bool viewHearsFirst;
    } steps[] = {
        {"ranked by the scene graph", [] {}, false},
        {"a fixed priority", [view] { view->setTouchPriority(-100); }, true},
        {"touch switched off and on", [view] { view->setTouchEnabled(false); view->setTouchEnabled(true); }, true},
        {"the same priority again", [view] { view->setTouchPriority(-100); }, true},
        {"touch off", [view] { view->setTouchEnabled(false); }, false},
        {"a new priority while off", [view] { view->setTouchPriority(-5); }, false},
        {"touch on", [view] { view->setTouchEnabled(true); }, true},
        {"ranked by the scene graph again", [view] { view->setTouchPriority(0); }, false},
    };
    const Vec2 press(100, 150);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        send(Code::BEGAN, 0, press);
        EXPECT_EQ(view->isDragging(), step.viewHearsFirst);
        send(Code::ENDED, 0, press);
    }
}

// A listener of fixed priority is not the scene graph's: out of the scene the view takes no
// touch, and the listener goes with the view.
TEST_F(ScrollViewTest, AViewOfFixedTouchPriorityTakesNoTouchOutOfTheSceneAndLeavesNoListener)
{
    ScrollView* view = makeView(Direction::BOTH, true);
    view->setTouchPriority(-100);
    view->retain();
    view->removeFromParent();
    const Vec2 press(100, 150);
    send(Code::BEGAN, 0, press);
    EXPECT_FALSE(view->isDragging());
    send(Code::ENDED, 0, press);

    // Gone from memory, it hears nothing more (a listener left behind would call into it).
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    view->release();
    probeLog.clear();
    send(Code::BEGAN, 0, press);
    send(Code::ENDED, 0, press);
    EXPECT_EQ(probeLog, std::vector<std::string>{"ended"});
}

// ---- Clipping, with pixels read back --------------------------------------------------------

namespace {

const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kBlack(0, 0, 0, 255);

// One point per pixel over the 320 x 480 window.
class ScrollViewDrawTest : public RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        glView.setFrameSize(kWidth, kHeight);
        glView.setDesignResolutionSize(kWidth, kHeight, ResolutionPolicy::SHOW_ALL);
        engine->glView = &glView;
        glDisable(GL_SCISSOR_TEST);
    }

    void TearDown() override
    {
        AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        glDisable(GL_SCISSOR_TEST);
        RendererTest::TearDown();
    }

    void drawFrame(Node* root)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        root->visit(renderer.get(), Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
        renderer->render();
    }

    // A view at `at` (in its parent) whose content is a layer of that colour over the whole
    // window.
    static ScrollView* viewOnto(Color4B colour, Vec2 at, Size size, Vec2 windowOrigin)
    {
        ScrollView* view = ScrollView::create(size, LayerColor::createWithColor(colour, kWidth, kHeight));
        view->setPosition(at);
        // Content placed at the window's origin: offset = minus the view's own world corner.
        view->setContentOffset(Vec2(-windowOrigin.x, -windowOrigin.y), false);
        return view;
    }

    void expectPixel(int x, int y, Color4B expected)
    {
        const Color4B actual = pixel(x, y);
        EXPECT_EQ(actual.r, expected.r) << "at " << x << ", " << y;
        EXPECT_EQ(actual.g, expected.g) << "at " << x << ", " << y;
        EXPECT_EQ(actual.b, expected.b) << "at " << x << ", " << y;
    }

    BareGLView glView;
};

} // namespace

// Draws on its own model-view matrix, with the renderer (clipping) and without (as a layer),
// and leaves the model-view stack as it found it.
TEST_F(ScrollViewDrawTest, DrawsOnItsOwnTopAndLeavesTheStackAsItWas)
{
    class TopCheck : public ScrollView
    {
    public:
        void draw(Renderer*, const Mat4&, uint32_t) override
        {
            const Mat4& top = EngineContext::current()->getMatrixStacks()->getMatrix(Stack::MODELVIEW);
            drawnOnOwnTop.push_back(std::equal(top.m, top.m + 16, getModelViewTransform().m));
        }
        std::vector<bool> drawnOnOwnTop;
    };
    auto* view = new TopCheck();
    ASSERT_TRUE(view->initWithViewSize(Size(100, 80), nullptr));
    view->autorelease();
    view->setPosition(Vec2(50, 60));
    view->addChild(Node::create());

    Mat4 sentinel;
    sentinel.m[12] = 1234.0f;
    for (Renderer* drawer : {renderer.get(), static_cast<Renderer*>(nullptr)}) {
        SCOPED_TRACE(drawer ? "with a renderer" : "without a renderer");
        view->drawnOnOwnTop.clear();
        stacks.pushMatrix(Stack::MODELVIEW);
        stacks.loadMatrix(Stack::MODELVIEW, sentinel);
        view->visit(drawer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
        EXPECT_EQ(stacks.getMatrix(Stack::MODELVIEW).m[12], 1234.0f) << "the visit left its push behind";
        stacks.popMatrix(Stack::MODELVIEW);
        EXPECT_EQ(stacks.getMatrix(Stack::MODELVIEW).m[12], 0.0f) << "the visit popped too much";
        EXPECT_EQ(view->drawnOnOwnTop, std::vector<bool>{true});
        renderer->render();
    }
}

TEST_F(ScrollViewDrawTest, ContentShowsOnlyInsideTheView)
{
    Node* root = Node::create();
    root->addChild(viewOnto(kRed, Vec2(50, 60), Size(100, 80), Vec2(50, 60)));
    drawFrame(root);
    expectPixel(51, 61, kRed);
    expectPixel(148, 138, kRed);
    expectPixel(48, 100, kBlack);
    expectPixel(152, 100, kBlack);
    expectPixel(100, 58, kBlack);
    expectPixel(100, 142, kBlack);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(ScrollViewDrawTest, ANestedViewShowsOnlyWhereBothViewsOverlapAndGivesTheOuterBoxBack)
{
    // Outer: (20, 20) to (220, 220). Inner: (120, 120) to (320, 320), content red.
    Node* root = Node::create();
    ScrollView* outer = ScrollView::create(Size(200, 200), nullptr);
    outer->setPosition(Vec2(20, 20));
    root->addChild(outer);
    outer->addChild(viewOnto(kRed, Vec2(100, 100), Size(200, 200), Vec2(120, 120)));
    // Drawn after the inner view: a green band over the window's width, from y 20 to 60.
    LayerColor* band = LayerColor::createWithColor(kGreen, 400, 40);
    band->setPosition(Vec2(-20, 0));
    outer->addChildAtZ(band, 1);
    drawFrame(root);

    expectPixel(150, 150, kRed);
    expectPixel(218, 218, kRed);
    expectPixel(110, 150, kBlack);  // inside the outer view only
    expectPixel(230, 150, kBlack);  // inside the inner view only
    expectPixel(150, 230, kBlack);
    expectPixel(30, 40, kGreen);    // the outer box is back after the inner view
    expectPixel(210, 40, kGreen);
    expectPixel(10, 40, kBlack);
    expectPixel(230, 40, kBlack);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(ScrollViewDrawTest, ANestedViewOutsideItsParentsBoxShowsNothing)
{
    Node* root = Node::create();
    ScrollView* outer = ScrollView::create(Size(200, 200), nullptr);
    outer->setPosition(Vec2(20, 20));
    root->addChild(outer);
    // Inner: (250, 250) to (300, 300), its content over the whole window.
    outer->addChild(viewOnto(kRed, Vec2(230, 230), Size(50, 50), Vec2(250, 250)));
    drawFrame(root);
    expectPixel(100, 100, kBlack);
    expectPixel(275, 275, kBlack);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}
