#pragma once

#include "RecordingBridge.h"

#include "core/GameSound.h"
#include "core/TutorialArrow.h"
#include "core/ZentriLayer.h"
#include "dialogs/GameDialog.h"
#include "model/GameStatus.h"
#include "model/ZentriStatus.h"

#include "2d/Label.h"
#include "2d/MenuItem.h"
#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/PropertyList.h"
#include "platform/UserDefault.h"
#include "platform/UserDefaultsStore.h"

#include "support/DirectorFixture.h"
#include "support/GLTestContext.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Empties the settings store (the process shares one), every key, since a hire saves the
// whole game.
inline void clearGameStore()
{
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

// What the game played.
class RecordingSound : public GameSound
{
public:
    unsigned int playEffect(const char* file, bool loop) override
    {
        effects.emplace_back(file);
        (void)loop;
        return unsigned(effects.size());
    }
    void stopEffect(unsigned int) override {}
    void stopAllEffects() override { ++allEffectsStopped; }
    void playBackgroundMusic(const char* file, bool) override { music.emplace_back(file); }
    void stopBackgroundMusic() override { music.emplace_back("(stopped)"); }

    std::string lastMusic() const { return music.empty() ? "(none)" : music.back(); }

    int count(const std::string& file) const
    {
        int n = 0;
        for (const std::string& played : effects)
            n += played == file;
        return n;
    }

    std::vector<std::string> effects;
    std::vector<std::string> music;
    int allEffectsStopped = 0;
};

// The root layer as the dialog sees it: screens that only keep their touch switches, and
// purchases carried out on the model the way the screens that own them do.
class TestHost : public DialogHost
{
public:
    int getCurrentScreen() const override { return currentScreen; }
    const char* getScreenName() const override { return currentScreen == 1 ? "游戏画面" : "设备画面"; }
    void setScreenTouchActive(int screen, bool active) override { touchActive[screen] = active; }
    void setBackButtonVisible(bool visible) override { backButtonVisible = visible; }
    void openTabBar() override { tabBarOpen = true; }

    void hireWorker(int floor) override
    {
        GameStatus* status = GameStatus::getInstance();
        const double price = status->getHirePrice(floor);
        if (status->getGamePoint() < price)
            return;
        status->useGamePoint(price);
        status->addFacilityLevel(floor);
    }
    void buyFacilityItem(int floor, int item) override
    {
        pay(GameStatus::getFacilityItemPrice(floor, item), [=] { GameStatus::getInstance()->buyFacilityItem(floor, item); });
    }
    void buyTroubleItem(int floor) override
    {
        pay(GameStatus::getTroubleItemPrice(floor), [=] { GameStatus::getInstance()->buyTroubleItem(floor); });
    }
    void buyRestItem(int floor) override
    {
        pay(GameStatus::getRestItemPrice(floor), [=] { GameStatus::getInstance()->buyRestItem(floor); });
    }
    void buyTapPowerItem(int item) override
    {
        pay(GameStatus::getTapPowerItemPrice(item), [=] { GameStatus::getInstance()->buyTapPowerItem(item); });
    }
    void showChanceNotice() override { ++chanceNotices; }

    int currentScreen = 2;
    bool touchActive[5] = {false, true, true, true, true};
    bool backButtonVisible = true;
    bool tabBarOpen = false;
    int chanceNotices = 0;

private:
    template <typename Buy>
    static void pay(double price, Buy buy)
    {
        GameStatus* status = GameStatus::getInstance();
        if (status->getGamePoint() < price)
            return;
        status->useGamePoint(price);
        buy();
    }
};

// The layer the dialog lies on. Like the game's frame driver, it refreshes the open dialog
// every frame.
class TestRoot : public ZentriLayer
{
public:
    static TestRoot* create()
    {
        auto* root = new TestRoot();
        root->init();
        root->autorelease();
        return root;
    }
    void onEnter() override
    {
        ZentriLayer::onEnter();
        scheduleUpdate();
    }
    void update(float) override
    {
        if (dialog != nullptr)
            dialog->updateDialog();
    }
    GameDialog* dialog = nullptr;
};

// A 320 x 480 game window drawn headless, the game's sheets loaded, an empty store, the
// dialog on a root layer of a running scene, and every frame 1/60 s long.
class DialogTest : public DirectorFixture
{
protected:
    static constexpr double kFrame = 0.016666668;
    static constexpr const char* kSheets[] = {"facility", "facilityLayer", "character", "game", "trouble",
                                              "status",   "base",          "subFrame1", "subFrame2", "howTo"};

    void SetUp() override
    {
        ASSERT_TRUE(context.isReady());
        DirectorFixture::SetUp();
        kaze::GLView* view = kaze::GLView::createWithEAGLView(context.view());
        director->setOpenGLView(view);
        view->setDesignResolutionSize(320, 480, kaze::ResolutionPolicy::EXACT_FIT);
        kaze::FileUtils::getInstance()->setSearchPaths(
            {std::string(ZENTRI_ASSETS_DIR) + "/for_iOS", std::string(ZENTRI_ASSETS_DIR) + "/for_iOS/normal"});
        for (const char* sheet : kSheets)
            ZentriLayer::loadSpriteSheet((std::string(sheet) + ".png").c_str(), (std::string(sheet) + ".plist").c_str());

        clearGameStore();
        status = GameStatus::getInstance();
        status->load();
        ZentriStatus::getInstance()->setSoundOn(true);
        GameSound::install(&sound);
        bridgeRecord() = BridgeRecord();

        root = TestRoot::create();
        root->setTouchActive(true);
        dialog = GameDialog::create(root, &host);
        ASSERT_NE(dialog, nullptr);
        root->addChildAtZ(dialog, 100);
        root->dialog = dialog;
        kaze::Scene* scene = kaze::Scene::create();
        scene->addChild(root);
        director->runWithScene(scene);
        // The first frame after the start has no time step and is skipped.
        frames(2);
        ASSERT_TRUE(dialog->isRunning());
    }

    void TearDown() override
    {
        TutorialArrow::remove();
        DirectorFixture::TearDown();
        GameSound::install(nullptr);
        clearGameStore();
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            step(kFrame);
    }
    void seconds(double duration) { frames(int(duration * 60.0 + 0.5)); }

    void dispatch(const char* name)
    {
        director->getEventDispatcher()->dispatchCustomEvent(name);
    }

    // The action button pressed, as its menu would.
    void pressAction()
    {
        ASSERT_TRUE(dialog->getActionButton()->isVisible());
        ASSERT_TRUE(dialog->getActionButton()->isEnabled());
        dialog->getActionButton()->activate();
    }
    void pressClose()
    {
        ASSERT_TRUE(dialog->getCloseButton()->isVisible());
        dialog->getCloseButton()->activate();
    }

    std::string title() const { return dialog->getTitle()->getString(); }
    std::string text() const { return dialog->getText()->getString(); }
    // A line's text, or "(hidden)".
    std::string line(int n) const
    {
        kaze::Label* label = dialog->getLine(n);
        return label->isVisible() ? label->getString() : "(hidden)";
    }
    bool hasEvent(const std::string& category, const std::string& action, const std::string& label) const
    {
        for (const BridgeRecord::AnalyticsEvent& event : bridgeRecord().events)
            if (event.category == category && event.action == action && event.label == label)
                return true;
        return false;
    }

    GLTestContext context{320, 480};
    RecordingSound sound;
    TestHost host;
    GameStatus* status = nullptr;
    TestRoot* root = nullptr;
    GameDialog* dialog = nullptr;
};
