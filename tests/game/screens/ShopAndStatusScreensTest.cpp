// The equipment and status screens on a headless window: the equipment screen's height and
// panels, its buttons and purchases; the status screen's statistics, history and sound switch.
#include "game/screens/SingleScreenFixture.h"

#include "screens/FacilityLayer.h"
#include "screens/StatusLayer.h"

#include "model/FacilityRules.h"
#include "model/ZentriStatus.h"

#include "2d/Label.h"
#include "2d/MenuItem.h"
#include "base/Formatter.h"

#include <gtest/gtest.h>

namespace {

// Workers on floors 1F to `floors`F, enough for the next floor to open.
void staffFloors(int floors)
{
    // Keys are zero-based, so floor 1 writes facilityLevel0; staffFloors(9) sets facilityLevel0 to
    // facilityLevel8, each to 20.
    for (int floor = 1; floor <= floors; ++floor)
        kaze::UserDefault::getInstance()->setIntegerForKey(kaze::formatString("facilityLevel%d", floor - 1).c_str(), 20);
}

class EquipmentTest : public SingleScreenTest
{
protected:
    // GameStatus is reloaded first so that the values the test wrote to UserDefault are the ones
    // the new layer is built from, and no state is carried over from an earlier test.
    FacilityLayer* open()
    {
        GameStatus::getInstance()->load();
        return show(FacilityLayer::create(shell));
    }
};

// Nine staffed floors give ten open floors and a 2198-high screen; staffing the tenth opens panel
// 11 and adds 179 (2377 - 2198), which is one panel step.
TEST_F(EquipmentTest, TheScreenGrowsByOnePanelWhenTheBasementOpens)
{
    staffFloors(9);
    FacilityLayer* shop = open();
    EXPECT_EQ(GameStatus::getInstance()->getOpenFacilityCount(), 10);
    EXPECT_EQ(shop->getContentSize().height, 2198.0f);
    EXPECT_FALSE(shop->getFloorPanel(11)->isVisible());
    // Panels hang from the top edge, so their Y is the content height minus a fixed offset and
    // moves whenever the height changes.
    EXPECT_EQ(shop->getFloorPanel(1)->getPositionY(), 2198.0f - 426.5f);
    EXPECT_EQ(shop->getSpecialPanel()->getPositionY(), 2198.0f - 115.5f);

    // Writing the stored level alone is not enough: GameStatus is reloaded and updateLayout is
    // called before the new height is checked.
    staffFloors(10);
    GameStatus::getInstance()->load();
    shop->updateLayout();
    EXPECT_EQ(shop->getContentSize().height, 2377.0f);
    EXPECT_TRUE(shop->getFloorPanel(11)->isVisible());
    // Panel 11 sits ten 179-point steps below panel 1: 2377 - 426.5 - 1790 = 160.5.
    EXPECT_EQ(shop->getFloorPanel(11)->getPositionY(), 2377.0f - 426.5f - 179.0f * 10);
    EXPECT_EQ(shop->getFloorPanel(1)->getPositionY(), 2377.0f - 426.5f);
    // The background is resized along with the layer, so the added panel is not left uncovered.
    EXPECT_EQ(shop->getBackground()->getContentSize().height, 2377.0f);
}

TEST_F(EquipmentTest, ButtonsFollowWhetherTheFloorIsOpenAndStaffed)
{
    // 1F staffed with its second item bought; 2F open without workers; 3F closed.
    storeInt("facilityLevel0", 3);
    kaze::UserDefault::getInstance()->setBoolForKey("facilityItem_0_1", true);
    // The trouble-item key is also zero-based, so troubleItem2 is held on 3F, the closed floor.
    kaze::UserDefault::getInstance()->setBoolForKey("troubleItem2", true);
    FacilityLayer* shop = open();

    EXPECT_EQ(shop->getFloorTitle(1)->getString(), FacilityRules::getFacilityName(1));
    EXPECT_EQ(shop->getFloorTitle(3)->getString(), FacilityRules::getLockedName(3));
    for (int item = 1; item <= 4; ++item) {
        EXPECT_TRUE(shop->getFloorItemButton(1, item)->isEnabled()) << item;
        // facilityItem_0_1 is floor 1, item 2, which is why only item 2 carries a stamp.
        EXPECT_EQ(shop->getFloorItemStamp(1, item)->isVisible(), item == 2) << item;
        EXPECT_FALSE(shop->getFloorItemButton(2, item)->isEnabled()) << item;
        EXPECT_FALSE(shop->getFloorItemButton(3, item)->isEnabled()) << item;
    }
    EXPECT_TRUE(shop->getTroubleItemButton(1)->isEnabled());
    EXPECT_FALSE(shop->getTroubleItemButton(2)->isEnabled());
    // A closed floor disables its rest button just as it does its floor items; only an item
    // already held overrides this.
    EXPECT_FALSE(shop->getRestItemButton(3)->isEnabled());
    // An item held stays pressable and stamped, even on a closed floor.
    EXPECT_TRUE(shop->getTroubleItemButton(3)->isEnabled());
    EXPECT_TRUE(shop->getTroubleItemStamp(3)->isVisible());
    for (int item = 1; item <= 4; ++item)
        EXPECT_TRUE(shop->getTapPowerButton(item)->isEnabled());

    // The per-frame step follows the game: a worker hired on 2F opens its items.
    GameStatus::getInstance()->addFacilityLevel(2);
    // One update step re-reads GameStatus: the worker on 2F enables its items, but 3F stays
    // locked.
    shop->update(kFrame);
    EXPECT_TRUE(shop->getFloorItemButton(2, 1)->isEnabled());
    EXPECT_TRUE(shop->getRestItemButton(2)->isEnabled());
    EXPECT_EQ(shop->getFloorTitle(3)->getString(), FacilityRules::getLockedName(3));
}

// The player holds 5999 points, one short of the 6000 price, and then exactly 6000.
TEST_F(EquipmentTest, TheTapPowerItemIsBoughtWithExactlyItsPrice)
{
    storeInt("facilityLevel0", 3);
    kaze::UserDefault::getInstance()->setDoubleForKey("gamePoint", 5999.0);
    FacilityLayer* shop = open();
    GameStatus* status = GameStatus::getInstance();
    ASSERT_EQ(GameStatus::getTapPowerItemPrice(1), 6000.0);

    // A purchase that cannot be paid changes nothing: points, ownership, stamp and sound all stay
    // as they were.
    shop->buyTapPowerItem(1);
    EXPECT_EQ(status->getGamePoint(), 5999.0);
    EXPECT_FALSE(status->hasTapPowerItem(1));
    EXPECT_FALSE(shop->getTapPowerStamp(1)->isVisible());
    EXPECT_TRUE(sound.calls.empty());

    // With exactly the price in hand the purchase goes through, leaves 0 points and plays
    // ItemBuy.mp3 once.
    status->addGamePoint(1.0);
    shop->buyTapPowerItem(1);
    EXPECT_EQ(status->getGamePoint(), 0.0);
    EXPECT_TRUE(status->hasTapPowerItem(1));
    EXPECT_TRUE(shop->getTapPowerStamp(1)->isVisible());
    EXPECT_EQ(sound.count("effect ItemBuy.mp3"), 1);
    // Saved at once.
    EXPECT_TRUE(kaze::UserDefault::getInstance()->getBoolForKey("tapPowerItem0", false));
}

TEST_F(EquipmentTest, FloorPurchasesPayAndStampWithoutSound)
{
    storeInt("facilityLevel0", 3);
    // The starting points equal the sum of the three prices, so all three purchases together must
    // come to exactly 0.
    const double price = GameStatus::getFacilityItemPrice(1, 1) + GameStatus::getTroubleItemPrice(1)
                         + GameStatus::getRestItemPrice(1);
    kaze::UserDefault::getInstance()->setDoubleForKey("gamePoint", price);
    FacilityLayer* shop = open();
    GameStatus* status = GameStatus::getInstance();

    shop->buyFacilityItem(1, 1);
    shop->buyTroubleItem(1);
    shop->buyRestItem(1);
    EXPECT_EQ(status->getGamePoint(), 0.0);
    EXPECT_TRUE(status->hasFacilityItem(1, 1));
    EXPECT_TRUE(status->hasTroubleItem(1));
    EXPECT_TRUE(status->hasRestItem(1));
    EXPECT_TRUE(shop->getFloorItemStamp(1, 1)->isVisible());
    EXPECT_TRUE(shop->getTroubleItemStamp(1)->isVisible());
    EXPECT_TRUE(shop->getRestItemStamp(1)->isVisible());
    // A bought item's button stays enabled; the stamp alone marks ownership.
    EXPECT_TRUE(shop->getFloorItemButton(1, 1)->isEnabled());
    EXPECT_TRUE(sound.calls.empty());
}

TEST_F(EquipmentTest, ButtonsSelectTheItemAndSendTheirEventOnlyWhileTouchIsOn)
{
    // Each listened event gets a counter in events, so a count of 0 can be checked as well as a
    // count of 1.
    for (const char* name : {"showGambling", "tweetPreGambling", "buyTapPowerItem", "buyFacilityItem",
                             "buyTroubleItem", "buyRestItem"})
        listen(name);
    staffFloors(3);
    FacilityLayer* shop = open();
    GameStatus* status = GameStatus::getInstance();

    // With touch off, the invest, item and wall buttons produce no event, no sound and no shell
    // call.
    shop->setTouchActive(false);
    shop->getInvestButton()->activate();
    shop->getFloorItemButton(3, 2)->activate();
    shop->getWallButton()->activate();
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(sound.calls.empty());
    EXPECT_TRUE(shell.calls.empty());

    shop->setTouchActive(true);
    // Item buttons only record the selection in GameStatus and play no sound; the rest button
    // selects its floor.
    shop->getFloorItemButton(3, 2)->activate();
    EXPECT_EQ(status->getSelectedFloor(), 3);
    EXPECT_EQ(status->getSelectedItem(), 2);
    shop->getRestItemButton(2)->activate();
    EXPECT_EQ(status->getSelectedFloor(), 2);
    shop->getTapPowerButton(4)->activate();
    EXPECT_EQ(status->getSelectedTapPowerItem(), 4);
    EXPECT_TRUE(sound.calls.empty());

    // Invest, share and wall each play Tap.mp3; only the wall button calls the shell.
    shop->getInvestButton()->activate();
    shop->getShareButton()->activate();
    shop->getWallButton()->activate();
    EXPECT_EQ(sound.count("effect Tap.mp3"), 3);
    EXPECT_EQ(shell.calls, std::vector<std::string>{"showFacilityReward"});
    // These five events fired once across the three item presses and the invest and share presses;
    // no trouble button was pressed, so buyTroubleItem stays at 0.
    for (const char* name : {"showGambling", "tweetPreGambling", "buyTapPowerItem", "buyFacilityItem", "buyRestItem"})
        EXPECT_EQ(events[name], 1) << name;
    EXPECT_EQ(events["buyTroubleItem"], 0);
}

class StatusTest : public SingleScreenTest
{
protected:
    StatusLayer* open()
    {
        GameStatus::getInstance()->load();
        return show(StatusLayer::create(shell));
    }

