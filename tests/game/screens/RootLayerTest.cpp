// The root layer with all its screens: the tab bar switching screens, the opening and the how-to
// guide over everything, the shop's purchases through the shared dialog, the events of the
// screens reaching the dialog, and what the per-frame driver keeps up to date.
#include "game/screens/GameScreenFixture.h"
#include "game/support/RecordingEvents.h"
#include "game/support/GameStore.h"

#include "core/ZentriScrollView.h"
#include "core/ZentriSprite.h"
#include "screens/FacilityLayer.h"
#include "screens/GameLayer.h"
#include "screens/HowToLayer.h"
#include "screens/OpeningLayer.h"
#include "screens/StatusLayer.h"
#include "screens/TroubleLayer.h"
#include "sprites/Facility.h"

#include "2d/EventDispatcher.h"
#include "2d/MenuItem.h"
#include "2d/SpriteFrameCache.h"
#include "base/Formatter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

using kaze::MenuItemSprite;
using kaze::Node;
using kaze::Vec2;

namespace {

// Where the tab bar's buttons are on the window.
const Vec2 kFacilityTab(120, 80);
const Vec2 kTroubleTab(200, 80);
const Vec2 kStatusTab(280, 80);
const Vec2 kBackButton(160, 25);
const Vec2 kSkipButton(290, 460);
// The scroll views show the band from 50 to 430 on the window.
constexpr float kViewHeight = 380;

Vec2 onWindow(Node* node)
{
    return node->getParent()->convertToWorldSpace(node->getPosition());
}

// A badge of the tab bar is on while it blinks (the blink itself hides and shows it in turn).
bool blinking(Node* badge)
{
    return badge->getNumberOfRunningActions() == 1;
}
bool badgeOff(Node* badge)
{
    return !badge->isVisible() && badge->getNumberOfRunningActions() == 0;
}

class RootLayerTest : public GameScreenTest
{
protected:
    // The game after its tutorial, with the money given.
    BaseLayer* startPlaying(double money = 0)
    {
        storeInt("tutorialStatus", 5);
        kaze::UserDefault::getInstance()->setDoubleForKey("gamePoint", money);
        base = startGame();
        EXPECT_TRUE(base->isPlaying());
        return base;
    }

    void tapAt(const Vec2& point)
    {
        tap(++touchId, point.x, point.y);
        step(kFrame);
    }
    void tapNode(Node* node) { tapAt(onWindow(node)); }
    void stepSeconds(float seconds)
    {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0f + 0.5f); ++frame)
            step(kFrame);
    }

    // Scrolls the view so that the node sits in its middle (as far as the view goes), then taps it.
    void scrollToAndTap(ZentriScrollView* scroll, Node* node)
    {
        scroll->setContentOffset(scroll->getContentOffset() + Vec2(0, 240 - onWindow(node).y), false);
        step(kFrame);
        const Vec2 at = onWindow(node);
        ASSERT_GT(at.y, 50);
        ASSERT_LT(at.y, 50 + kViewHeight);
        tapAt(at);
    }

    GameDialog* dialog() const { return base->getDialog(); }

    BaseLayer* base = nullptr;
    intptr_t touchId = 0;
};

