#pragma once

#include "core/CustomListeners.h"
#include "core/ZentriSprite.h"
#include "model/GameEvents.h"

namespace kaze {
class Label;
class MenuItemSprite;
} // namespace kaze

class GameShell;
class GameStatus;
class ZentriLayer;
struct PurchaseOffer;
struct PurchaseRow;

// What the shared dialog needs of the root layer that holds it: the screens under it, the tab
// bar, the purchases, which belong to the screen that owns what is sold, and the screens' side
// of the model's events, which an investment sends.
class DialogHost : public GameEvents
{
public:
    virtual ~DialogHost() = default;

    // The play screen shown: a number of PlayScreens (1 office, 2 equipment, 3 smoking room,
    // 4 status), or PlayScreens::kNone before the first is shown.
    virtual int getCurrentScreen() const = 0;
    // The analytics name of the shown screen.
    virtual const char* getScreenName() const = 0;
    // Switches the touches of a screen whose row lets a dialog switch them (the office and the
    // equipment screen); any other number is refused with a log line.
    virtual void setScreenTouchActive(int screen, bool active) = 0;
    // The tab bar's back button, hidden while an investment's result is awaited.
    virtual void setBackButtonVisible(bool visible) = 0;
    // The end of the tutorial: the tab bar's buttons become usable.
    virtual void openTabBar() = 0;

    // The office's hire for the floor; it pays only when the money covers the price.
    virtual void hireWorker(int floor) = 0;
    // The equipment screen's purchases; each pays only when the money covers the price.
    virtual void buyFacilityItem(int floor, int item) = 0;
    virtual void buyTroubleItem(int floor) = 0;
    virtual void buyRestItem(int floor) = 0;
    virtual void buyTapPowerItem(int item) = 0;
    // The equipment screen's floating notice that the investment chance rose.
    virtual void showChanceNotice() = 0;
};

// The one dialog of the root layer, reused by every purchase, investment, reward and tutorial
// message: a box with a title, a picture, a text, three lines, a close button and one action
// button whose meaning follows the kind of dialog open (`getDialogType`, 0 when closed).
//
// The box is this sprite: the root layer adds it at z 100 and keeps it for the life of the
// scene. While it is in the scene it listens to the custom events that open or settle its
// dialogs. Its buttons do nothing while the root layer's touches are off.
class GameDialog : public ZentriSprite
{
public:
    // The kinds of dialog (values of getDialogType).
    enum Type {
        None = 0,
        Hire = 1,
        FacilityItem = 2,
        TroubleItem = 3,
        RestItem = 4,
        TapPowerItem = 5,
        Gambling = 6,
        GamblingSuccess = 7,
        GamblingFailure = 8,
        Achievement = 9,
        TweetPreGambling = 11,
        Insurance = 12,
        Growth = 14,
        Review = 15,
        Tutorial1 = 16,
        Tutorial2 = 17,
        Tutorial3 = 18,
        TutorialEnd = 19,
        MovieBonus = 20,
        MovieBonusSuccess = 21,
        MovieBonusFailure = 22,
        Boost = 23,
        BoostFailure = 24,
    };

    // root: the layer the dialog lies on (its touch switch gates the buttons; its sounds are the
    // dialog's; the tutorial's waits run on it); shell: the app shell its ads, movies, tweets,
    // review page and analytics go to. None is owned; all outlive the dialog.
    static GameDialog* create(ZentriLayer* root, DialogHost* host, GameShell& shell);

    void onEnter() override;
    void onExit() override;

    int getDialogType() const { return _dialogType; }

    // Closing: the clean-up of the kind open, the screen under it usable again, the box hidden.
    void closeDialog();
    // The refresher of the open dialog; the root layer's frame driver calls it every frame.
    void updateDialog();

    // A purchase (PurchaseTable), of what the sending screen selected in GameStatus; its
    // refresher, which keeps the buy button in step with the money and the stock, and lets the
    // lines follow the model where the row says.
    void openPurchase(const PurchaseRow& purchase);
    void refreshPurchase();

    // Investment.
    void showGamblingDialog();
    void showTweetPreGamblingDialog();
    void startGamblingFrame();
    void endGamblingFrame();
    void showGamblingSuccess();
    void showGamblingFailure();
    void showInsuranceDialog();
    void showInsuranceResult();
    void updateGamblingDialog();
    void updateTweetCooldown();
    // "sendTweet": settles the dialog that asked for the tweet.
    void onTweetSent();

    // Movie rewards and the boost.
    void showMovieBonusDialog();
    void showBoostDialog();
    void onMovieSucceeded();
    void onMovieFailed();
    void showMovieBonusSuccess();
    void startBoostAfterMovie();
    void showMovieBonusFailure();
    void showBoostFailure();
    void muteForMovie();
    void restoreSound();
    // The offer's OK: the game muted, the movie played, or its failure settled when it cannot.
    void playMovie(const char* analyticsAction);
    // A reward earned or requested before the app was last closed, settled at the start of play.
    void settlePendingRewards();