    // When the key was never stored, sound counts as on.
    static bool storedSoundOn() { return kaze::UserDefault::getInstance()->getBoolForKey("soundOnOff", true); }
};

TEST_F(StatusTest, StatisticRowsShowTheLifetimeFigures)
{
    storeInt("totalGamblingSuccessCount", 3);
    storeInt("totalTapCount", 123456);
    kaze::UserDefault::getInstance()->setDoubleForKey("totalTapPoint", 5000.5);
    kaze::UserDefault::getInstance()->setDoubleForKey("totalGamePoint", 123456789.0);
    storeInt("totalLevel", 7);
    storeInt("totalTroubleCount", 12);
    StatusLayer* screen = open();

    const struct
    {
        int row;
        const char* name;
        const char* value;
    } rows[] = {
        {1, "投资成功次数", "3次"}, {2, "投资失败次数", "0次"}, {3, "点击总数", "12万3456"},
        {4, "最大点击连击", "0"},   {5, "点击生产额", "5000.5円"}, {6, "小时总额", "1亿2345万円"},
        {7, "新戈布族雇用数", "7人"}, {9, "偷懒人数", "12人"}, {10, "瞌睡人数", "0人"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(screen->getStatName(row.row)->getString(), row.name) << row.row;
        EXPECT_EQ(screen->getStatValue(row.row)->getString(), row.value) << row.row;
    }

    // The figures follow the game at the next refresh.
    GameStatus::getInstance()->addTap(1.0f);
    screen->refresh();
    EXPECT_EQ(screen->getStatValue(3)->getString(), "12万3457");
}

TEST_F(StatusTest, HistoryShowsTheOpenFloorsAndSelectsTheStage)
{
    listen("showAchievement");
    staffFloors(2);
    StatusLayer* screen = open();
    // staffFloors(2) opens three floors, so stage buttons 1 to 3 are enabled and 4 to 10 are not.
    for (int stage = 1; stage <= 10; ++stage)
        EXPECT_EQ(screen->getHistoryButton(stage)->isEnabled(), stage <= 3) << stage;

    // This tap lands on the stage 2 button: it selects floor 2 and fires showAchievement once.
    tap(1, 121.5f, 288.0f);
    EXPECT_EQ(GameStatus::getInstance()->getSelectedFloor(), 2);
    EXPECT_EQ(events["showAchievement"], 1);
    // A question mark cannot be pressed.
    tap(1, 276.0f, 288.0f);
    EXPECT_EQ(events["showAchievement"], 1);
    EXPECT_TRUE(sound.calls.empty());
}

TEST_F(StatusTest, TheSoundSwitchStopsEverythingBeforeMutingAndIsSaved)
{
    StatusLayer* screen = open();
    ASSERT_TRUE(screen->isSoundOn());
    EXPECT_TRUE(shows(static_cast<kaze::Sprite*>(screen->getSoundButton()->getNormalImage()), "sound_on.png"));

    // Switching off stops the music and then all effects before muting, and saves the off state at
    // once.
    tap(1, 220.0f, 458.0f);
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"stop music", "stop all"}));
    EXPECT_FALSE(ZentriStatus::getInstance()->isSoundOn());
    EXPECT_FALSE(storedSoundOn());
    EXPECT_TRUE(shows(static_cast<kaze::Sprite*>(screen->getSoundButton()->getNormalImage()), "sound_off.png"));
    // While muted, effects add no sound call.
    screen->playEffect("Coin.mp3");
    EXPECT_EQ(sound.calls.size(), 2u);

    // Switching back on restarts GameBGM.mp3, and the switch's own Tap.mp3 is heard only after the
    // unmute.
    tap(1, 220.0f, 458.0f);
    EXPECT_TRUE(ZentriStatus::getInstance()->isSoundOn());
    EXPECT_TRUE(storedSoundOn());
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"stop music", "stop all", "music GameBGM.mp3", "effect Tap.mp3"}));
    EXPECT_TRUE(shows(static_cast<kaze::Sprite*>(screen->getSoundButton()->getNormalImage()), "sound_on.png"));
}

