/*
 * Checks two building dialogs for the selected floor: the growth dialog opened by a direct call
 * and the achievement dialog opened by a custom event. Each takes its name, text and picture from
 * GameStatus. A small helper compares what a sprite displays against the cached frame of the
 * expected name.
 */
#include "DialogFixture.h"

using BuildingDialog = DialogTest;

namespace {

// Looks the frame up in the shared cache first. An unknown name yields null and counts as not
// shown, so a missing frame fails the check instead of crashing.
bool shows(kaze::Sprite* sprite, const std::string& frame)
{
    kaze::SpriteFrame* wanted = kaze::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
    return wanted != nullptr && sprite->isFrameDisplayed(wanted);
}

} // namespace

TEST_F(BuildingDialog, GrowthShowsTheNewNumberOfOpenFloorsAndStageShowsTheTappedStage)
{
    // The host reports screen 1, so closing the dialog is expected to turn touch back on at index
    // 1 of host.touchActive.
    host.currentScreen = 1;
    status->setSelectedFloor(2);
    dialog->showGrowthDialog();
    EXPECT_EQ(dialog->getDialogType(), GameDialog::Growth);
    EXPECT_EQ(title(), "社屋成长了!");
    EXPECT_EQ(text(), GameStatus::getBuildingName(2) + "\n" + GameStatus::getBuildingText(2));
    EXPECT_TRUE(shows(dialog->getImage(), GameStatus::getBuildingImage(2)));
    EXPECT_FALSE(dialog->getActionButton()->isVisible());
    EXPECT_EQ(line(1) + line(2) + line(3), "(hidden)(hidden)(hidden)");
    pressClose();
    EXPECT_TRUE(host.touchActive[1]) << "closing it on the office makes the office usable";

    status->setSelectedFloor(7);
    dispatch("showAchievement");
    EXPECT_EQ(dialog->getDialogType(), GameDialog::Achievement);
    EXPECT_EQ(title(), GameStatus::getBuildingName(7));
    EXPECT_EQ(text(), GameStatus::getBuildingText(7));
    EXPECT_TRUE(shows(dialog->getImage(), GameStatus::getBuildingImage(7)));
    EXPECT_FALSE(dialog->getActionButton()->isVisible());
}

TEST_F(BuildingDialog, ReviewRequestOpensTheStorePageAndStaysOpen)
{
    dispatch("showReview");
    EXPECT_EQ(title(), "拜托分享m(_ _)m");
    // The action button asks the shell for the store-page request and plays the tap sound. It
    // leaves the dialog's type and visibility as they were.
    pressAction();
    EXPECT_EQ(shell.count("requestReview"), 1);
    EXPECT_EQ(sound.count("effect Tap.mp3"), 1);
    EXPECT_EQ(dialog->getDialogType(), GameDialog::Review);
    EXPECT_TRUE(dialog->isVisible());
}
