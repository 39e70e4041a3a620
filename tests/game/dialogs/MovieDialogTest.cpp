/*
 * Tests the two movie-reward offers: one raises the investment chance and one starts a two-minute
 * boost. Both run through the shell's movie request and its success or failure events. For the
 * bonus, the request flag in GameStatus reads 1 while the offer is open and 2 once earned but not
 * yet acknowledged; it returns to 0 when settled or closed. Sound is muted for playback without
 * storing the change, then restored. The Reward helpers let one loop put both offers through the
 * same steps.
 */
#include "DialogFixture.h"

namespace {

const char* const kFailedText = "观看动画失败了。\n请过一段时间在信号好的地方再次尝试。";

// Which reward a movie is watched for.
enum class Reward { Bonus, Boost };

} // namespace

class MovieDialog : public DialogTest
{
protected:
    bool soundOn() const { return ZentriStatus::getInstance()->isSoundOn(); }
    bool storedSoundOn() const { return kaze::UserDefault::getInstance()->getBoolForKey("soundOnOff", true); }

    // The bonus offer opens by a custom event, the boost offer by a direct call.
    void offer(Reward reward)
    {
        if (reward == Reward::Bonus)
            dispatch("showMovieReward");
        else
            dialog->showBoostDialog();
    }
    int request(Reward reward) const
    {
        return reward == Reward::Bonus ? status->getMovieRewardBonus() : status->getMovieRewardBoost();
    }
};

TEST_F(MovieDialog, CompletedBonusMovieThanksFirstAndPaysOnOk)
{
    dispatch("showMovieReward");
    ASSERT_EQ(dialog->getDialogType(), GameDialog::MovieBonus);
    EXPECT_EQ(title(), "动画广告");
    EXPECT_EQ(text(), "如果能把扫地大妈拿来的动画广告看到最后事业投资几率会提升10%。");
    EXPECT_EQ(status->getMovieRewardBonus(), 1);

    pressAction();
    EXPECT_EQ(shell.count("showMovieReward"), 1);
    EXPECT_FALSE(soundOn()) << "the game is silent while the movie plays";
    EXPECT_TRUE(storedSoundOn()) << "the player's setting is not stored as off";
    EXPECT_EQ(sound.count("stop all"), 1);
    EXPECT_TRUE(hasEvent("动画奖金", "投资几率UP开始观看", ""));
    EXPECT_EQ(dialog->getDialogType(), GameDialog::MovieBonus) << "the offer stays while the movie plays";

    // The bonus is paid in two steps. The success event only marks it as earned (2); pressing OK
    // adds the 0.1 chance and clears the flag.
    dispatch("successMovieReward");
    ASSERT_EQ(dialog->getDialogType(), GameDialog::MovieBonusSuccess);
    EXPECT_EQ(status->getMovieRewardBonus(), 2);
    EXPECT_TRUE(soundOn());
    EXPECT_EQ(sound.lastMusic(), "GameBGM.mp3");
    EXPECT_FALSE(dialog->getCloseButton()->isVisible());
    EXPECT_EQ(text(), "作为观看了动画的谢礼扫地大妈告诉了投资的诀窍。\v\n事业投资的几率上升了10%。");
    EXPECT_FLOAT_EQ(status->getGamblingAdd(), 0.0f) << "paid only on OK";

    pressAction();
    EXPECT_FLOAT_EQ(status->getGamblingAdd(), 0.1f);
    EXPECT_EQ(status->getMovieRewardBonus(), 0);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(hasEvent("动画奖金", "投资几率UP观看成功", ""));
}

TEST_F(MovieDialog, CompletedBoostMovieClosesTheOfferAndStartsTheBoost)
{
    dialog->showBoostDialog();
    EXPECT_EQ(title(), "生意兴隆模式!");
    EXPECT_EQ(text(), "看完动画广告后2分内进入销售额成为1.5倍的生意兴隆模式！多让新戈布族工作提高销售额吧！");
    pressAction();
    EXPECT_TRUE(hasEvent("动画奖金", "提升开始观看", ""));
    // The boost is paid as soon as the movie succeeds: 120 s of boost, boost music, and no
    // thank-you dialog.
    dispatch("successMovieReward");

    EXPECT_FLOAT_EQ(status->getBoostTime(), 120.0f);
    EXPECT_EQ(dialog->getDialogType(), GameDialog::None);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(status->getMovieRewardBoost(), 0);
    EXPECT_TRUE(soundOn());
    EXPECT_EQ(sound.lastMusic(), "ShareBGM.mp3");
    EXPECT_TRUE(hasEvent("动画奖金", "观看提升成功", ""));
}

