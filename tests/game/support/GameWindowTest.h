#pragma once

#include "game/support/GameStore.h"
#include "game/support/RecordingShell.h"
#include "game/support/RecordingSound.h"

#include "core/GameSound.h"
#include "core/TutorialArrow.h"
#include "core/ZentriLayer.h"
#include "model/GameStatus.h"
#include "model/ZentriStatus.h"

#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "support/DirectorFixture.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// The game's window for one test: a Director on a headless 320 x 480 GL view at scale 1 with
// the generated assets, an empty store, the game's state loaded from it, sound on and recorded,
// a recording app shell, and frames stepped by hand, each exactly 1/60 s as a float, so that
// the game's per-frame driver runs on every one of them.
class GameWindowTest : public DirectorFixture
{
protected:
    static constexpr double kFrame = 0.016666668;

    void SetUp() override
    {
        ASSERT_TRUE(context.isReady());
        clearStore();
        DirectorFixture::SetUp();
        kaze::GLView* view = kaze::GLView::createWithEAGLView(context.view());
        director->setOpenGLView(view);
        view->setDesignResolutionSize(320, 480, kaze::ResolutionPolicy::EXACT_FIT);
        kaze::FileUtils::getInstance()->setSearchPaths(
            {std::string(ZENTRI_ASSETS_DIR) + "/for_iOS", std::string(ZENTRI_ASSETS_DIR) + "/for_iOS/normal"});
        GameSound::install(&sound);
        ZentriStatus::getInstance()->setSoundOnWithoutSave(true);
        GameStatus::getInstance()->load();
    }

    void TearDown() override
    {
        TutorialArrow::remove();
        DirectorFixture::TearDown();
        GameSound::install(nullptr);
        clearStore();
        GameStatus::getInstance()->load();
    }

    // The game's ten sprite sheets, loaded as the root layer loads them.
    static void loadSpriteSheets()
    {
        for (const char* sheet : {"facility", "facilityLayer", "character", "game", "trouble", "status", "base",
                                  "subFrame1", "subFrame2", "howTo"})
            ZentriLayer::loadSpriteSheet((std::string(sheet) + ".png").c_str(), (std::string(sheet) + ".plist").c_str());
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            step(kFrame);
    }

    // A touch of one finger at a design point (origin bottom-left): "began", "moved", "ended"
    // or "cancelled".
    void touch(const std::string& phase, intptr_t id, float x, float y)
    {
        kaze::GLView* view = director->getOpenGLView();
        float xs[] = {x};
        float ys[] = {480.0f - y};
        intptr_t ids[] = {id};
        if (phase == "began")
            view->handleTouchesBegin(1, ids, xs, ys);
        else if (phase == "moved")
            view->handleTouchesMove(1, ids, xs, ys);
        else if (phase == "cancelled")
            view->handleTouchesCancel(1, ids, xs, ys);
        else
            view->handleTouchesEnd(1, ids, xs, ys);
    }
    void tap(intptr_t id, float x, float y)
    {
        touch("began", id, x, y);
        touch("ended", id, x, y);
    }

    GLTestContext context{320, 480};
    RecordingSound sound;
    RecordingShell shell;
};
