/*
 * Tests GLViewProtocol's resolution-policy arithmetic and touch bookkeeping through BareView, a
 * subclass whose platform hooks do nothing. Each policy test sets a frame size first and a design
 * size second, because without a frame the design size is stored but nothing is computed. It then
 * checks the scales, viewport, visible rect and what ScopedPlatformDirector recorded. The touch
 * fixture letterboxes a 320x480 design into a 640x1136 frame and feeds platform ids through the
 * handleTouches calls. It then reads back the events TouchRecordingTest collected, so an expected
 * point is the pixel position minus the 88-pixel bar, halved.
 */
#include "platform/GLViewProtocol.h"

#include "PlatformTestSupport.h"
#include "support/GLTestContext.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

using namespace kaze;

namespace {

// The protocol alone, with the platform operations doing nothing.
class BareView : public GLViewProtocol
{
public:
    void end() override {}
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

constexpr float kTolerance = 1e-4f;

// Compares all four fields within kTolerance, because policy results such as 1136/480 are not
// exact in float.
void expectRect(const Rect& rect, float x, float y, float w, float h)
{
    EXPECT_NEAR(rect.origin.x, x, kTolerance);
    EXPECT_NEAR(rect.origin.y, y, kTolerance);
    EXPECT_NEAR(rect.size.width, w, kTolerance);
    EXPECT_NEAR(rect.size.height, h, kTolerance);
}

} // namespace

TEST(GLViewProtocol, PoliciesMapADesignOf320x480OntoAFrameOf640x1136)
{
    struct Case
    {
        ResolutionPolicy policy;
        float scaleX, scaleY;
        Rect viewport;
        Size design;
        Rect visible;
    };
    // Worked for a 640x1136 frame and a 320x480 design, the raw scales are 640/320 = 2 and
    // 1136/480 ≈ 2.3667. SHOW_ALL takes the smaller scale, giving a 640x960 viewport at y =
    // (1136-960)/2 = 88. NO_BORDER takes the larger, giving width 757.33 at x = -58.67 and a
    // visible width of 640/2.3667 ≈ 270.42 at (320-270.42)/2 ≈ 24.79. FIXED_HEIGHT rounds 270.42
    // up to a design width of 271, so its viewport is 641.37 wide at -0.68. FIXED_WIDTH gives a
    // design height of 1136/2 = 568.
    const Case cases[] = {
        {ResolutionPolicy::EXACT_FIT, 2.0f, 2.3666666f, {0, 0, 640, 1136}, {320, 480},
         {0, 0, 320, 480}},
        {ResolutionPolicy::NO_BORDER, 2.3666666f, 2.3666666f, {-58.666656f, 0, 757.3333f, 1136},
         {320, 480}, {24.788727f, -0.0000153f, 270.42255f, 480.00003f}},
        {ResolutionPolicy::SHOW_ALL, 2.0f, 2.0f, {0, 88, 640, 960}, {320, 480}, {0, 0, 320, 480}},
        {ResolutionPolicy::FIXED_HEIGHT, 2.3666666f, 2.3666666f,
         {-0.6833191f, 0, 641.36664f, 1136}, {271, 480}, {0, 0, 271, 480}},
        {ResolutionPolicy::FIXED_WIDTH, 2.0f, 2.0f, {0, 0, 640, 1136}, {320, 568},
         {0, 0, 320, 568}},
        {ResolutionPolicy::UNSET, 2.0f, 2.3666666f, {0, 0, 640, 1136}, {320, 480},
         {0, 0, 320, 480}},
    };
    // Each case gets a fresh director and view, so designSizes holds only this case's call.
    for (const Case& c : cases) {
        // Tags any failure with the policy's enum value, since all cases share one loop.
        SCOPED_TRACE(static_cast<int>(c.policy));
        ScopedPlatformDirector director;
        BareView view;
        view.setFrameSize(640, 1136);
        view.setDesignResolutionSize(320, 480, c.policy);
        EXPECT_FLOAT_EQ(view.getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(view.getScaleY(), c.scaleY);
        const Rect& vp = view.getViewPortRect();
        expectRect(vp, c.viewport.origin.x, c.viewport.origin.y, c.viewport.size.width,
                   c.viewport.size.height);
        EXPECT_EQ(view.getDesignResolutionSize().width, c.design.width);
        EXPECT_EQ(view.getDesignResolutionSize().height, c.design.height);
        expectRect(view.getVisibleRect(), c.visible.origin.x, c.visible.origin.y,
                   c.visible.size.width, c.visible.size.height);
        // The Director learns the design size the policy settled on.
        ASSERT_EQ(director.designSizes.size(), 1u);
        EXPECT_EQ(director.designSizes[0].width, c.design.width);
        EXPECT_EQ(director.designSizes[0].height, c.design.height);
    }
}

TEST(GLViewProtocol, DesignSizesWithAZeroSideAndMissingFramesChangeNothing)
{
    ScopedPlatformDirector director;
    BareView view;
    view.setFrameSize(640, 960);
    view.setDesignResolutionSize(320, 480, ResolutionPolicy::SHOW_ALL);
    // A zero width or height is rejected outright: neither the policy nor the scales change, and
    // the Director hears nothing beyond the first call.
    view.setDesignResolutionSize(0, 480, ResolutionPolicy::EXACT_FIT);
    view.setDesignResolutionSize(320, 0, ResolutionPolicy::NO_BORDER);
    EXPECT_EQ(view.getResolutionPolicy(), ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(view.getDesignResolutionSize().width, 320);
    EXPECT_EQ(view.getScaleX(), 2.0f);
    EXPECT_EQ(director.designSizes.size(), 1u);

    // Without a frame the policy is stored but nothing is computed or told.
    BareView unsized;
    unsized.setDesignResolutionSize(320, 480, ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(unsized.getResolutionPolicy(), ResolutionPolicy::SHOW_ALL);
    // The scale keeps its starting value of 1 because no viewport was worked out.
    EXPECT_EQ(unsized.getScaleX(), 1.0f);
    EXPECT_EQ(director.designSizes.size(), 1u);

    // A new frame size resets the design size to it, scales and viewport stay.
    view.setFrameSize(100, 200);
    EXPECT_EQ(view.getDesignResolutionSize().width, 100);
    EXPECT_EQ(view.getScaleX(), 2.0f);
    // The viewport still holds the SHOW_ALL result for the old 640x960 frame.
    expectRect(view.getViewPortRect(), 0, 0, 640, 960);
}

class GLViewProtocolTouches : public TouchRecordingTest
{
protected:
    void SetUp() override
    {
        TouchRecordingTest::SetUp();
        // Letterboxed: 2 pixels per point, 88 pixels of bar at the top.
        view.setFrameSize(640, 1136);
        view.setDesignResolutionSize(320, 480, ResolutionPolicy::SHOW_ALL);
    }

    void TearDown() override
    {
        // Lift every finger a test left down, so no touch outlives it; the test's own hook (and
        // what it captured) is gone by now.
        onTouches = nullptr;
        // Ids 1 to 7 cover every platform id these tests put down; the one zero array serves as
        // both x and y.
        intptr_t all[] = {1, 2, 3, 4, 5, 6, 7};
        float zero[7] = {};
        view.handleTouchesCancel(7, all, zero, zero);
        TouchRecordingTest::TearDown();
    }

    // Puts every id down at one point in a single call; the default (100, 188) lands at design
    // point (50, 50) under this fixture's mapping.
    void begin(std::vector<intptr_t> ids, float x = 100, float y = 188)
    {
        std::vector<float> xs(ids.size(), x), ys(ids.size(), y);
        view.handleTouchesBegin(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
    }
    void move(std::vector<intptr_t> ids, float x, float y)
    {
        std::vector<float> xs(ids.size(), x), ys(ids.size(), y);
        view.handleTouchesMove(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
    }
    // End positions default to the origin, since the tests only check which slots end.
    void end(std::vector<intptr_t> ids, float x = 0, float y = 0)
    {
        std::vector<float> xs(ids.size(), x), ys(ids.size(), y);
        view.handleTouchesEnd(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
    }

    BareView view;
};

TEST_F(GLViewProtocolTouches, FingersTakeTheLowestFreeSlotAndShareOneEvent)
{
    begin({1, 2});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, EventTouch::EventCode::BEGAN);
    EXPECT_EQ(events[0].ids, (std::vector<int>{0, 1}));
    // Pixels past the bar, halved: (100, 188) -> (50, 50).
    EXPECT_EQ(events[0].points[0], Vec2(50, 50));

    end({1});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].code, EventTouch::EventCode::ENDED);
    EXPECT_EQ(events[1].ids, (std::vector<int>{0}));

    // Ending finger 1 freed slot 0, so finger 3 takes it even though finger 2 still holds slot 1.
    begin({3});
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].ids, (std::vector<int>{0}));
}

TEST_F(GLViewProtocolTouches, PointsOfATouchFollowTheFinger)
{
    std::vector<Touch*> held;
    onTouches = [&](EventTouch::EventCode, const std::vector<Touch*>& touches) {
        held = touches;
    };
    begin({1}, 100, 188);
    ASSERT_EQ(held.size(), 1u);
    Touch* touch = held[0];
    // Before any move, the previous location is (0, 0) rather than the start point.
    EXPECT_EQ(touch->getPreviousLocation(), Vec2(0, 0));
    EXPECT_EQ(touch->getStartLocation(), Vec2(50, 50));

    // (120, 208) maps to (120/2, (208-88)/2) = (60, 60); the same Touch object is reused, and its
    // old location becomes the previous one.
    move({1}, 120, 208);
    EXPECT_EQ(held[0], touch);
    EXPECT_EQ(touch->getLocation(), Vec2(60, 60));
    EXPECT_EQ(touch->getPreviousLocation(), Vec2(50, 50));
    EXPECT_EQ(touch->getStartLocation(), Vec2(50, 50));
}

TEST_F(GLViewProtocolTouches, ASixthFingerIsIgnoredForItsWholeLife)
{
    begin({1, 2, 3, 4, 5});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].ids, (std::vector<int>{0, 1, 2, 3, 4}));