TEST_F(MovieDialog, FailedMovieShowsItsFailureRestoresSoundAndOkEndsTheRequest)
{
    struct Case
    {
        Reward reward;
        GameDialog::Type failure;
        const char* title;
        const char* picture;
        const char* action;
    };
    const Case cases[] = {
        {Reward::Bonus, GameDialog::MovieBonusFailure, "动画广告", "dialog_reward.png", "投资几率UP观看失敗"},
        {Reward::Boost, GameDialog::BoostFailure, "生意兴隆模式!", "toushi_win.png", "提升观看失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        offer(c.reward);
        pressAction();
        dispatch("failedMovieReward");
        ASSERT_EQ(dialog->getDialogType(), c.failure);
        EXPECT_EQ(title(), c.title);
        EXPECT_EQ(text(), kFailedText);
        EXPECT_TRUE(soundOn());
        EXPECT_FALSE(dialog->getCloseButton()->isVisible());
        // The request stays pending through the failure dialog and ends only when its OK is
        // pressed.
        EXPECT_EQ(request(c.reward), 1);
        pressAction();
        EXPECT_EQ(request(c.reward), 0);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_TRUE(hasEvent("动画奖金", c.action, ""));
    }
}

// The app shell may say nothing when a movie cannot play (its review check failed, or no movie
// is loaded). The game settles that as a failure itself, or it would stay silent until the
// next start with the request pending.
TEST_F(MovieDialog, MovieThatCannotPlaySettlesAsAFailureAtOnce)
{
    struct Case
    {
        Reward reward;
        bool reviewCompleted, movieReady;
        GameDialog::Type failure;
    };
    const Case cases[] = {
        {Reward::Bonus, false, true, GameDialog::MovieBonusFailure},
        {Reward::Bonus, true, false, GameDialog::MovieBonusFailure},
        {Reward::Boost, false, true, GameDialog::BoostFailure},
        {Reward::Boost, true, false, GameDialog::BoostFailure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "review " << c.reviewCompleted << ", ready " << c.movieReady);
        // Each case makes the shell refuse playback in one way. The dialog must then skip the
        // movie request and go straight to its failure type with the sound on.
        shell.reviewCompleted = c.reviewCompleted;
        shell.movieReady = c.movieReady;
        offer(c.reward);
        pressAction();
        EXPECT_EQ(shell.count("showMovieReward"), 0);
        EXPECT_TRUE(soundOn());
        ASSERT_EQ(dialog->getDialogType(), c.failure);
        pressAction();
        EXPECT_EQ(request(c.reward), 0);
    }
}

TEST_F(MovieDialog, SoundOffBeforeTheMovieStaysOff)
{
    // Sound that was off before the offer stays off afterwards, both in memory and in the stored
    // setting, and no music starts.
    ZentriStatus::getInstance()->setSoundOn(false);
    dispatch("showMovieReward");
    pressAction();
    dispatch("successMovieReward");
    EXPECT_FALSE(soundOn());
    EXPECT_FALSE(storedSoundOn());
    EXPECT_EQ(sound.lastMusic(), "(none)");
}

TEST_F(MovieDialog, ResultWithNothingRequestedChangesNothing)
{
    // With no request pending, both results are ignored and nothing opens.
    dispatch("successMovieReward");
    dispatch("failedMovieReward");
    EXPECT_EQ(dialog->getDialogType(), GameDialog::None);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FLOAT_EQ(status->getBoostTime(), 0.0f);
    EXPECT_EQ(sound.lastMusic(), "(none)");
}

TEST_F(MovieDialog, ClosingAnOfferUnwatchedEndsItsRequest)
{
    for (Reward reward : {Reward::Bonus, Reward::Boost}) {
        offer(reward);
        ASSERT_EQ(request(reward), 1);
        pressClose();
        EXPECT_EQ(request(reward), 0);
        dispatch("successMovieReward");
        EXPECT_FLOAT_EQ(status->getBoostTime(), 0.0f) << "a later movie pays nothing for a closed offer";
        EXPECT_EQ(dialog->getDialogType(), GameDialog::None);
    }
}

TEST_F(MovieDialog, EarnedBonusLeftUnacknowledgedIsThankedAgainAtTheNextStart)
{
    // A bonus saved as earned is reloaded, and settlePendingRewards reopens its thank-you dialog
    // so OK can pay it.
    kaze::UserDefault::getInstance()->setBoolForKey("movieRewardBonus", true);
    status->load();
    dialog->settlePendingRewards();
    ASSERT_EQ(dialog->getDialogType(), GameDialog::MovieBonusSuccess);
    pressAction();
    EXPECT_FLOAT_EQ(status->getGamblingAdd(), 0.1f);

    kaze::UserDefault::getInstance()->setBoolForKey("movieRewardBonus", false);
    // A pending boost is paid without a dialog: the 120 s start directly.
    kaze::UserDefault::getInstance()->setBoolForKey("movieRewardBoost", true);
    status->load();
    dialog->settlePendingRewards();
    EXPECT_EQ(dialog->getDialogType(), GameDialog::None);
    EXPECT_FLOAT_EQ(status->getBoostTime(), 120.0f);
}
