/*
 * Checks PageView: pages laid side by side at the view's size, settling on the nearest page after
 * a drag, taking a drag over from a child past a threshold, removing pages, and cloning. The
 * fixture builds a 320 x 200 view of three Layout pages and counts every page callback in turns.
 * startOn settles on a page and zeroes that count. drag presses and moves one finger and leaves
 * its last point in finger for the release or cancel that follows.
 */
#include "ui/PageView.h"

#include "base/ObjectFactory.h"
#include "ui/UiTestSupport.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace kaze;
using namespace kaze::ui;
using namespace uitest;

namespace {

// Pages come to rest by steps of float arithmetic, and touches reach the view in design points
// through the view's projection: both a little off.
constexpr float kNear = 0.05f;

// Three pages in a 320 x 200 view at (0, 100), the turns counted.
class PageViewTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        view = PageView::create();
        view->setContentSize(Size(320, 200));
        view->setPosition(Vec2(0, 100));
        for (int i = 0; i < 3; ++i) {
            Layout* page = Layout::create();
            page->setName("page " + std::to_string(i));
            view->addPage(page);
        }
        // Every event type counts as a turn, since the tests check only how many arrive.
        view->setPageCallback([this](Ref*, PageView::EventType) { ++turns; });
        scene->addChild(view);
        // The frame after adding to the scene lays the view out before any test reads page
        // positions.
        frames();
    }

    // at() throws on an index past the last page instead of reading beyond it.
    Layout* page(int i) const { return view->getPages().at(i); }

    // Settles on page i and forgets the turn.
    void startOn(int i)
    {
        view->scrollToPage(i);
        // Fifteen frames of 1/60 s outlast the 0.2 s settle that the drag test measures.
        frames(15);
        ASSERT_NEAR(page(i)->getPositionX(), 0, kNear);
        // The scroll itself can report a turn (the clone test relies on this), so zeroing keeps
        // each count to the test's own gesture.
        turns = 0;
    }

    // Drags one finger sideways from x by `step` per move, a frame between moves.
    void drag(float x, float y, float step, int moves)
    {
        press(x, y);
        for (int i = 0; i < moves; ++i) {
            frames();
            x += step;
            moveTo(x, y);
        }
        // finger keeps the last moved point so the following release or cancel happens where the
        // finger is, not where it began.
        finger = Vec2(x, y);
    }

    PageView* view = nullptr;
    int turns = 0;
    Vec2 finger;
};

} // namespace

TEST_F(PageViewTest, PagesSitSideBySideAsLargeAsTheView)
{
    for (int i = 0; i < 3; ++i) {
        // Page i sits at x = 320 i: 0, 320 and 640.
        EXPECT_FLOAT_EQ(page(i)->getPositionX(), 320.0f * i);
        EXPECT_TRUE(page(i)->getContentSize().equals(Size(320, 200)));
    }
    EXPECT_TRUE(view->isClippingEnabled());
    EXPECT_EQ(view->getLayoutType(), Layout::Type::ABSOLUTE);
    view->setLayoutType(Layout::Type::VERTICAL);
    // The view refuses any layout type but ABSOLUTE.
    EXPECT_EQ(view->getLayoutType(), Layout::Type::ABSOLUTE);

    view->addPage(page(1)); // already there
    view->addPage(nullptr);
    EXPECT_EQ(view->getPages().size(), 3);
    // Adding a page already present, or null, changes neither the pages nor the children.
    EXPECT_EQ(view->getChildrenCount(), 3);
    view->scrollToPage(3);
    view->scrollToPage(-1);
    frames(15);
    EXPECT_EQ(view->getCurrentPageIndex(), 0);
    // Indexes outside 0..2 are ignored: no scroll happens and no turn is reported.
    EXPECT_EQ(turns, 0);
}

