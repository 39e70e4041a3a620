/*
 * Covers the investment dialog: the offer with its chance and stake, the five-second wait with its
 * growing dots, the success, failure and insurance outcomes, the tweet that raises the chance, and
 * the free stake. Tests prime the model either through UserDefault keys followed by
 * status->load(), or through addGamblingAdd. They drive time with frames(), because the dialog
 * only moves on in updateDialog. The stake is charged when the wait ends, not when the button is
 * pressed. The wall clock for the tweet wait is set per test and cleared in TearDown.
 */
#include "DialogFixture.h"

#include "model/GameClock.h"
#include "model/MoneyFormat.h"

#include "base/StringUtils.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

class InvestmentDialog : public DialogTest
{
protected:
    void TearDown() override
    {
        // Cleared so that no later test reads a ManualGameClock that has gone out of scope with
        // its test.
        GameClock::setCurrent(nullptr);
        DialogTest::TearDown();
    }

    // The offer opened with the stake on hand, and its button pressed.
    void invest()
    {
        // Adds exactly the stake, so a test that starts at zero holds just enough when the wait
        // ends.
        status->addGamePoint(status->getGamblingCost());
        dispatch("showGambling");
        ASSERT_EQ(dialog->getDialogType(), GameDialog::Gambling);
        pressAction();
    }

    std::string result() const { return dialog->getResultLabel()->getString(); }
};

TEST_F(InvestmentDialog, OfferShowsChanceAndStakeAndItsButtonWaitsForTheMoney)
{
    // 999 points against a stake of 1000 keep the button off. One more point enables it at the
    // next refresh, not at once.
    status->addGamePoint(999.0);
    dispatch("showGambling");

    EXPECT_EQ(title(), "这是赌上社运的事业投资!");
    EXPECT_EQ(line(1), "(hidden)");
    EXPECT_EQ(line(2), "成功率:50%");
    EXPECT_EQ(line(3), "投资金额:1000円");
    EXPECT_EQ(sound.lastMusic(), "InvestBGM.mp3");
    EXPECT_FALSE(dialog->getActionButton()->isEnabled());
    status->addGamePoint(1.0);
    frames(1);
    EXPECT_TRUE(dialog->getActionButton()->isEnabled());

    // Closed without investing, the game's music comes back.
    pressClose();
    EXPECT_EQ(sound.lastMusic(), "GameBGM.mp3");
    EXPECT_TRUE(host.touchActive[2]);
}

TEST_F(InvestmentDialog, SuspenseAddsADotEachSecondAndTheResultComesAtFiveSeconds)
{
    status->addGamblingAdd(1.2f); // the chance is 1: this investment cannot fail
    invest();

    EXPECT_FALSE(dialog->getActionButton()->isVisible());
    EXPECT_FALSE(dialog->getCloseButton()->isVisible());
    EXPECT_FALSE(host.backButtonVisible) << "the player cannot leave during the suspense";
    EXPECT_FALSE(dialog->getTitle()->isVisible());
    EXPECT_EQ(sound.lastMusic(), "(stopped)");
    EXPECT_EQ(sound.count("effect ItemBuy.mp3"), 1);
    EXPECT_TRUE(hasEvent("投资", "开始投资", ""));

    // The first refresh after the press shows one dot, and each further 60 frames adds one, up to
    // five.
    frames(1);
    ASSERT_TRUE(dialog->getResultLabel()->isVisible());
    EXPECT_EQ(result(), "结果是・");
    const char* const dots[] = {"结果是・・", "结果是・・・", "结果是・・・・", "结果是・・・・・"};
    for (const char* expected : dots) {
        frames(60);
        EXPECT_EQ(result(), expected);
    }
    // After 1 + 4×60 + 55 = 296 frames the offer is still up; 8 more (304) bring the result.
    frames(55);
    EXPECT_EQ(dialog->getDialogType(), GameDialog::Gambling) << "4.95 s after the button";

    frames(8);
    ASSERT_EQ(dialog->getDialogType(), GameDialog::GamblingSuccess);
    EXPECT_FALSE(dialog->getResultLabel()->isVisible());
    EXPECT_EQ(title(), "投资大成功!");
    EXPECT_EQ(text(), "赌上社运的事业收买大成功！ 1万円增收!");
    // Starting from zero, the 1000 added is charged as the stake when the wait ends, leaving the
    // 10000 payout as the whole balance.
    EXPECT_DOUBLE_EQ(status->getGamePoint(), 10000.0);
    EXPECT_EQ(sound.count("effect InvestOk.mp3"), 1);
    EXPECT_EQ(sound.lastMusic(), "GameBGM.mp3");
    EXPECT_FALSE(dialog->getActionButton()->isVisible());
    EXPECT_TRUE(host.backButtonVisible);
    EXPECT_EQ(status->getTotalGamblingSuccessCount(), 1);
}