TEST_F(RootLayerTest, EachTabShowsItsScreenAndTheBackButtonReturnsToTheOffice)
{
    startPlaying();
    struct Case
    {
        Vec2 tab;
        int screen;
        std::function<Node*()> shown;
        std::function<ZentriLayer*()> layer;
        const char* name;
    };
    const Case cases[] = {
        {kFacilityTab, 2, [&] { return base->getFacilityScroll(); }, [&] { return base->getFacilityLayer(); }, "facility"},
        {kTroubleTab, 3, [&] { return base->getTroubleLayer(); }, [&] { return base->getTroubleLayer(); }, "trouble"},
        {kStatusTab, 4, [&] { return base->getStatusScroll(); }, [&] { return base->getStatusLayer(); }, "status"},
    };
    // Before any tab: only the office.
    EXPECT_TRUE(base->getGameScroll()->isVisible());
    EXPECT_FALSE(base->getFacilityScroll()->isVisible());
    EXPECT_FALSE(base->getTroubleLayer()->isVisible());
    EXPECT_FALSE(base->getStatusScroll()->isVisible());

    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        shell.calls.clear();
        tapAt(each.tab);
        EXPECT_EQ(base->getCurrentScreen(), each.screen);
        EXPECT_TRUE(each.shown()->isVisible());
        EXPECT_TRUE(each.layer()->isTouchActive());
        EXPECT_FALSE(base->getGameScroll()->isVisible());
        EXPECT_FALSE(base->getGameLayer()->isTouchActive());
        EXPECT_TRUE(base->getBackButton()->isVisible());
        EXPECT_FALSE(base->getFacilityTab()->isVisible());
        EXPECT_TRUE(shell.called(std::string("showAdForScreen ") + each.name));
        EXPECT_EQ(sound.count("effect Tap.mp3"), 1);

        tapAt(kBackButton);
        EXPECT_EQ(base->getCurrentScreen(), 1);
        EXPECT_FALSE(each.shown()->isVisible());
        EXPECT_TRUE(base->getGameScroll()->isVisible());
        EXPECT_TRUE(base->getGameLayer()->isTouchActive());
        EXPECT_FALSE(base->getBackButton()->isVisible());
        EXPECT_TRUE(base->getFacilityTab()->isVisible());
        EXPECT_TRUE(shell.called(std::string("screenHidden ") + each.name));
        EXPECT_TRUE(shell.called("showBack2GameAd"));
        sound.calls.clear();
    }
    EXPECT_FALSE(base->getTroubleLayer()->isTouchActive()) << "the smoking room ignores touches behind the office";
}

TEST_F(RootLayerTest, TheShopAndTheStatusScreenOpenAtTheirTop)
{
    startPlaying();
    struct Case
    {
        Vec2 tab;
        ZentriScrollView* scroll;
        Node* screen;
    };
    const Case cases[] = {
        {kFacilityTab, base->getFacilityScroll(), base->getFacilityLayer()},
        {kStatusTab, base->getStatusScroll(), base->getStatusLayer()},
    };
    for (const Case& each : cases) {
        const float height = each.screen->getContentSize().height;
        ASSERT_GT(height, kViewHeight);
        for (int visit = 0; visit < 2; ++visit) {
            tapAt(each.tab);
            EXPECT_FLOAT_EQ(each.scroll->getContentOffset().y, kViewHeight - height);
            // The screen's top edge at the top of the view.
            EXPECT_FLOAT_EQ(each.screen->convertToWorldSpace(Vec2(0, height)).y, 50 + kViewHeight);
            // Scrolled to its bottom, left, and opened again: at the top once more.
            each.scroll->setContentOffset(Vec2(0, 0), false);
            step(kFrame);
            tapAt(kBackButton);
        }
    }
}

// The scroll views hear every touch before the screens' buttons, whose menus swallow the touches
// they claim: a drag that starts on a button scrolls the screen, also after the view's touch
// was switched off and on through the engine's own type.
TEST_F(RootLayerTest, ADragFromAButtonScrollsTheScreenHoweverTheViewsTouchWasSwitched)
{
    startPlaying();
    tapAt(kFacilityTab);
    ZentriScrollView* scroll = base->getFacilityScroll();
    kaze::extension::ScrollView* view = scroll;
    Node* button = base->getFacilityLayer()->getInvestButton();
    for (const bool switched : {false, true}) {
        SCOPED_TRACE(switched);
        if (switched) {
            view->setTouchEnabled(false);
            view->setTouchEnabled(true);
        }
        scroll->setContentOffset(Vec2(0, kViewHeight - base->getFacilityLayer()->getContentSize().height), false);
        step(kFrame);
        const Vec2 start = onWindow(button);
        ASSERT_GT(start.y, 50);
        ASSERT_LT(start.y, 50 + kViewHeight);
        const float before = scroll->getContentOffset().y;
        ++touchId;
        touch("began", touchId, start.x, start.y);
        for (int i = 1; i <= 5; ++i) {
            touch("moved", touchId, start.x, start.y + 20.0f * i);
            step(kFrame);
        }
        // Cancelled, so that the button under the finger is not pressed.
        touch("cancelled", touchId, start.x, start.y + 100.0f);
        step(kFrame);
        EXPECT_GT(scroll->getContentOffset().y, before + 50.0f);
        EXPECT_EQ(dialog()->getDialogType(), GameDialog::None);
    }
}

