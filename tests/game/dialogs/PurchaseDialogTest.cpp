/*
 * Checks the purchase dialogs for hiring and for floor, trouble, rest and tap-power items. Each is
 * opened by a custom event after the selection is set on GameStatus. Purchases reach the model
 * through TestHost, which spends points only when they cover the price. The dialog refreshes its
 * labels and button state on every frame, so the button turns on one frame after the money
 * changes. The last test checks layout: no visible, non-empty line's box may overlap the action
 * button.
 */
#include "DialogFixture.h"

#include "model/FacilityRules.h"
#include "model/MoneyFormat.h"

#include <functional>

using PurchaseDialog = DialogTest;

TEST_F(PurchaseDialog, HireFollowsTheMoneyEveryFrameAndHiresAtTheButton)
{
    host.currentScreen = 1;
    status->setSelectedFloor(1);
    // 9 points against the first hire price of 10 keep the button off.
    status->addGamePoint(9.0);
    dispatch("facilityLevelUp");

    EXPECT_EQ(dialog->getDialogType(), GameDialog::Hire);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(host.touchActive[1]) << "the office under the box ignores taps";
    EXPECT_EQ(title(), FacilityRules::getFacilityName(1));
    EXPECT_EQ(line(1), "(hidden)");
    EXPECT_EQ(line(2), "职工数:0人");
    EXPECT_EQ(line(3), "契约金:10円");
    EXPECT_FALSE(dialog->getActionButton()->isEnabled());

    // The button turns on the frame the money covers the price.
    status->addGamePoint(1.0);
    // Still off, because the button is updated in updateDialog and not when the money changes.
    EXPECT_FALSE(dialog->getActionButton()->isEnabled());
    frames(1);
    ASSERT_TRUE(dialog->getActionButton()->isEnabled());

    // While the root layer's touches are off (before play starts) the buttons are inert.
    root->setTouchActive(false);
    // activate() bypasses touch dispatch, so only the dialog's own check of the root's touch state
    // can block this hire.
    dialog->getActionButton()->activate();
    EXPECT_EQ(status->getFacilityLevel(1), 0);
    root->setTouchActive(true);

    pressAction();
    // The 10 points pay the 10円 hire exactly, leaving 0.
    EXPECT_DOUBLE_EQ(status->getGamePoint(), 0.0);
    EXPECT_EQ(status->getFacilityLevel(1), 1);
    EXPECT_EQ(line(2), "职工数:1人");
    // Compared against formatMoney(false, price) of the new hire price, so the dialog must format
    // its price the same way.
    EXPECT_EQ(line(3), "契约金:" + formatMoney(false, status->getHirePrice(1)) + "円");
    EXPECT_FALSE(dialog->getActionButton()->isEnabled()) << "off in the same call as the hire";
    EXPECT_EQ(sound.count("effect ItemBuy.mp3"), 1);
    EXPECT_TRUE(hasEvent("升级", "区域1", "Lv.1"));
    EXPECT_TRUE(dialog->isVisible()) << "the dialog stays for the next hire";

    pressClose();
    EXPECT_EQ(dialog->getDialogType(), GameDialog::None);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(host.touchActive[1]);
    EXPECT_EQ(sound.count("effect Tap.mp3"), 1);
}

TEST_F(PurchaseDialog, LockedFloorItemShowsItsConditionUntilTheFrameTheFloorMeetsIt)
{
    status->setSelectedFloor(1);
    status->setSelectedItem(1);
    status->addGamePoint(1000.0);
    dispatch("buyFacilityItem");

    EXPECT_EQ(dialog->getDialogType(), GameDialog::FacilityItem);
    EXPECT_FALSE(host.touchActive[2]);
    EXPECT_EQ(title(), GameStatus::getFacilityItemName(1, 1));
    EXPECT_EQ(line(1), "购入条件:1F的新戈布族10人以上");
    EXPECT_EQ(line(2), "新戈布族的能力:1.5倍");
    EXPECT_EQ(line(3), "价格:320円");
    EXPECT_TRUE(dialog->getLockSprite()->isVisible());
    EXPECT_TRUE(dialog->getActionButton()->isVisible());
    EXPECT_FALSE(dialog->getActionButton()->isEnabled());

    // Nine levels leave the floor one short of the 10 workers the condition needs. The lock is
    // checked again on each refresh.
    for (int i = 0; i < 9; ++i)
        status->addFacilityLevel(1);
    frames(1);
    EXPECT_TRUE(dialog->getLockSprite()->isVisible()) << "nine workers are not ten";

    status->addFacilityLevel(1);
    frames(1);
    EXPECT_FALSE(dialog->getLockSprite()->isVisible());
    EXPECT_EQ(line(1), "(hidden)");
    EXPECT_TRUE(dialog->getActionButton()->isEnabled());

    pressAction();
    EXPECT_TRUE(status->hasFacilityItem(1, 1));
    // 1000 minus the 320円 price leaves 680.
    EXPECT_DOUBLE_EQ(status->getGamePoint(), 680.0);
    EXPECT_FALSE(dialog->getActionButton()->isVisible()) << "a bought item cannot be bought again";
    EXPECT_TRUE(hasEvent("购入区域道具", "区域1", "道具1"));
    EXPECT_EQ(sound.count("effect ItemBuy.mp3"), 1);
}