TEST_F(StatusTest, SoundBackOnDuringABoostWithASleeperPlaysTheBoostMusicAndAsksForTheSleepLoop)
{
    listen("startRestSound");
    storeInt("facilityLevel0", 3);
    storeInt("restNumber0", 1);
    // A stored boost of 60 and one sleeper on 1F make switching on pick ShareBGM.mp3 over
    // GameBGM.mp3 and fire startRestSound.
    kaze::UserDefault::getInstance()->setDoubleForKey("boostCount", 60.0);
    // The off state is set in memory only, so the screen opens showing sound_off.png while the
    // stored value stays untouched.
    ZentriStatus::getInstance()->setSoundOnWithoutSave(false);
    StatusLayer* screen = open();
    EXPECT_TRUE(shows(static_cast<kaze::Sprite*>(screen->getSoundButton()->getNormalImage()), "sound_off.png"));

    tap(1, 220.0f, 458.0f);
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"music ShareBGM.mp3", "effect Tap.mp3"}));
    EXPECT_EQ(events["startRestSound"], 1);
}

TEST_F(StatusTest, TheHowToButtonMutesTheScreenUntilTheRootLayerTurnsItBackOn)
{
    listen("showHowTo");
    StatusLayer* screen = open();
    // No review passed: the wall button stays hidden.
    EXPECT_FALSE(screen->getWallButton()->isVisible());

    // showHowTo turns the screen's touch off, so the how-to button works once.
    tap(1, 240.0f, 408.0f);
    EXPECT_EQ(events["showHowTo"], 1);
    EXPECT_FALSE(screen->isTouchActive());
    EXPECT_EQ(sound.count("effect Tap.mp3"), 1);

    // With touch off, the how-to button, the sound switch and the wall button are all ignored: no
    // event, sound stays on, and the one Tap.mp3 stays the only sound call.
    tap(1, 240.0f, 408.0f);
    tap(1, 220.0f, 458.0f);
    screen->getWallButton()->activate();
    EXPECT_EQ(events["showHowTo"], 1);
    EXPECT_TRUE(ZentriStatus::getInstance()->isSoundOn());
    EXPECT_EQ(sound.calls.size(), 1u);
    EXPECT_TRUE(shell.calls.empty());

    // activate() reaches the wall button's action even while it is hidden, so only the touch state
    // decides; once touch is back on, it calls showStatusReward.
    screen->setTouchActive(true);
    screen->getWallButton()->activate();
    EXPECT_EQ(shell.calls, std::vector<std::string>{"showStatusReward"});
}

} // namespace
