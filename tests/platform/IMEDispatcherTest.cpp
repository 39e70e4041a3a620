/*
 * Checks IMEDispatcher's attach, detach, text routing and keyboard notifications through
 * JournalDelegate, which logs each callback into a journal the test compares. Delegates here
 * register with the shared dispatcher as they are constructed and leave it when destroyed, so each
 * test's local delegates start out listed. Attaching asks the current delegate whether it may
 * detach and the new one whether it may attach. Text and deletions go only to the attached
 * delegate, while keyboard notifications go to every listed delegate.
 */
#include "base/IMEDispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace kaze;

namespace {

// A delegate that writes every call it receives into a shared journal, e.g. "A+" (attached),
// "A-" (detached), "A:text", "A<" (delete backward), "A will-show".
class JournalDelegate : public IMEDelegate
{
public:
    JournalDelegate(std::string name, std::vector<std::string>& journal)
        : _name(std::move(name))
        , _journal(journal)
    {
    }

    // These answer canAttachWithIME and canDetachWithIME; tests flip them to make one side refuse.
    bool allowAttach = true;
    bool allowDetach = true;
    // Runs after the will-show entry is logged, letting a test act in the middle of a
    // notification.
    std::function<void()> onWillShow;

    bool canAttachWithIME() override { return allowAttach; }
    bool canDetachWithIME() override { return allowDetach; }
    void didAttachWithIME() override { _journal.push_back(_name + "+"); }
    void didDetachWithIME() override { _journal.push_back(_name + "-"); }
    void insertText(const char* text, size_t length) override
    {
        _journal.push_back(_name + ":" + std::string(text, length));
    }
    void deleteBackward() override { _journal.push_back(_name + "<"); }
    void keyboardWillShow(IMEKeyboardNotificationInfo& info) override
    {
        // Logs the keyboard's end height so tests can see that the info reached each delegate.
        _journal.push_back(_name + " will-show " + std::to_string(int(info.end.size.height)));
        if (onWillShow)
            onWillShow();
    }
    void keyboardDidShow(IMEKeyboardNotificationInfo&) override { _journal.push_back(_name + " did-show"); }
    void keyboardWillHide(IMEKeyboardNotificationInfo&) override { _journal.push_back(_name + " will-hide"); }
    void keyboardDidHide(IMEKeyboardNotificationInfo&) override { _journal.push_back(_name + " did-hide"); }

private:
    std::string _name;
    // Held by reference, so the journal must outlive the delegate.
    std::vector<std::string>& _journal;
};

IMEDispatcher* ime()
{
    return IMEDispatcher::sharedDispatcher();
}

using Journal = std::vector<std::string>;

} // namespace