TEST_F(PurchaseDialog, OneTimeItemsFollowTheMoneyAndHideTheirButtonOnceBought)
{
    struct Case
    {
        const char* event;
        const char* analytics;
        std::function<void(GameStatus*)> select;
        std::function<double()> price;
        std::function<bool(GameStatus*)> bought;
        std::string line2, line3Prefix;
    };
    const Case cases[] = {
        {"buyTroubleItem", "购入防止偷懒道具", [](GameStatus* s) { s->setSelectedFloor(3); },
         [] { return GameStatus::getTroubleItemPrice(3); }, [](GameStatus* s) { return s->hasTroubleItem(3); },
         "(hidden)", "费用:"},
        {"buyRestItem", "购入防止睡眠道具", [](GameStatus* s) { s->setSelectedFloor(3); },
         [] { return GameStatus::getRestItemPrice(3); }, [](GameStatus* s) { return s->hasRestItem(3); },
         "(hidden)", "费用:"},
        {"buyTapPowerItem", "购入点击道具", [](GameStatus* s) { s->setSelectedFloor(3), s->setSelectedTapPowerItem(2); },
         [] { return GameStatus::getTapPowerItemPrice(2); }, [](GameStatus* s) { return s->hasTapPowerItem(2); },
         "点击能力:2倍", "价格:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // Each case starts from zero points, so the shortfall of one point is exact.
        status->useGamePoint(status->getGamePoint());
        c.select(status);
        const double price = c.price();
        status->addGamePoint(price - 1.0);
        dispatch(c.event);

        EXPECT_EQ(line(2), c.line2);
        EXPECT_EQ(line(3), c.line3Prefix + formatMoney(false, price) + "円");
        EXPECT_FALSE(dialog->getActionButton()->isEnabled());
        status->addGamePoint(1.0);
        frames(1);
        pressAction();
        EXPECT_TRUE(c.bought(status));
        EXPECT_DOUBLE_EQ(status->getGamePoint(), 0.0);
        EXPECT_FALSE(dialog->getActionButton()->isVisible());
        // The analytics action names the selected floor, which is why the tap-power case also
        // selects floor 3.
        EXPECT_TRUE(hasEvent(c.analytics, "区域3", ""));
        // Closing gives touch back to screen 2, the host's default current screen.
        pressClose();
        EXPECT_TRUE(host.touchActive[2]);
    }
}

TEST_F(PurchaseDialog, TheLinesOfEveryPurchaseStayClearOfTheButtonBelowThem)
{
    struct Case
    {
        const char* event;
        std::function<void(GameStatus*)> select;
    };
    const Case cases[] = {
        {"facilityLevelUp", [](GameStatus* s) { s->setSelectedFloor(1); }},
        {"buyFacilityItem", [](GameStatus* s) { s->setSelectedFloor(2), s->setSelectedItem(1); }},
        {"buyTroubleItem", [](GameStatus* s) { s->setSelectedFloor(3); }},
        {"buyRestItem", [](GameStatus* s) { s->setSelectedFloor(3); }},
        {"buyTapPowerItem", [](GameStatus* s) { s->setSelectedTapPowerItem(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        c.select(status);
        dispatch(c.event);
        frames(1);
        // Measured after one frame, so the labels hold their refreshed text and layout.
        const kaze::Rect button = dialog->getActionButton()->getBoundingBox();
        ASSERT_TRUE(dialog->getActionButton()->isVisible());
        for (int n = 1; n <= 3; ++n) {
            kaze::Label* label = dialog->getLine(n);
            // Hidden or empty lines are not checked.
            if (!label->isVisible() || label->getString().empty())
                continue;
            // The glyphs' own box: the line's height is a little taller than its letters.
            const kaze::Rect text = label->getBoundingBox();
            EXPECT_FALSE(text.intersectsRect(button)) << "line " << n << " \"" << label->getString() << "\" runs from "
                                                      << text.getMinY() << " to " << text.getMaxY()
                                                      << "; the button up to " << button.getMaxY();
        }
        // Closed between cases, so each event opens its dialog fresh.
        pressClose();
    }
}