    // With all five slots taken, finger 6 gets none, and its later move and end produce no event
    // either.
    begin({6});
    move({6}, 10, 10);
    end({6});
    EXPECT_EQ(events.size(), 1u);

    // Mixed with tracked fingers, only those are reported.
    move({6, 2}, 10, 10);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].ids, (std::vector<int>{1}));
}

TEST_F(GLViewProtocolTouches, AFingerThatIsDownDoesNotBeginAgain)
{
    begin({1});
    // A second begin for an id that is already down is dropped, along with its new position.
    begin({1}, 300, 300);
    EXPECT_EQ(events.size(), 1u);
    // And its slot is not doubled: the next finger gets slot 1.
    begin({2});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].ids, (std::vector<int>{1}));
}

TEST_F(GLViewProtocolTouches, EndedTouchesLiveThroughTheEventAndOnlyAsLongAsSomeoneHoldsThem)
{
    Touch* kept = nullptr;
    uint32_t countDuringEvent = 0;
    onTouches = [&](EventTouch::EventCode code, const std::vector<Touch*>& touches) {
        if (code != EventTouch::EventCode::ENDED)
            return;
        // Records the count inside the ENDED listener, when only the slot holds the touch.
        countDuringEvent = touches[0]->getReferenceCount();
        kept = touches[0];
        kept->retain();
    };
    begin({1});
    end({1});
    // Still held by its slot while listeners run.
    EXPECT_EQ(countDuringEvent, 1u);
    ASSERT_NE(kept, nullptr);
    // After the event the slot has let its reference go, so only the listener's retain remains,
    // and the release below frees it.
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();

    // Cancelling frees the slot just as ending does.
    begin({2});
    intptr_t id = 2;
    float x = 0, y = 0;
    view.handleTouchesCancel(1, &id, &x, &y);
    ASSERT_EQ(events.back().code, EventTouch::EventCode::CANCELLED);
    // Slot 0 is free again, so finger 3 takes it.
    begin({3});
    EXPECT_EQ(events.back().ids, (std::vector<int>{0}));
}

TEST_F(GLViewProtocolTouches, ScissorAndViewportGoThroughTheScaleAndTheBars)
{
    // Needs a context: the mapping is read back from GL.
    GLTestContext gl(16, 16);
    ASSERT_TRUE(gl.isReady());
    // Points become pixels through the scale of 2 plus the bar: (10, 20, 30, 40) gives x 20, y
    // 20*2 + 88 = 128 and size 60x80, while getScissorRect reports the points back.
    view.setScissorInPoints(10, 20, 30, 40);
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 20);
    EXPECT_EQ(box[1], 128);
    EXPECT_EQ(box[2], 60);
    EXPECT_EQ(box[3], 80);
    expectRect(view.getScissorRect(), 10, 20, 30, 40);
    // isScissorEnabled reads GL state, so it turns true only after glEnable.
    EXPECT_FALSE(view.isScissorEnabled());
    glEnable(GL_SCISSOR_TEST);
    EXPECT_TRUE(view.isScissorEnabled());

    // 1.75 points is 3.5 pixels, which comes out as 3; the y origin picks up the 88-pixel bar.
    view.setViewPortInPoints(1.75f, 0, 320, 480);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 3);
    EXPECT_EQ(viewport[1], 88);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 960);
}