// During the wait the box shows only the dots: the chance and the stake come back with the
// offer when the wait ends on a stake the money no longer covers.
TEST_F(InvestmentDialog, TheChanceAndStakeLinesAreHiddenWhileTheResultIsAwaited)
{
    invest();
    for (int second = 0; second < 5; ++second) {
        frames(second == 0 ? 1 : 60);
        SCOPED_TRACE(result());
        EXPECT_EQ(line(1) + line(2) + line(3), "(hidden)(hidden)(hidden)");
    }
    // The money is all gone before the last second, so the wait ends by reopening the offer with
    // its chance and stake lines shown again.
    status->useGamePoint(status->getGamePoint());
    frames(60);
    ASSERT_EQ(dialog->getDialogType(), GameDialog::Gambling);
    EXPECT_EQ(line(1), "(hidden)");
    EXPECT_EQ(line(2), "成功率:50%");
    EXPECT_EQ(line(3), "投资金额:1000円");
}

// The model's false means a failure or a stake the money no longer covers; only a failure may
// show the failure dialog.
TEST_F(InvestmentDialog, ARewardFigureStaysWholeOnALineOfTheSuccessText)
{
    // The stored stake sets the reward in the success text, here 2320万2000円, long enough to wrap.
    kaze::UserDefault::getInstance()->setDoubleForKey("gamblingCost", 2320200.0);
    status->load();
    status->addGamblingAdd(1.2f);
    invest();
    seconds(5.1);
    ASSERT_EQ(dialog->getDialogType(), GameDialog::GamblingSuccess);
    kaze::Label* text = dialog->getText();
    ASSERT_EQ(text->getString(), "赌上社运的事业收买大成功！ 2320万2000円增收!");
    // Figures of every length, each ending the first line somewhere else: wherever the line
    // breaks, it is not inside the figure.
    for (const char* figure : {"2万2000", "23万2000", "232万2000", "2320万2000", "2亿3200万", "23亿3200万2000"}) {
        const std::string money = std::string(figure) + "円";
        SCOPED_TRACE(money);
        text->setString("赌上社运的事业收买大成功！ " + money + "增收!");
        // Asking for the content size makes the label lay out the new string, so the letter
        // positions read below are current.
        text->getContentSize();
        // The letters line by line: a line starts where the letters drop by more than half the
        // 13-point font's line (letters of one line stand a point or two apart).
        std::vector<std::string> lines;
        float lineTop = 0;
        // Only the first getLimitShowCount letters are read. Entries without a valid definition
        // carry no glyph and are skipped.
        for (int i = 0; i < text->getLimitShowCount(); ++i) {
            const kaze::Label::LetterInfo& letter = text->getLettersInfo()[size_t(i)];
            if (!letter.def.validDefinition)
                continue;
            if (lines.empty() || lineTop - letter.position.y > 8.0f) {
                lines.emplace_back();
                lineTop = letter.position.y;
            }
            // Each letter is turned back into UTF-8, so each line can be searched for the whole
            // figure.
            lines.back() += kaze::StringUtils::UTF32ToUTF8(std::u32string(1, letter.def.letterChar));
        }
        ASSERT_GT(lines.size(), 1u) << "the text wraps";
        // Passes when some single line holds the whole figure with its 円, so the wrap never splits
        // it.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&money](const std::string& line) { return line.find(money) != std::string::npos; }))
            << ::testing::PrintToString(lines);
    }
}

TEST_F(InvestmentDialog, StakeNoLongerCoveredAtTheEndBringsTheOfferBackInsteadOfAFailure)
{
    invest();
    // The 1000 on hand minus 500 leaves 500, short of the 1000 stake. At the end nothing is
    // charged, no failure is counted and the offer returns with its button off.
    status->useGamePoint(500.0);
    frames(5 * 60 + 8);

    EXPECT_EQ(dialog->getDialogType(), GameDialog::Gambling);
    EXPECT_EQ(title(), "这是赌上社运的事业投资!");
    EXPECT_EQ(sound.count("effect InvestNg.mp3"), 0);
    EXPECT_EQ(status->getTotalGamblingFailureCount(), 0);
    EXPECT_DOUBLE_EQ(status->getGamePoint(), 500.0);
    EXPECT_TRUE(dialog->getActionButton()->isVisible());
    EXPECT_FALSE(dialog->getActionButton()->isEnabled());
    EXPECT_TRUE(dialog->getCloseButton()->isVisible());
    EXPECT_TRUE(host.backButtonVisible);
}

