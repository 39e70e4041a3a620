#pragma once

#include "core/GameSound.h"
#include "model/GameStatus.h"
#include "model/ZentriStatus.h"
#include "screens/BaseLayer.h"
#include "game/screens/ShellCalls.h"

#include "2d/Label.h"
#include "2d/Scene.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/UserDefault.h"
#include "platform/UserDefaultsStore.h"
#include "support/DirectorFixture.h"
#include "support/GLTestContext.h"
#include "support/TestFiles.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Sounds the game played, in order ("effect Coin.mp3", "music GameBGM.mp3").
class RecordingSound : public GameSound
{
public:
    unsigned int playEffect(const char* file, bool loop) override
    {
        calls.push_back(std::string(loop ? "loop " : "effect ") + file);
        return ++lastId;
    }
    void stopEffect(unsigned int id) override { calls.push_back("stop " + std::to_string(id)); }
    void stopAllEffects() override { calls.push_back("stop all"); }
    void playBackgroundMusic(const char* file, bool) override { calls.push_back(std::string("music ") + file); }
    void stopBackgroundMusic() override { calls.push_back("stop music"); }

    int count(const std::string& call) const
    {
        int n = 0;
        for (const std::string& each : calls)
            n += each == call;
        return n;
    }

    std::vector<std::string> calls;
    unsigned int lastId = 0;
};

// The game on a headless 320 x 480 window at scale 1, with the generated assets, a store
// emptied before and after, a recorded sound output and hand-stepped frames of exactly 1/60 s
// as a float, so that the per-frame driver runs on every frame.
class GameScreenTest : public DirectorFixture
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
        shellCalls().clear();
    }

    void TearDown() override
    {
        DirectorFixture::TearDown();
        GameSound::install(nullptr);
        clearStore();
        GameStatus::getInstance()->load();
    }

    static void clearStore()
    {
        // Every key, since a hire saves the whole game.
        kaze::UserDefault::getInstance();
        kaze::UserDefaultsStore* store = kaze::UserDefaultsStore::standard();
        store->synchronize();
        kaze::ValueMap saved;
        const std::string bytes = kaze::test::readFileBytes(store->getPath());
        kaze::PropertyList::parseValueMap(bytes.data(), bytes.size(), saved);
        for (const auto& entry : saved)
            store->setValue(entry.first, kaze::Value());
        store->synchronize();
    }
    static void storeInt(const std::string& key, int value)
    {
        kaze::UserDefault::getInstance()->setIntegerForKey(key.c_str(), value);
    }

    // The game as it starts with what the store holds now; play has begun when the tutorial
    // is finished.
    BaseLayer* startGame()
    {
        GameStatus* status = GameStatus::getInstance();
        status->load();
        // The tap combo is not saved: end whatever combo an earlier test left.
        status->addTapComboTime(60.0f);
        kaze::Scene* scene = BaseLayer::createScene();
        director->runWithScene(scene);
        auto* base = static_cast<BaseLayer*>(scene->getChildren().at(0));
        // The first frame has no time step and the driver's timer starts counting on the next:
        // a few frames pass before the driver's first run.
        for (int frame = 0; frame < 10 && base->getMoneyLabel()->getString().empty(); ++frame)
            step(kFrame);
        return base;
    }

    // A touch of one finger at a design point (origin bottom-left).
    void touch(const char* phase, intptr_t id, float x, float y)
    {
        kaze::GLView* view = director->getOpenGLView();
        float xs[] = {x};
        float ys[] = {480.0f - y};
        intptr_t ids[] = {id};
        if (std::string(phase) == "began")
            view->handleTouchesBegin(1, ids, xs, ys);
        else if (std::string(phase) == "moved")
            view->handleTouchesMove(1, ids, xs, ys);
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
};
