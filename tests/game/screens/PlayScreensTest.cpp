// The play screens as the root layer switches them, screen by screen: what entering each one
// shows and tells the app shell, what leaving it does, what a dialog closing over it gives back,
// and the refusal of a screen number that is none.
#include "game/screens/GameScreenFixture.h"
#include "game/support/GameStore.h"

#include "core/ZentriScrollView.h"
#include "core/ZentriSprite.h"
#include "screens/FacilityLayer.h"
#include "screens/GameLayer.h"
#include "screens/PlayScreens.h"
#include "screens/StatusLayer.h"
#include "screens/TroubleLayer.h"
#include "support/LogCapture.h"

#include "2d/MenuItem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using kaze::Node;
using kaze::Vec2;

namespace {

// The scroll views show the band from 50 to 430 on the window.
constexpr float kPlayViewHeight = 380;

class PlayScreensTest : public GameScreenTest
{
protected:
    BaseLayer* startPlaying()
    {
        storeInt("tutorialStatus", 5);
        base = startGame();
        EXPECT_TRUE(base->isPlaying());
        return base;
    }

    // What shows each screen, and its layer.
    Node* view(int screen) const
    {
        const std::function<Node*()> views[] = {
            [&] { return base->getGameScroll(); }, [&] { return base->getFacilityScroll(); },
            [&] { return base->getTroubleLayer(); }, [&] { return base->getStatusScroll(); }};
        return views[screen - 1]();
    }
    ZentriLayer* layer(int screen) const
    {
        const std::function<ZentriLayer*()> layers[] = {
            [&] { return base->getGameLayer(); }, [&] { return base->getFacilityLayer(); },
            [&] { return base->getTroubleLayer(); }, [&] { return base->getStatusLayer(); }};
        return layers[screen - 1]();
    }
    // Which screens are shown, as "1 2 3 4" of those that are.
    std::string shown() const { return which([&](int screen) { return view(screen)->isVisible(); }); }
    static std::string which(const std::function<bool(int)>& test)
    {
        std::string screens;
        for (int screen = 1; screen <= 4; ++screen)
            if (test(screen))
                screens += (screens.empty() ? "" : " ") + std::to_string(screen);
        return screens;
    }