TEST_F(PageViewTest, AReleaseSettlesOnTheNearestPageInAFifthOfASecond)
{
    struct Case
    {
        const char* name;
        int from;
        float step; // ten moves of it
        int to;
        bool moved; // the drag moved the pages, so the settle takes 0.2 s
    };
    const Case cases[] = {
        {"past half a page to the left", 1, -17, 2, true},
        {"less than half: back", 1, -15, 1, true},
        {"past half a page to the right", 1, 17, 0, true},
        {"the last page cannot be pulled past the end", 2, -10, 2, false},
        {"nor the first", 0, 10, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOn(c.from);
        // Leftward drags start near the right edge at x 300 and rightward ones at 20, so ten moves
        // stay inside the view. Ten moves of 17 make 170 points, past half of 320; ten of 15 make
        // 150, short of it.
        drag(c.step < 0 ? 300 : 20, 200, c.step, 10);
        if (!c.moved) {
            EXPECT_FLOAT_EQ(page(c.from)->getPositionX(), 0); // held at the edge
        }
        release(finger.x, finger.y);
        EXPECT_EQ(view->getCurrentPageIndex(), c.to);
        if (c.moved) {
            frames(11); // 0.183 s
            EXPECT_EQ(turns, 0);
            // Two more frames bring the time to 0.217 s, past the 0.2 s settle, which is when the
            // turn is reported.
            frames(2);
        } else {
            // Nothing to travel: the settle ends at once.
            frames(1);
        }
        EXPECT_NEAR(page(c.to)->getPositionX(), 0, kNear);
        // One turn is reported even when the settle returns to the starting page, as in the "back"
        // case.
        EXPECT_EQ(turns, 1);
        frames(5);
        // Once settled, later frames report no further turns.
        EXPECT_EQ(turns, 1);
        // The others beside it.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(page(i)->getPositionX(), 320.0f * static_cast<float>(i - c.to), kNear);
    }
}

TEST_F(PageViewTest, TakesASidewaysDragOverFromAButtonInAPage)
{
    struct Case
    {
        const char* name;
        float distance;
        const char* last;
    };
    // At 4.9 points the button keeps the press and ends it normally. At 6 points the view takes
    // the drag, the button is cancelled and the page follows the finger.
    const Case cases[] = {{"4.9 points", 4.9f, "callback ended"}, {"6 points", 6.0f, "callback canceled"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> journal;
        auto* button = ProbeWidget::create(&journal, Size(80, 80));
        button->setPosition(Vec2(160, 100)); // the window's (120, 160) to (200, 240)
        page(0)->addChild(button);
        frames();
        journal.clear();
        // The view sits at y 100 and the button at 100 within its page, so (160, 200) is the
        // button's centre in the window.
        press(160, 200);
        frames();
        moveTo(160 - c.distance, 200);
        // Once the view takes over, the page moves by the full distance, not by the distance less
        // the threshold.
        EXPECT_NEAR(page(0)->getPositionX(), c.distance > 5 ? -c.distance : 0.0f, kNear);
        release(160 - c.distance, 200);
        ASSERT_FALSE(journal.empty());
        EXPECT_EQ(journal.back(), c.last);
        // Six points is far short of half a page, so page 0 settles back.
        frames(15);
        EXPECT_NEAR(page(0)->getPositionX(), 0, kNear);
        // Removing the button lets the next case start with an empty page.
        page(0)->removeChild(button);
    }
}

TEST_F(PageViewTest, ACancelledTouchOnAChildStillSettlesOnAPage)
{
    std::vector<std::string> journal;
    // The button covers most of page 0, so the drag starts on it.
    auto* button = ProbeWidget::create(&journal, Size(300, 180));
    button->setPosition(Vec2(160, 100));
    page(0)->addChild(button);
    frames();
    drag(300, 200, -20, 5);
    // Five moves of -20 from x 300 pull page 0 to about -100.
    EXPECT_NEAR(page(0)->getPositionX(), -100, 0.5f);
    cancel(finger.x, finger.y);
    EXPECT_EQ(journal.back(), "callback canceled");
    frames(15);
    EXPECT_NEAR(page(0)->getPositionX(), 0, kNear);
    // Even though the touch ended in a cancel, the view settles and reports one turn.
    EXPECT_EQ(turns, 1);
}

TEST_F(PageViewTest, ARemovedPageIsNoPageAnyMore)
{
    Layout* middle = page(1);
    // Retaining keeps the page alive after removeChild so the test can still read it. The release
    // below balances it.
    middle->retain();
    view->removeChild(middle);
    EXPECT_EQ(view->getPages().size(), 2);
    frames();
    EXPECT_FLOAT_EQ(page(0)->getPositionX(), 0);
    // The last page moves up to index 1 and is laid out at x 320.
    EXPECT_FLOAT_EQ(page(1)->getPositionX(), 320);
    // Nothing sizes or places it any more.
    middle->setPosition(Vec2(7, 7));
    view->setContentSize(Size(300, 200));
    frames();
    EXPECT_TRUE(middle->getPosition().equals(Vec2(7, 7)));
    EXPECT_TRUE(middle->getContentSize().equals(Size(320, 200)));
    // Resizing the view resizes the remaining pages to 300 x 200, but the removed page keeps its
    // old size and position.
    EXPECT_TRUE(page(1)->getContentSize().equals(Size(300, 200)));
    middle->release();

    // The last page goes, released at once: a drag stops at the page that is last now.
    startOn(1);
    // This removes the page the view currently shows, leaving a single page.
    view->removeChild(page(1));
    drag(300, 200, -10, 3);
    release(finger.x, finger.y);
    frames(15);
    // With one page left, the drag settles back on index 0.
    EXPECT_EQ(view->getCurrentPageIndex(), 0);
    EXPECT_NEAR(page(0)->getPositionX(), 0, kNear);

    view->removeAllChildren();
    EXPECT_TRUE(view->getPages().empty());
    drag(300, 200, -10, 3);
    release(finger.x, finger.y);
    // With no pages at all, the test asserts nothing: the drag, release and frame only have to
    // return.
    frames();
}

TEST_F(PageViewTest, CloneCopiesThePagesAndTheListener)
{
    page(2)->setTag(9);
    auto* copy = dynamic_cast<PageView*>(view->clone());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->getPages().size(), 3);
    // The clone holds new page objects, not the model's own pages.
    EXPECT_NE(copy->getPages().at(0), page(0));
    EXPECT_EQ(copy->getPages().at(2)->getTag(), 9);
    EXPECT_TRUE(copy->isClippingEnabled());
    copy->setPosition(Vec2(0, 100));
    scene->addChild(copy);
    frames();
    copy->scrollToPage(1);
    frames(15);
    // The copy's turn reaches the same counter, so the listener was copied along with the pages.
    EXPECT_EQ(turns, 1);

    // The factory can also create a PageView by that name.
    EXPECT_NE(dynamic_cast<PageView*>(ObjectFactory::getInstance()->createObject("PageView")), nullptr);
}