TEST_F(RootLayerTest, BuyingAFloorItemFromTheShopThroughItsDialog)
{
    // Ten workers on 1F unlock its first item, which costs 320 yen.
    storeInt("facilityLevel0", 10);
    startPlaying(1000);
    FacilityLayer* shop = base->getFacilityLayer();
    tapAt(kFacilityTab);
    ASSERT_TRUE(shop->getFloorItemButton(1, 1)->isEnabled());
    EXPECT_TRUE(blinking(base->getShopBadge())) << "something can be bought";

    scrollToAndTap(base->getFacilityScroll(), shop->getFloorItemButton(1, 1));
    ASSERT_EQ(dialog()->getDialogType(), GameDialog::FacilityItem);
    EXPECT_TRUE(dialog()->isVisible());
    EXPECT_FALSE(shop->isTouchActive()) << "the shop under the dialog ignores touches";
    ASSERT_TRUE(dialog()->getActionButton()->isEnabled());

    GameStatus* status = GameStatus::getInstance();
    const double before = status->getGamePoint();
    tapNode(dialog()->getActionButton());
    EXPECT_TRUE(status->hasFacilityItem(1, 1));
    // Paid, and the workers earned on through the frame.
    EXPECT_NEAR(status->getGamePoint(), before - 320.0, 0.1);
    EXPECT_TRUE(shop->getFloorItemStamp(1, 1)->isVisible());
    EXPECT_FALSE(dialog()->getActionButton()->isVisible()) << "a bought item cannot be bought again";
    EXPECT_EQ(sound.count("effect ItemBuy.mp3"), 1);

    tapNode(dialog()->getCloseButton());
    EXPECT_FALSE(dialog()->isVisible());
    EXPECT_TRUE(shop->isTouchActive());
    EXPECT_EQ(base->getCurrentScreen(), 2);
}

TEST_F(RootLayerTest, TheShopsAndTheStatusScreensButtonsOpenTheirDialogs)
{
    // A worker on 1F, for whom the anti-smoking and anti-sleep items are sold.
    storeInt("facilityLevel0", 1);
    startPlaying(1000);
    struct Case
    {
        const char* name;
        Vec2 tab;
        ZentriScrollView* scroll;
        std::function<Node*()> button;
        int dialogType;
    };
    FacilityLayer* shop = base->getFacilityLayer();
    StatusLayer* statusScreen = base->getStatusLayer();
    const Case cases[] = {
        {"investment", kFacilityTab, base->getFacilityScroll(), [&] { return shop->getInvestButton(); }, GameDialog::Gambling},
        {"tap-power item", kFacilityTab, base->getFacilityScroll(), [&] { return shop->getTapPowerButton(1); }, GameDialog::TapPowerItem},
        {"anti-smoking item", kFacilityTab, base->getFacilityScroll(), [&] { return shop->getTroubleItemButton(1); }, GameDialog::TroubleItem},
        {"anti-sleep item", kFacilityTab, base->getFacilityScroll(), [&] { return shop->getRestItemButton(1); }, GameDialog::RestItem},
        {"building stage", kStatusTab, base->getStatusScroll(), [&] { return statusScreen->getHistoryButton(1); }, GameDialog::Achievement},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        tapAt(each.tab);
        scrollToAndTap(each.scroll, each.button());
        EXPECT_EQ(dialog()->getDialogType(), each.dialogType);
        EXPECT_TRUE(dialog()->isVisible());
        // The back button closes the dialog on its way to the office.
        tapAt(kBackButton);
        EXPECT_EQ(dialog()->getDialogType(), GameDialog::None);
        EXPECT_FALSE(dialog()->isVisible());
        EXPECT_EQ(base->getCurrentScreen(), 1);
    }
}

TEST_F(RootLayerTest, ATweetForTheInvestmentChanceRisesAsANoticeOverTheShop)
{
    startPlaying(1000);
    tapAt(kFacilityTab);
    FacilityLayer* shop = base->getFacilityLayer();
    scrollToAndTap(base->getFacilityScroll(), shop->getShareButton());
    ASSERT_EQ(dialog()->getDialogType(), GameDialog::TweetPreGambling);
    const ptrdiff_t before = shop->getSpecialPanel()->getChildrenCount();

    // The shell reports the tweet posted.
    director->getEventDispatcher()->dispatchCustomEvent("sendTweet");
    EXPECT_EQ(dialog()->getDialogType(), GameDialog::None);
    EXPECT_TRUE(shop->isTouchActive());
    ASSERT_EQ(shop->getSpecialPanel()->getChildrenCount(), before + 1);
    auto* notice = dynamic_cast<kaze::Label*>(shop->getSpecialPanel()->getChildren().back());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getString(), "投资几率10％UP");
    stepSeconds(2.6f);
    EXPECT_EQ(shop->getSpecialPanel()->getChildrenCount(), before) << "the notice rises and goes";
}