    // The company building.
    void showAchievementDialog();
    void showGrowthDialog();
    void showReviewDialog();

    // Tutorials: each start runs at most once per run of the game.
    void startTutorial1();
    void startTutorial2();
    void startTutorial3();
    void endTutorial();
    void showTutorial1Dialog();
    void showTutorial2Dialog();
    void showTutorial3Dialog();
    void showTutorialEndDialog();

    // The buttons.
    void closeCallback();
    void menuCallback();

    kaze::Label* getTitle() const { return _title; }
    kaze::Sprite* getImage() const { return _image; }
    kaze::Label* getText() const { return _text; }
    kaze::Label* getLine(int line) const { return _lines[line - 1]; }
    kaze::Label* getResultLabel() const { return _resultLabel; }
    kaze::Sprite* getLockSprite() const { return _lockSprite; }
    kaze::MenuItemSprite* getCloseButton() const { return _closeButton; }
    kaze::MenuItemSprite* getActionButton() const { return _actionButton; }

private:
    explicit GameDialog(GameShell& shell)
        : _shell(shell)
    {
    }
    bool initWithRoot(ZentriLayer* root, DialogHost* host);

    // The widgets as most dialogs start: the title shown with its text, the picture and text.
    void setContent(const std::string& title, const std::string& image, const std::string& text);
    void hideLines();
    void setLine(int line, const std::string& text);
    // The action button with one image for all three states (the selected one tinted).
    void skinActionButton(const char* image);
    void skinActionButton(const char* image, const char* disabledImage);
    void showActionButton(bool shown, bool enabled);
    void openBox() { setVisible(true); }
    void startDialog(Type type, int screen, const std::string& title, const std::string& image,
                     const std::string& text);
    // The dialogs without figures: over the shop with a button of their own or none, a message
    // answered with OK, a tutorial step.
    void openOverShop(Type type, const std::string& title, const std::string& image, const std::string& text,
                      const char* button);
    void openMessage(Type type, const std::string& title, const std::string& image, const std::string& text,
                     bool closable);
    void openTutorialStep(Type type, const std::string& title, const std::string& image, const std::string& text);
    void showPurchaseButtons(const char* buyImage);
    void showOfferLines(const PurchaseOffer& offer);
    // The tutorial's pointer over the action button, pointing down at it.
    void pointAtActionButton();
    void closeNativeAdOnShortWindow();
    void sendAnalytics(const char* category, const char* action, const std::string& label);
    // The music of play: the boost's while a boost runs, else the game's.
    void playGameMusic();

    // What the action button does, by the kind of dialog open. A purchase: bought on the host,
    // the dialog refreshed, the sound, and the analytics event of the selected floor.
    void buyAction();
    void investAction();
    void insuranceOfferAction();
    void chanceTweetAction();
    void insuranceTweetAction();
    void reviewAction();
    void tutorialStepAction();
    void tutorialEndAction();
    void bonusMovieAction();
    void boostMovieAction();
    void bonusMovieSuccessAction();
    void bonusMovieFailureAction();
    void boostFailureAction();
    // The OK of a movie's outcome: the offer's timer anew, the request over, the box closed.
    void endMovieRequest(void (GameStatus::*clearRequest)(), const char* analyticsAction);
    // What closing some kinds cleans up.
    void forgetGamblingCost();
    void endBonusRequest();
    void endBoostRequest();

    // A kind of dialog, a row of kKinds: its action, its refresher and clean-up (each null when
    // it has none) and whether closing it leaves the office's touches off.
    struct Kind
    {
        Type type;
        void (GameDialog::*act)();
        void (GameDialog::*refresh)();
        void (GameDialog::*cleanUp)();
        bool keepsOfficeInactive;
    };
    static const Kind kKinds[];
    static const Kind& kindOf(int type);
    // Starts a tutorial step once a run: the office stops taking taps, and the steps run one
    // after another on the root layer, each after its wait in seconds.
    void runTutorialSteps(bool& started, std::initializer_list<std::pair<float, std::function<void()>>> steps);

    GameShell& _shell;
    ZentriLayer* _root = nullptr;
    DialogHost* _host = nullptr;
    GameStatus* _gameStatus = nullptr;
    CustomListeners _listeners;

    int _dialogType = None;
    bool _savedSoundOn = true;
    bool _tutorial1Started = false;
    bool _tutorial2Started = false;
    bool _tutorial3Started = false;
    bool _tutorialEndStarted = false;

    kaze::Label* _title = nullptr;
    kaze::Sprite* _image = nullptr;
    kaze::Label* _text = nullptr;
    kaze::Label* _lines[3] = {};
    kaze::Label* _resultLabel = nullptr;
    kaze::Sprite* _lockSprite = nullptr;
    kaze::MenuItemSprite* _closeButton = nullptr;
    kaze::MenuItemSprite* _actionButton = nullptr;
};
