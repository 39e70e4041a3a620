// What closing the dialog does to the play screen under it, when the root layer names a screen
// that is none: nothing, said once, where a screen that is none yet (before play) is quiet.
#include "DialogFixture.h"

#include "screens/PlayScreens.h"
#include "support/LogCapture.h"

using ScreenUnderDialog = DialogTest;

TEST_F(ScreenUnderDialog, ClosingOverAScreenThatIsNoneGivesNothingBackAndSaysSo)
{
    storeInt("tutorialStatus", 5);
    status->load();
    struct Case
    {
        int screen;
        size_t said;
    };
    for (const Case& each : {Case{PlayScreens::kNone, 0}, Case{9, 1}, Case{-2, 1}}) {
        SCOPED_TRACE(each.screen);
        host.currentScreen = each.screen;
        dialog->showBoostDialog();
        host.touchActive[1] = false;
        host.touchActive[2] = false;
        shell.calls.clear();
        LogCapture log;
        pressClose();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(log.count("a dialog closed over play screen " + std::to_string(each.screen) + ", which does not exist"),
                  each.said)
            << log.text();
        EXPECT_FALSE(host.touchActive[1]);
        EXPECT_FALSE(host.touchActive[2]);
        EXPECT_EQ(shell.calls, std::vector<std::string>{}) << "no web ad comes back";
    }
}
