// The five purchase dialogs as one family: each opens on its screen's event over the screen that
// sent it, with what it sells, its own buy button greyed to "fusoku_b.png" without the money,
// and closing it gives that screen its touches back.
#include "DialogFixture.h"

#include "model/FacilityRules.h"

#include "2d/SpriteFrameCache.h"

#include <functional>
#include <string>

namespace {

// True only when the node is a Sprite, the named frame is in the shared frame cache and the sprite
// is showing that frame. A node that is not a sprite, or a frame name the cache lacks, makes the
// check fail instead of crashing.
bool showsFrame(kaze::Node* image, const char* frame)
{
    auto* sprite = dynamic_cast<kaze::Sprite*>(image);
    kaze::SpriteFrame* wanted = kaze::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
    return sprite != nullptr && wanted != nullptr && sprite->isFrameDisplayed(wanted);
}

} // namespace

using PurchaseFamily = DialogTest;

// One table drives all five dialogs. Each row gives the event, the dialog type, the sending
// screen, the normal button frame and the texts, fetched from the same rule functions the dialog
// reads, so a new purchase dialog needs only a new row.
TEST_F(PurchaseFamily, EachPurchaseOpensOverItsScreenWithWhatItSellsAndItsOwnButton)
{
    struct Case
    {
        const char* event;
        GameDialog::Type type;
        int screen;
        const char* button;
        std::string title, image, text;
    };
    // Floor 4, item 3 and tap item 2 are the selections the dialogs read. The table's expected
    // texts use these same numbers, so changing one means changing the other.
    status->setSelectedFloor(4);
    status->setSelectedItem(3);
    status->setSelectedTapPowerItem(2);
    const Case cases[] = {
        {"facilityLevelUp", GameDialog::Hire, 1, "saiyou.png", FacilityRules::getFacilityName(4),
         FacilityRules::getCharacterImage(4), FacilityRules::getFacilityText(4)},
        {"buyFacilityItem", GameDialog::FacilityItem, 2, "buy_b.png", GameStatus::getFacilityItemName(4, 3),
         GameStatus::getFacilityItemImage(4, 3), GameStatus::getFacilityItemText(4, 3)},
        {"buyTroubleItem", GameDialog::TroubleItem, 2, "saiyou.png", GameStatus::getTroubleItemName(4),
         GameStatus::getTroubleItemImage(4), GameStatus::getTroubleItemText(4)},
        {"buyRestItem", GameDialog::RestItem, 2, "saiyou.png", GameStatus::getRestItemName(4),
         GameStatus::getRestItemImage(4), GameStatus::getRestItemText(4)},
        {"buyTapPowerItem", GameDialog::TapPowerItem, 2, "buy_b.png", GameStatus::getTapPowerItemName(2),
         GameStatus::getTapPowerItemImage(2), GameStatus::getTapPowerItemText(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        host.currentScreen = c.screen;
        // Both screens are made touchable each round, so the checks below see only what this
        // dispatch switched off, not what an earlier round left.
        host.touchActive[1] = host.touchActive[2] = true;
        dispatch(c.event);
        EXPECT_EQ(dialog->getDialogType(), c.type);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(host.touchActive[c.screen]) << "the screen under the box ignores taps";
        // The screens are 1 and 2, so 3 - screen names the other one: screen 2 gives 1.
        EXPECT_TRUE(host.touchActive[3 - c.screen]) << "the other screen is left alone";
        EXPECT_EQ(title(), c.title);
        EXPECT_EQ(text(), c.text);
        EXPECT_TRUE(showsFrame(dialog->getImage(), c.image.c_str())) << c.image;
        EXPECT_TRUE(showsFrame(dialog->getActionButton()->getNormalImage(), c.button));
        EXPECT_TRUE(showsFrame(dialog->getActionButton()->getDisabledImage(), "fusoku_b.png"));
        // The fixture starts with no money, so every dialog shows its disabled frame.
        EXPECT_FALSE(dialog->getActionButton()->isEnabled()) << "no money";
        EXPECT_TRUE(dialog->getCloseButton()->isVisible());
        EXPECT_EQ(dialog->getLockSprite()->isVisible(), c.type == GameDialog::FacilityItem)
            << "only the floor item waits for workers on its floor, which has none";
        // Closing must give the sending screen its touches back before the next round uses that
        // screen again.
        pressClose();
        EXPECT_TRUE(host.touchActive[c.screen]);
    }
}