TEST(IMEDispatcher, AttachingAskBothSidesAndDetachesTheOldDelegateFirst)
{
    struct Case
    {
        const char* what;
        bool aAttachedFirst;
        bool aAllowsDetach;
        bool bAllowsAttach;
        bool attached;
        Journal journal;
        const char* receiver; // who hears the next typed letter ("" = nobody)
    };
    // A refusal on either side leaves the journal empty and the attached delegate unchanged; only
    // when A agrees is it detached before B attaches, giving A- then B+.
    const Case cases[] = {
        {"free keyboard", false, true, true, true, {"B+"}, "B"},
        {"free keyboard, B refuses", false, true, false, false, {}, ""},
        {"A gives way", true, true, true, true, {"A-", "B+"}, "B"},
        {"A holds on", true, false, true, false, {}, "A"},
        {"B refuses while A is attached", true, true, false, false, {}, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Journal journal;
        JournalDelegate a("A", journal);
        JournalDelegate b("B", journal);
        if (c.aAttachedFirst) {
            ASSERT_TRUE(a.attachWithIME());
        }
        journal.clear();
        a.allowDetach = c.aAllowsDetach;
        b.allowAttach = c.bAllowsAttach;

        EXPECT_EQ(b.attachWithIME(), c.attached);
        EXPECT_EQ(journal, c.journal);

        journal.clear();
        ime()->dispatchInsertText("x", 1);
        // An empty receiver name means the letter is dropped with no journal entry.
        const Journal heard = *c.receiver ? Journal{std::string(c.receiver) + ":x"} : Journal{};
        EXPECT_EQ(journal, heard);
        a.allowDetach = true;
    }
}

TEST(IMEDispatcher, AttachingTheAttachedDelegateAgainCyclesIt)
{
    Journal journal;
    JournalDelegate a("A", journal);
    ASSERT_TRUE(a.attachWithIME());
    EXPECT_TRUE(a.attachWithIME());
    // Attaching the attached delegate again detaches it and reattaches it, so both callbacks fire.
    EXPECT_EQ(journal, (Journal{"A+", "A-", "A+"}));
}

TEST(IMEDispatcher, RefusesNullAndUnlistedDelegates)
{
    Journal journal;
    JournalDelegate a("A", journal);
    EXPECT_FALSE(ime()->attachDelegateWithIME(nullptr));
    EXPECT_FALSE(ime()->detachDelegateWithIME(nullptr));

    // Once removed, A cannot attach and typed text has nowhere to go; adding A back restores both.
    ime()->removeDelegate(&a);
    EXPECT_FALSE(a.attachWithIME());
    ime()->dispatchInsertText("x", 1);
    EXPECT_TRUE(journal.empty());
    ime()->addDelegate(&a);
    EXPECT_TRUE(a.attachWithIME());
}

TEST(IMEDispatcher, DetachesOnlyTheAttachedDelegateWhenItAgrees)
{
    Journal journal;
    JournalDelegate a("A", journal);
    JournalDelegate b("B", journal);
    ASSERT_TRUE(a.attachWithIME());
    journal.clear();

    // Detaching a delegate that is not attached, or one that refuses, fails without calling
    // didDetachWithIME.
    EXPECT_FALSE(b.detachWithIME()); // not the attached one
    a.allowDetach = false;
    EXPECT_FALSE(a.detachWithIME());
    EXPECT_TRUE(journal.empty());

    a.allowDetach = true;
    EXPECT_TRUE(a.detachWithIME());
    // After a successful detach nothing is attached, so a second detach fails and the text and
    // deletion below are dropped.
    EXPECT_FALSE(a.detachWithIME());
    ime()->dispatchInsertText("x", 1);
    ime()->dispatchDeleteBackward();
    EXPECT_EQ(journal, (Journal{"A-"}));
}

TEST(IMEDispatcher, RoutesTextAndDeletionsToTheAttachedDelegateOnly)
{
    Journal journal;
    JournalDelegate a("A", journal);
    JournalDelegate b("B", journal);
    // With no delegate attached, both of these are dropped.
    ime()->dispatchInsertText("dropped", 7);
    ime()->dispatchDeleteBackward();
    ASSERT_TRUE(b.attachWithIME());
    journal.clear();

    const char typed[] = "\xE6\x97\xA5more"; // one kanji, then bytes beyond the length given
    // Only the given length is passed on, so three bytes arrive and the trailing bytes do not; a
    // zero length or null text delivers nothing.
    ime()->dispatchInsertText(typed, 3);
    ime()->dispatchInsertText(typed, 0);
    ime()->dispatchInsertText(nullptr, 3);
    ime()->dispatchDeleteBackward();
    EXPECT_EQ(journal, (Journal{"B:\xE6\x97\xA5", "B<"}));
}

TEST(IMEDispatcher, DestroyingTheAttachedDelegateDetachesItSilently)
{
    Journal journal;
    JournalDelegate b("B", journal);
    {
        JournalDelegate a("A", journal);
        ASSERT_TRUE(a.attachWithIME());
    }
    ime()->dispatchInsertText("x", 1);
    // A's destruction logs no A-, because it is detached without didDetachWithIME, and the text is
    // dropped.
    EXPECT_EQ(journal, (Journal{"A+"}));
    // Nothing is attached any more, so B attaches without anyone being asked to let go.
    EXPECT_TRUE(b.attachWithIME());
}

TEST(IMEDispatcher, KeyboardNotificationsReachEveryDelegateNewestFirst)
{
    Journal journal;
    JournalDelegate a("A", journal);
    JournalDelegate b("B", journal);
    JournalDelegate c("C", journal);
    ime()->addDelegate(&b); // already listed: keeps its place
    ASSERT_TRUE(a.attachWithIME());
    journal.clear();

    IMEKeyboardNotificationInfo info;
    info.end = Rect(0, 0, 320, 216);
    ime()->dispatchKeyboardWillShow(info);
    ime()->dispatchKeyboardDidShow(info);
    ime()->dispatchKeyboardWillHide(info);
    ime()->dispatchKeyboardDidHide(info);
    // Delegates are told newest-registered first, C then B then A, whichever one is attached, and
    // each notification reaches every delegate before the next one starts.
    EXPECT_EQ(journal, (Journal{"C will-show 216", "B will-show 216", "A will-show 216",
                                "C did-show", "B did-show", "A did-show",
                                "C will-hide", "B will-hide", "A will-hide",
                                "C did-hide", "B did-hide", "A did-hide"}));
}

TEST(IMEDispatcher, ADelegateDestroyedDuringANotificationIsNotToldAfterwards)
{
    Journal journal;
    auto a = std::make_unique<JournalDelegate>("A", journal);
    JournalDelegate b("B", journal);
    auto c = std::make_unique<JournalDelegate>("C", journal);
    // C hears first and destroys A, which would have heard last.
    c->onWillShow = [&] { a.reset(); };

    IMEKeyboardNotificationInfo info;
    ime()->dispatchKeyboardWillShow(info);
    // A was destroyed before its turn, so it is skipped; the default info has an end height of 0.
    EXPECT_EQ(journal, (Journal{"C will-show 0", "B will-show 0"}));
}
