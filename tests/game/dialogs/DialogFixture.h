/*
 * Shared fixture for the dialog tests. DialogTest builds a running scene whose only child is a
 * TestRoot holding the GameDialog, and the dialog reports back to a TestHost that implements
 * DialogHost. TestRoot calls updateDialog every frame, so a check that depends on money or timers
 * needs a frames() step before it holds. Tests open dialogs either by dispatching custom events
 * through the director's dispatcher or by calling the dialog directly. They then press its buttons
 * with activate() and read its labels through small accessors.
 */
#pragma once

#include "game/support/GameWindowTest.h"
#include "game/support/RecordingEvents.h"

#include "dialogs/GameDialog.h"

#include "2d/Label.h"
#include "2d/MenuItem.h"
#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "platform/UserDefault.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The root layer as the dialog sees it: screens that only keep their touch switches, and
// purchases carried out on the model the way the screens that own them do.
class TestHost : public DialogHost
{
public:
    int getCurrentScreen() const override { return currentScreen; }
    // Screen 1 gets one name and every other index gets the other; tests switch screens by setting
    // currentScreen.
    const char* getScreenName() const override { return currentScreen == 1 ? "游戏画面" : "设备画面"; }
    void setScreenTouchActive(int screen, bool active) override { touchActive[screen] = active; }
    void setBackButtonVisible(bool visible) override { backButtonVisible = visible; }
    void openTabBar() override { tabBarOpen = true; }

    // Refuses silently when the points fall short of the hire price. Otherwise it spends the price
    // and raises the floor's facility level by one.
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
        // Every item purchase goes through pay, which runs the lambda only when the points cover
        // the price.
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
    // Model notifications are recorded by name in modelEvents, so a test can compare the exact
    // sequence, as the investment failure test does.
    void troubleCleared() override { modelEvents.troubleCleared(); }
    void movieRewardOfferedOnFloor() override { modelEvents.movieRewardOfferedOnFloor(); }
    void movieRewardOfferedInSmokingRoom() override { modelEvents.movieRewardOfferedInSmokingRoom(); }

    int currentScreen = 2;
    // Index 0 starts off and indices 1 to 4 start on. setScreenTouchActive indexes this array
    // directly, so screens must lie in 0 to 4.
    bool touchActive[5] = {false, true, true, true, true};
    bool backButtonVisible = true;
    bool tabBarOpen = false;
    // Counts calls to showChanceNotice; the tweet-for-chance test expects exactly one after a
    // confirmed tweet.
    int chanceNotices = 0;
    RecordingEvents modelEvents;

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
    // Construct, init, then autorelease, so the layer is kept alive by the scene it is added to.
    static TestRoot* create(GameShell& shell)
    {
        auto* root = new TestRoot(shell);
        root->init();
        root->autorelease();
        return root;
    }
    void onEnter() override
    {
        ZentriLayer::onEnter();
        // scheduleUpdate makes update run every frame once the layer is in the running scene.
        // Before onEnter the dialog gets no refreshes.
        scheduleUpdate();
    }
    void update(float) override
    {
        // The dialog pointer is assigned by SetUp after creation, so any frame before that skips
        // the refresh.
        if (dialog != nullptr)
            dialog->updateDialog();
    }
    GameDialog* dialog = nullptr;

private:
    explicit TestRoot(GameShell& shell)
        : ZentriLayer(shell)
    {
    }
};

// The game's window with its sheets loaded and the dialog on a root layer of a running scene.
class DialogTest : public GameWindowTest
{
protected:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        // Loaded before the dialog exists, so frames named by the dialog and by the tests can be
        // found in the shared frame cache.
        loadSpriteSheets();
        // Sound starts on, so the movie tests can watch it being muted for playback and turned
        // back on.
        ZentriStatus::getInstance()->setSoundOn(true);
        status = GameStatus::getInstance();

        root = TestRoot::create(shell);
        // The root's touches start active. PurchaseDialog shows that the dialog's buttons do
        // nothing while they are off.
        root->setTouchActive(true);
        dialog = GameDialog::create(root, &host, shell);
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

    // Rounds to the nearest frame at 60 per second: 5.1 s gives int(306 + 0.5) = 306 frames.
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
        // Called directly rather than through a touch. The visible and enabled asserts above are
        // what stop a test pressing a button a player could not reach.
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
        // Hidden labels read as "(hidden)" whatever text they still hold, so several lines can be
        // compared in one string.
        return label->isVisible() ? label->getString() : "(hidden)";
    }
    bool hasEvent(const std::string& category, const std::string& action, const std::string& label) const
    {
        // All three fields must match exactly; tests pass an empty label for events that carry
        // none.
        for (const RecordingShell::AnalyticsEvent& event : shell.events)
            if (event.category == category && event.action == action && event.label == label)
                return true;
        return false;
    }

    TestHost host;
    GameStatus* status = nullptr;
    TestRoot* root = nullptr;
    GameDialog* dialog = nullptr;
};