    BaseLayer* base = nullptr;
};

// What entering a screen from the office shows and asks of the shell, and what leaving it for the
// office does.
struct ScreenCase
{
    int screen;
    // The tab bar's back (hidden: y 0) and the board.
    float tabBarY;
    bool board;
    // The shell's calls on entering, in order, then on leaving.
    std::vector<std::string> entering;
    std::vector<std::string> leaving;
    // Whether the screen opens at its top; whether it still takes touches once left.
    bool opensAtTop;
    bool touchableWhenLeft;
};

TEST_F(PlayScreensTest, EveryScreenEnteredAndLeftShowsItsPartsAndTellsTheShell)
{
    startPlaying();
    const ScreenCase cases[] = {
        {1, 75, true,
         {"showAdForScreen game", "showNativeAdGame", "screenView 游戏画面", "event 画面迁移 游戏画面"}, {}, false, true},
        {2, 25, true,
         {"showAdForScreen facility", "showNativeAdGame", "screenView 设备画面", "event 画面迁移 设备画面"},
         {"screenHidden facility"}, true, true},
        {3, 0, false, {"showAdForScreen trouble", "screenView 抽烟室画面", "event 画面迁移 抽烟室画面"},
         {"screenHidden trouble"}, false, false},
        {4, 25, false, {"showAdForScreen status", "screenView 能力画面", "event 画面迁移 能力画面"},
         {"screenHidden status"}, true, true},
    };
    for (const ScreenCase& each : cases) {
        SCOPED_TRACE(each.screen);
        for (int visit = 0; visit < 2; ++visit) {
            // Scrolled away since the last visit.
            if (auto* scroll = dynamic_cast<ZentriScrollView*>(view(each.screen)))
                scroll->setContentOffset(Vec2(0, -100), false);
            shell.calls.clear();
            ASSERT_TRUE(base->changeScreen(each.screen));
            EXPECT_EQ(base->getCurrentScreen(), each.screen);
            EXPECT_EQ(shell.calls, each.entering);
            EXPECT_EQ(base->getTabBarBack()->isVisible(), each.tabBarY > 0);
            if (each.tabBarY > 0) {
                EXPECT_EQ(base->getTabBarBack()->getPosition(), Vec2(160, each.tabBarY));
            }
            EXPECT_EQ(base->getBoardSprite()->isVisible(), each.board);
            EXPECT_EQ(shown(), std::to_string(each.screen));
            EXPECT_TRUE(layer(each.screen)->isTouchActive());
            EXPECT_EQ(base->getGameLayer()->isTouchActive(), each.screen == 1) << "the office under another ignores taps";
            const std::string name = base->getScreenName();
            EXPECT_EQ("screenView " + name, each.entering[each.entering.size() - 2]);
            if (auto* scroll = dynamic_cast<ZentriScrollView*>(view(each.screen))) {
                const float top = kPlayViewHeight - layer(each.screen)->getContentSize().height;
                EXPECT_FLOAT_EQ(scroll->getContentOffset().y, each.opensAtTop ? top : -100.0f)
                    << "a screen that does not open at its top keeps its place";
            }
            // The tab bar: the office's four buttons, or the back button elsewhere.
            EXPECT_EQ(base->getFacilityTab()->isVisible(), each.screen == 1);
            EXPECT_EQ(base->getBackButton()->isVisible(), each.screen != 1);

            shell.calls.clear();
            base->leaveCurrentScreen();
            EXPECT_EQ(shell.calls, each.leaving);
            EXPECT_EQ(shown(), "1");
            EXPECT_EQ(layer(each.screen)->isTouchActive(), each.touchableWhenLeft);
            EXPECT_TRUE(base->getGameLayer()->isTouchActive());
            ASSERT_TRUE(base->changeScreen(1));
        }
    }
}

TEST_F(PlayScreensTest, DuringTheTutorialTheOfficeShowsTheOpeningsAdsAndTheTabsStayOff)
{
    storeInt("tutorialStatus", 5);
    startGame();
    base = static_cast<BaseLayer*>(director->getRunningScene()->getChildren().at(0));
    GameStatus::getInstance()->setTutorialStatus(TutorialStep::Hire);
    base->getGameLayer()->setTouchActive(false);
    shell.calls.clear();
    ASSERT_TRUE(base->changeScreen(1));
    EXPECT_EQ(shell.calls,
              (std::vector<std::string>{"showAdForScreen opening", "screenView 游戏画面", "event 画面迁移 游戏画面"}));
    EXPECT_FALSE(base->getGameLayer()->isTouchActive()) << "the tutorial decides when the office takes taps";
    EXPECT_FALSE(base->getFacilityTab()->isEnabled());
    EXPECT_FALSE(base->getBackButton()->isEnabled());

    // Any other screen keeps its own ads, without the board's web ad.
    shell.calls.clear();
    ASSERT_TRUE(base->changeScreen(2));
    EXPECT_EQ(shell.calls,
              (std::vector<std::string>{"showAdForScreen facility", "screenView 设备画面", "event 画面迁移 设备画面"}));
}

// A dialog closing over each screen: the touches it took come back, and so do the web ads.
TEST_F(PlayScreensTest, ADialogClosingOverEachScreenGivesBackWhatItTook)
{
    startPlaying();
    struct Case
    {
        int screen;
        std::vector<std::string> calls;
        bool touchesBack;
    };
    const Case cases[] = {
        {1, {"showNativeAdGame"}, true},
        {2, {"showNativeAdGame"}, true},
        {3, {"showNativeAdTrouble"}, false},
        {4, {}, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.screen);
        ASSERT_TRUE(base->changeScreen(each.screen));
        base->getDialog()->showBoostDialog();
        layer(each.screen)->setTouchActive(false);
        shell.calls.clear();
        base->closeDialog();
        EXPECT_EQ(shell.calls, each.calls);
        EXPECT_EQ(layer(each.screen)->isTouchActive(), each.touchesBack);
        EXPECT_FALSE(base->getDialog()->isVisible());
    }
}

TEST_F(PlayScreensTest, AScreenNumberThatIsNoScreenIsRefusedWithAReason)
{
    startPlaying();
    ASSERT_TRUE(base->changeScreen(4));
    for (const int number : {0, 5, -1}) {
        SCOPED_TRACE(number);
        LogCapture log;
        shell.calls.clear();
        EXPECT_FALSE(base->changeScreen(number));
        EXPECT_EQ(log.count("there is no play screen " + std::to_string(number) + " (the screens are 1 to 4)"), 1u)
            << log.text();
        EXPECT_EQ(base->getCurrentScreen(), 4) << "the screen shown stays";
        EXPECT_EQ(shown(), "4");
        EXPECT_TRUE(shell.calls.empty());
    }
}

TEST_F(PlayScreensTest, ADialogSwitchesTheTouchesOfTheOfficeAndTheShopOnly)
{
    startPlaying();
    for (const int screen : {3, 4}) {
        LogCapture log;
        layer(screen)->setTouchActive(true);
        base->setScreenTouchActive(screen, false);
        EXPECT_TRUE(layer(screen)->isTouchActive()) << screen;
        EXPECT_EQ(log.count("which no dialog switches"), 1u) << log.text();
    }
    for (const int number : {0, 7}) {
        LogCapture log;
        base->setScreenTouchActive(number, false);
        EXPECT_EQ(log.count("play screen " + std::to_string(number) + ", which does not exist"), 1u) << log.text();
    }
    for (const int screen : {1, 2}) {
        base->setScreenTouchActive(screen, false);
        EXPECT_FALSE(layer(screen)->isTouchActive()) << screen;
        base->setScreenTouchActive(screen, true);
        EXPECT_TRUE(layer(screen)->isTouchActive()) << screen;
    }
}

// Every row of the table is a screen the root layer holds, under its own number and names.
TEST_F(PlayScreensTest, EveryRowIsOneOfTheRootLayersScreens)
{
    startPlaying();
    std::vector<std::string> names;
    for (const PlayScreenRow& row : PlayScreens::kRows) {
        SCOPED_TRACE(row.number);
        EXPECT_EQ(PlayScreens::find(row.number), &row);
        EXPECT_EQ(row.layer(*base), layer(row.number));
        if (row.scroll != nullptr) {
            EXPECT_EQ(row.scroll(*base), view(row.number));
            EXPECT_EQ(row.scroll(*base)->getContainer(), layer(row.number));
        } else {
            EXPECT_FALSE(row.opensAtTop) << "only a scroll view opens at a place";
        }
        EXPECT_EQ(std::string(row.name), row.layer(*base)->getLayerName()) << "the shell knows a screen by its layer's name";
        names.push_back(row.analyticsName);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"游戏画面", "设备画面", "抽烟室画面", "能力画面"}));
    EXPECT_EQ(PlayScreens::find(PlayScreens::kNone), nullptr);
    EXPECT_EQ(PlayScreens::find(PlayScreens::kCount + 1), nullptr);
}

} // namespace