TEST_F(InvestmentDialog, FailureOffersInsuranceWhoseTweetBringsMostLostWorkersBack)
{
    // Many past successes put the chance at its floor of 5 percent; the first draw after
    // seeding with 1 is far above it.
    kaze::UserDefault::getInstance()->setIntegerForKey("totalGamblingSuccessCount", 100);
    // A stored level of 40 gives the failure workers to take; the test needs only more than one
    // lost.
    kaze::UserDefault::getInstance()->setIntegerForKey("facilityLevel0", 40);
    status->load();
    std::srand(1);
    invest();
    frames(5 * 60 + 8);

    ASSERT_EQ(dialog->getDialogType(), GameDialog::GamblingFailure);
    const int lost = status->getLostWorkerCount();
    ASSERT_GT(lost, 1);
    EXPECT_EQ(title(), "投资失败…");
    EXPECT_EQ(text(), "投资失败事业缩小…\n" + std::to_string(lost) + "人新戈布族退职了…\n但是经验值提高收益率也提高了。");
    EXPECT_EQ(sound.count("effect InvestNg.mp3"), 1);
    // The smoking room hears that its smokers went back to work.
    EXPECT_EQ(host.modelEvents.names, std::vector<std::string>{"clearAllTrouble"});

    pressAction();
    ASSERT_EQ(dialog->getDialogType(), GameDialog::Insurance);
    // The promise is truncated toward zero: 7 lost workers would give int(5.6) = 5.
    const int back = int(lost * 0.8);
    EXPECT_EQ(text(), "分享后能叫回约" + std::to_string(back) + "人的新戈布族。");
    EXPECT_TRUE(hasEvent("投资", "投资失败", ""));

    pressAction();
    ASSERT_EQ(shell.tweets.size(), 1u);
    EXPECT_TRUE(hasEvent("推特", "通过推特挽回投资失败", ""));
    // The shell's answer to the tweet arrives as a custom event. A cancel leaves the insurance
    // offer as it was.
    dispatch("cancelTweet");
    EXPECT_EQ(text(), "分享后能叫回约" + std::to_string(back) + "人的新戈布族。") << "a cancelled tweet changes nothing";

    const int workers = status->getFacilityLevel(1);
    dispatch("sendTweet");
    EXPECT_EQ(text(), std::to_string(back) + "人新戈布族回到了公司。");
    // The promised count is added back to floor 1's facility level.
    EXPECT_EQ(status->getFacilityLevel(1), workers + back);
    EXPECT_FALSE(dialog->getActionButton()->isVisible());
    EXPECT_TRUE(dialog->getCloseButton()->isVisible());
}

TEST_F(InvestmentDialog, TweetForChanceAddsTenPointsAndStartsAThreeHourWait)
{
    // A manual clock lets the test move wall time by exact seconds.
    ManualGameClock wallClock(1700000000);
    GameClock::setCurrent(&wallClock);

    dispatch("tweetPreGambling");
    EXPECT_EQ(title(), "事业投资几率UP!!");
    EXPECT_EQ(line(2), "现在成功率:50%→60%");
    EXPECT_EQ(line(3), "(hidden)");
    pressAction();
    ASSERT_EQ(shell.tweets.size(), 1u);
    EXPECT_TRUE(hasEvent("推特", "通过推特投资几率UP", ""));

    // A confirmed tweet settles only the dialog that asked for it.
    dispatch("showGambling");
    dispatch("sendTweet");
    EXPECT_EQ(dialog->getDialogType(), GameDialog::Gambling);
    EXPECT_FLOAT_EQ(status->getGamblingAdd(), 0.0f);

    dispatch("tweetPreGambling");
    dispatch("sendTweet");
    EXPECT_EQ(dialog->getDialogType(), GameDialog::None);
    EXPECT_FLOAT_EQ(status->getGamblingAdd(), 0.1f);
    EXPECT_EQ(host.chanceNotices, 1);
    // The three-hour wait is counted from this stored tweet time.
    EXPECT_EQ(status->getTweetTime(), wallClock.now());

    dispatch("tweetPreGambling");
    EXPECT_EQ(line(2), "现在成功率:60%→70%");
    EXPECT_EQ(line(3), "下次推特分享还有 03:00:00");
    EXPECT_FALSE(dialog->getActionButton()->isVisible());
    // The countdown is redrawn on each frame: 10800 s minus 1 s elapsed shows 02:59:59.
    wallClock.advance(1);
    frames(1);
    EXPECT_EQ(line(3), "下次推特分享还有 02:59:59");
    // 1 + (10799 − 3661) = 7139 s elapsed leaves 3661 s, shown as 01:01:01.
    wallClock.advance(10799 - 3661);
    frames(1);
    EXPECT_EQ(line(3), "下次推特分享还有 01:01:01");
    // Another 3661 s brings the elapsed time to exactly 10800. The wait is over, the line hides
    // and the tweet button returns.
    wallClock.advance(3661);
    frames(1);
    EXPECT_EQ(line(3), "(hidden)");
    EXPECT_TRUE(dialog->getActionButton()->isVisible());
    EXPECT_TRUE(dialog->getActionButton()->isEnabled());
}

TEST_F(InvestmentDialog, FreeInvestmentOfTheReviewIgnoresTheMoney)
{
    // A stored status of 1 makes the next investment free at a 90% chance; afterwards the status
    // reads 2.
    kaze::UserDefault::getInstance()->setIntegerForKey("reviewStatus", 1);
    status->load();
    dispatch("showGambling");
    EXPECT_EQ(line(2), "成功率:90%");
    EXPECT_EQ(line(3), "投资金额:评价奖励免费!!");
    pressAction();
    frames(5 * 60 + 8);
    EXPECT_EQ(dialog->getDialogType(), GameDialog::GamblingSuccess);
    EXPECT_DOUBLE_EQ(status->getGamePoint(), 10000.0);
    EXPECT_EQ(status->getReviewStatus(), 2);
}