TEST_F(RootLayerTest, ATabTappedOverAnOpenDialogClosesItFirst)
{
    startPlaying(1000);
    GameStatus::getInstance()->setSelectedFloor(1);
    director->getEventDispatcher()->dispatchCustomEvent("facilityLevelUp");
    ASSERT_EQ(dialog()->getDialogType(), GameDialog::Hire);
    EXPECT_FALSE(base->getGameLayer()->isTouchActive());
    tapAt(kStatusTab);
    EXPECT_EQ(dialog()->getDialogType(), GameDialog::None);
    EXPECT_FALSE(dialog()->isVisible());
    EXPECT_EQ(base->getCurrentScreen(), 4);
}

TEST_F(RootLayerTest, WithTheLastFloorOpenTheOfficeAndTheShopGrowAndTheirTopsStayInReach)
{
    // The store holds ten open floors; the eleventh opens during play.
    for (int floor = 1; floor < 10; ++floor)
        storeInt(kaze::formatString("facilityLevel%d", floor - 1), FacilityRules::getOpenNeed(floor));
    storeInt("facilityLevel9", FacilityRules::getOpenNeed(10) - 1);
    startPlaying(0);
    FacilityLayer* shop = base->getFacilityLayer();
    const float tenFloors = shop->getContentSize().height;
    GameStatus::getInstance()->addFacilityLevel(10);
    ASSERT_EQ(GameStatus::getInstance()->getOpenFacilityCount(), 11);
    director->getEventDispatcher()->dispatchCustomEvent("updateSize");
    EXPECT_FLOAT_EQ(shop->getContentSize().height, tenFloors + FacilityLayer::kFloorPanelHeight);
    stepSeconds(2.5f);

    // The office scrolled to its top shows its top edge at the top of the view.
    GameLayer* office = base->getGameLayer();
    const float officeHeight = office->getContentSize().height;
    base->getGameScroll()->setContentOffset(Vec2(0, kViewHeight - officeHeight), false);
    step(kFrame);
    EXPECT_FLOAT_EQ(office->convertToWorldSpace(Vec2(0, officeHeight)).y, 50 + kViewHeight);

    tapAt(kFacilityTab);
    step(kFrame);
    EXPECT_FLOAT_EQ(base->getFacilityScroll()->getContentOffset().y, kViewHeight - shop->getContentSize().height);
    EXPECT_FLOAT_EQ(shop->convertToWorldSpace(Vec2(0, shop->getContentSize().height)).y, 50 + kViewHeight);
}

// The number of open floors, and the dialog that a newly opened floor leaves open.
class NewFloorTest : public RootLayerTest, public ::testing::WithParamInterface<std::pair<int, int>>
{
};

TEST_P(NewFloorTest, ANewFloorBringsTheGrowthDialogExceptTheLast)
{
    const auto [openFloors, dialogType] = GetParam();
    // Each floor below the last open one has the workers that open the next.
    for (int floor = 1; floor < openFloors; ++floor)
        storeInt(kaze::formatString("facilityLevel%d", floor - 1), FacilityRules::getOpenNeed(floor));
    startPlaying(0);
    GameStatus* status = GameStatus::getInstance();
    ASSERT_EQ(status->getOpenFacilityCount(), openFloors);
    status->setSelectedFloor(openFloors - 1);
    director->getEventDispatcher()->dispatchCustomEvent("facilityLevelUp");
    ASSERT_EQ(dialog()->getDialogType(), GameDialog::Hire);
    status->setSelectedFloor(openFloors);
    director->getEventDispatcher()->dispatchCustomEvent("unlockFacility");
    EXPECT_EQ(dialog()->getDialogType(), dialogType);
    EXPECT_EQ(dialog()->isVisible(), dialogType != GameDialog::None);
}

INSTANTIATE_TEST_SUITE_P(OpenFloors, NewFloorTest,
                         ::testing::Values(std::pair{2, int(GameDialog::Growth)}, std::pair{11, int(GameDialog::None)}));

