// The game's start: the first screen drawn before the sheets it does not show are in looks the
// same as when every sheet was loaded first, and art from a sheet not yet in is never drawn
// missing.
#include "game/screens/GameScreenFixture.h"

#include "core/SpriteSheets.h"
#include "dialogs/GameDialog.h"

#include "2d/Scene.h"
#include "base/AutoreleasePool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Pixels in which two frames of the same size differ.
int differingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    int count = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        count += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] || a[i + 3] != b[i + 3];
    return count;
}

class StartUpTest : public GameScreenTest
{
protected:
    struct Pictures
    {
        std::vector<uint8_t> firstFrame;
        std::vector<uint8_t> withDialog;
        // Whether every sheet was in when the first frame had been drawn.
        bool allInAtFirstFrame = false;
    };

    // The game from the stored state, on the same random draws each time: its first drawn
    // frame, then, when asked, the boost dialog (its picture from a sheet the office does not
    // show) opened at once and given half a second.
    Pictures start(bool sheetsFirst, bool openDialog)
    {
        GameStatus::getInstance()->load();
        std::srand(7);
        if (sheetsFirst)
            loadSpriteSheets();
        kaze::Scene* scene = BaseLayer::createScene(shell);
        auto* base = static_cast<BaseLayer*>(scene->getChildren().at(0));
        if (director->getRunningScene() == nullptr) {
            director->runWithScene(scene);
            step(kFrame); // the first pass of a new clock only starts it
        } else {
            director->replaceScene(scene);
        }
        step(kFrame);
        Pictures pictures;
        pictures.firstFrame = context.readPixels();
        pictures.allInAtFirstFrame = SpriteSheets::allLoaded();
        if (openDialog)
            base->getDialog()->showBoostDialog();
        frames(30);
        pictures.withDialog = context.readPixels();
        return pictures;
    }
};

TEST_F(StartUpTest, TheFirstScreenAndArtOfSheetsNotYetInLookAsWithEverySheetLoadedFirst)
{
    struct Case
    {
        int tutorial;
        bool openDialog;
    };
    // A new game opens on the opening story over the office (over the dialog too); a finished
    // tutorial on the office.
    for (const Case& each : {Case{0, false}, Case{5, true}}) {
        SCOPED_TRACE(each.tutorial);
        storeInt("tutorialStatus", each.tutorial);
        const Pictures staged = start(false, each.openDialog);
        EXPECT_FALSE(staged.allInAtFirstFrame) << "the first frame waited for every sheet";
        const Pictures loadedFirst = start(true, each.openDialog);
        ASSERT_EQ(staged.firstFrame.size(), loadedFirst.firstFrame.size());
        EXPECT_EQ(differingPixels(staged.firstFrame, loadedFirst.firstFrame), 0);
        EXPECT_EQ(differingPixels(staged.withDialog, loadedFirst.withDialog), 0);
        // The dialog was really drawn over the office.
        if (each.openDialog) {
            EXPECT_GT(differingPixels(staged.firstFrame, staged.withDialog), 1000);
        }
        SpriteSheets::unloadAll();
    }
}

} // namespace