TEST_F(RootLayerTest, ANoticeOverTheOfficeSaysTheGameIsNotBeingSavedUntilASaveSucceeds)
{
    std::vector<UnwritableStoreFolder::How> ways = {UnwritableStoreFolder::How::TakenAway};
    if (UnwritableStoreFolder::canMakeReadOnly())
        ways.push_back(UnwritableStoreFolder::How::ReadOnly);
    startPlaying(1000);
    ZentriSprite* notice = base->getSaveNotice();
    GameStatus* status = GameStatus::getInstance();
    for (const UnwritableStoreFolder::How how : ways) {
        SCOPED_TRACE(how == UnwritableStoreFolder::How::ReadOnly ? "read-only" : "taken away");
        step(kFrame);
        EXPECT_FALSE(notice->isVisible());
        {
            UnwritableStoreFolder folder(how);
            // A hire saves the game.
            base->hireWorker(1);
            step(kFrame);
            EXPECT_TRUE(notice->isVisible());
            // Over the office: inside the band the screens show, under the board, in a part the
            // tab bar leaves free.
            const kaze::Rect box = notice->getBoundingBox();
            EXPECT_GT(box.getMinY(), 50 + 57);
            EXPECT_LT(box.getMaxY(), base->getMoneyLabel()->getPosition().y - 48);
            stepSeconds(1.0f);
            EXPECT_TRUE(notice->isVisible()) << "it stays while saves fail";
        }
        EXPECT_TRUE(status->save());
        step(kFrame);
        EXPECT_FALSE(notice->isVisible()) << "the next good save takes it away";
    }
}

TEST_F(RootLayerTest, TheNoticeThatTheGameIsNotBeingSavedIsDrawnOverTheDialogAndTheGuide)
{
    startPlaying(1000);
    ZentriSprite* notice = base->getSaveNotice();
    struct Case
    {
        const char* what;
        std::function<void()> open;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"the hire dialog",
         [&] {
             GameStatus::getInstance()->setSelectedFloor(1);
             director->getEventDispatcher()->dispatchCustomEvent("facilityLevelUp");
             ASSERT_EQ(dialog()->getDialogType(), GameDialog::Hire);
         },
         [&] { base->closeDialog(); }},
        {"the how-to guide",
         [&] {
             director->getEventDispatcher()->dispatchCustomEvent("showHowTo");
             ASSERT_NE(base->getHowToLayer(), nullptr);
         },
         [&] { director->getEventDispatcher()->dispatchCustomEvent("closeHowTo"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            UnwritableStoreFolder folder(UnwritableStoreFolder::How::TakenAway);
            // A hire saves the game.
            base->hireWorker(1);
            c.open();
            stepSeconds(0.5f);
            ASSERT_TRUE(notice->isVisible());
            // The red strip beside its words, where the dialog and the guide's pages lie too.
            const kaze::Rect box = notice->getBoundingBox();
            const int x = static_cast<int>(box.getMinX() + 6);
            const int y = static_cast<int>((box.getMinY() + box.getMaxY()) / 2);
            const kaze::Color4B seen = context.pixelAt(x, y);
            EXPECT_TRUE(seen.r > 150 && seen.g < 90 && seen.b < 90)
                << "at (" << x << ", " << y << ") is " << int(seen.r) << ", " << int(seen.g) << ", " << int(seen.b);
            c.close();
        }
        EXPECT_TRUE(GameStatus::getInstance()->save());
        step(kFrame);
    }
}

TEST_F(RootLayerTest, TheStatusScreenScrollsRightUnderTheHeaderAndNeverOverIt)
{
    startPlaying();
    tapAt(kStatusTab);
    ZentriScrollView* scroll = base->getStatusScroll();
    ASSERT_TRUE(scroll->isVisible());
    kaze::Sprite* header = nullptr;
    for (Node* child : base->getChildren()) {
        auto* sprite = dynamic_cast<kaze::Sprite*>(child);
        if (sprite != nullptr
            && sprite->isFrameDisplayed(kaze::SpriteFrameCache::getInstance()->getSpriteFrameByName("headder.png")))
            header = sprite;
    }
    ASSERT_NE(header, nullptr);
    step(kFrame);
    const std::vector<uint8_t> atTop = context.readPixels();
    scroll->setContentOffset(scroll->getContentOffset() + Vec2(0, 37), false);
    step(kFrame);
    const std::vector<uint8_t> scrolled = context.readPixels();
    // The first row of the window, from the top, that the scrolling changed: none of the header,
    // and the one right under it, where the screen's content shows with no band between.
    const size_t rowBytes = static_cast<size_t>(context.width()) * 4;
    int firstChanged = 0;
    while (firstChanged < context.height()
           && std::equal(atTop.begin() + firstChanged * rowBytes, atTop.begin() + (firstChanged + 1) * rowBytes,
                         scrolled.begin() + firstChanged * rowBytes))
        ++firstChanged;
    EXPECT_NEAR(context.height() - firstChanged, header->getBoundingBox().getMinY(), 1.0f);
}

TEST_F(RootLayerTest, TheHowToGuideLiesOverEverythingUntilItCloses)
{
    startPlaying();
    tapAt(kStatusTab);
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        scrollToAndTap(base->getStatusScroll(), base->getStatusLayer()->getHowToButton());
        HowToLayer* guide = base->getHowToLayer();
        ASSERT_NE(guide, nullptr);
        EXPECT_EQ(guide->getParent(), base);
        EXPECT_EQ(guide->getLocalZOrder(), 110);
        EXPECT_EQ(guide->getPage(), 1) << "every opening starts at the first page";
        EXPECT_FALSE(base->isTouchActive());
        EXPECT_FALSE(base->getStatusLayer()->isTouchActive());
        EXPECT_EQ(shell.calls.back(), "showAdForScreen howTo");

        // Leave it on page 2, then close it with its close button.
        guide->nextPage();
        stepSeconds(0.5f);
        EXPECT_EQ(guide->getPage(), 2);
        tapNode(guide->getCloseButton());
        EXPECT_EQ(base->getHowToLayer(), nullptr);
        EXPECT_EQ(std::count_if(base->getChildren().begin(), base->getChildren().end(),
                                [](Node* child) { return dynamic_cast<HowToLayer*>(child) != nullptr; }),
                  0);
        EXPECT_TRUE(base->isTouchActive());
        EXPECT_TRUE(base->getStatusLayer()->isTouchActive());
        EXPECT_EQ(shell.calls.back(), "showAdForScreen status");
    }
}

TEST_F(RootLayerTest, TheSmokingRoomLivesOnBehindTheOfficeAndItsVisitorLightsTheBadge)
{
    storeInt("facilityLevel0", 5);
    storeInt("troubleNumber0", 2);
    startPlaying();
    TroubleLayer* room = base->getTroubleLayer();
    EXPECT_FALSE(room->isVisible());
    EXPECT_EQ(room->getSmokers(1).size(), 2) << "the hidden room keeps up with the smokers";
    EXPECT_TRUE(blinking(base->getSmokeBadge()));

    // The smokers go back to work; only the movie visitor keeps the badge on.
    GameStatus::getInstance()->endTrouble(1);
    GameStatus::getInstance()->endTrouble(1);
    step(kFrame);
    ASSERT_FALSE(GameStatus::getInstance()->hasTrouble());
    EXPECT_TRUE(badgeOff(base->getSmokeBadge()));
    director->getEventDispatcher()->dispatchCustomEvent("startMovieRewardTrouble");
    ASSERT_TRUE(room->hasRewardCharacter());
    step(kFrame);
    EXPECT_TRUE(blinking(base->getSmokeBadge()));
    room->removeRewardCharacter();
    step(kFrame);
    EXPECT_TRUE(badgeOff(base->getSmokeBadge()));
}

TEST_F(RootLayerTest, TheModelsEventsReachTheScreensThatListen)
{
    storeInt("facilityLevel0", 4);
    storeInt("troubleNumber0", 2);
    shell.movieReady = true;
    shell.reviewCompleted = true;
    startPlaying();
    GameStatus* status = GameStatus::getInstance();
    TroubleLayer* room = base->getTroubleLayer();
    ASSERT_EQ(room->getSmokers(1).size(), 2);

    // A failed investment empties the smoking room at once, before its next frame.
    status->addGamePoint(status->getGamblingCost());
    std::srand(1); // 0.84 misses the chance of 0.5
    ASSERT_FALSE(status->invest(*base));
    EXPECT_TRUE(room->getSmokers(1).empty());

    // The frame driver's movie offer brings the reward character to one of the two places.
    RecordingEvents unheard;
    status->resetMovieRewardTime();
    status->updateMovieRewardTime(90.0f, shell, unheard);
    ASSERT_TRUE(unheard.names.empty());
    step(kFrame);
    int characters = room->hasRewardCharacter() ? 1 : 0;
    for (int floor = 1; floor <= GameStatus::kFloorCount; ++floor)
        characters += base->getGameLayer()->getFloor(floor)->getRewardCharacter() != nullptr ? 1 : 0;
    EXPECT_EQ(characters, 1);
}

TEST_F(RootLayerTest, TheOpeningPlaysOnAFirstStartAndStartsPlayWhenSkipped)
{
    base = startGame();
    OpeningLayer* opening = base->getOpeningLayer();
    ASSERT_NE(opening, nullptr);
    EXPECT_EQ(opening->getParent(), base);
    EXPECT_EQ(opening->getLocalZOrder(), 110);
    EXPECT_FALSE(base->isPlaying());
    EXPECT_EQ(base->getMoneyLabel()->getString(), "") << "no frame driver yet";
    tapAt(kFacilityTab);
    EXPECT_EQ(base->getCurrentScreen(), 0) << "the tabs wait for the opening";

    tapAt(kSkipButton);
    EXPECT_TRUE(base->isPlaying());
    EXPECT_EQ(base->getCurrentScreen(), 1);
    EXPECT_FALSE(base->getFacilityScroll()->isVisible());
    EXPECT_FALSE(base->getStatusScroll()->isVisible());
    EXPECT_EQ(opening->getParent(), base) << "still fading out";

    // Gone two seconds later, and the root layer no longer points at it.
    stepSeconds(2.1f);
    EXPECT_EQ(base->getOpeningLayer(), nullptr);
    EXPECT_EQ(std::count_if(base->getChildren().begin(), base->getChildren().end(),
                            [](Node* child) { return dynamic_cast<OpeningLayer*>(child) != nullptr; }),
              0);
    // A late "endOpening" finds nothing to close and starts nothing twice.
    director->getEventDispatcher()->dispatchCustomEvent("endOpening");
    step(kFrame);
    EXPECT_TRUE(base->isPlaying());
    EXPECT_EQ(base->getCurrentScreen(), 1);
}

TEST_F(RootLayerTest, OneFrameDrawsTheOffice)
{
    startPlaying();
    step(kFrame);
    struct Probe
    {
        const char* what;
        int x, y;
        std::function<bool(const kaze::Color4B&)> looks;
    };
    const Probe probes[] = {
        {"the cream header", 10, 470, [](const kaze::Color4B& c) { return c.r > 200 && c.g > 200 && c.b > 180; }},
        {"the blue sky beside the building", 20, 230, [](const kaze::Color4B& c) { return c.b > c.r + 20; }},
        {"the orange equipment tab", 120, 65, [](const kaze::Color4B& c) { return c.r > c.b + 60; }},
    };
    for (const Probe& probe : probes) {
        const kaze::Color4B c = context.pixelAt(probe.x, probe.y);
        EXPECT_TRUE(probe.looks(c)) << probe.what << " at (" << probe.x << ", " << probe.y << ") is " << int(c.r)
                                    << ", " << int(c.g) << ", " << int(c.b);
    }
}

// A stored tutorial status (0: none stored), and whether the opening plays.
class StartTest : public RootLayerTest, public ::testing::WithParamInterface<std::pair<int, bool>>
{
};

TEST_P(StartTest, OnlyAnUnfinishedTutorialShowsTheOpeningAndRestartsFromItsFirstStep)
{
    const auto [stored, opening] = GetParam();
    if (stored != 0)
        storeInt("tutorialStatus", stored);
    base = startGame();
    EXPECT_EQ(base->getOpeningLayer() != nullptr, opening);
    EXPECT_EQ(base->isPlaying(), !opening);
    EXPECT_EQ(GameStatus::getInstance()->getTutorialStatus(), opening ? TutorialStep::Opening : TutorialStep::Done);
    EXPECT_EQ(base->getGameLayer()->isTouchActive(), !opening);
    if (opening) {
        EXPECT_FALSE(base->getFacilityLayer()->isTouchActive());
    }
}

INSTANTIATE_TEST_SUITE_P(TutorialStatus, StartTest,
                         ::testing::Values(std::pair{0, true}, std::pair{3, true}, std::pair{5, false}));

} // namespace
