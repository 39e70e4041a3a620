/*
 * Exercises KZTextInput, the responder that carries SDL text input: how keyboard frames become
 * design coordinates, how becoming or resigning first responder posts keyboard notifications, and
 * how SDL text, editing and key events reach the delegate attached with the IME. It also checks
 * that the input system's text queries find an empty text that they cannot change. Listener keeps
 * a journal, with "+" before inserted text and "<" for a deleted character, alongside the keyboard
 * notices. The last test drives the same input through a real KZEAGLView behind a GLView, using a
 * fixture that restores the main screen afterwards.
 */
#include "PlatformTestSupport.h"

#include "base/IMEDispatcher.h"
#include "platform/sdl/KZDirectorCaller.h"
#include "platform/sdl/KZEAGLView.h"
#include "platform/sdl/KZEventPump.h"
#include "platform/sdl/KZScreen.h"
#include "platform/sdl/KZTextInput.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace kaze;

namespace {

using Listener = IMEListener;

void expectRect(const Rect& actual, const Rect& expected)
{
    // The tolerance absorbs float rounding from scaling and mirroring.
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-4);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-4);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-4);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-4);
}

} // namespace

TEST(TextInput, KeyboardFramesBecomeDesignCoordinates)
{
    struct Case
    {
        const char* what;
        KZInterfaceOrientation orientation;
        float contentScale;
        Rect viewPort;
        float scaleX, scaleY;
        Rect end;
        Rect expected;
    };
    // In points on the 320×480 view: the bottom 216 points of the screen.
    const Rect keyboard(0, 264, 320, 216);
    // The expected rects fit this arithmetic: 320×2/4 = 160 and 216×2/4 = 108 for the smaller
    // design; (216×2 + 40)/2 = 236 for a viewport reaching 40 pixels below; 320−10−100 = 210
    // upside down; and 320−158−162 = 0 for landscape left.
    const Case cases[] = {
        {"portrait, retina, exact fit", KZInterfaceOrientation::PORTRAIT, 2, Rect(0, 0, 640, 960), 2, 2, keyboard,
         Rect(0, 0, 320, 216)},
        {"portrait, scale 1", KZInterfaceOrientation::PORTRAIT, 1, Rect(0, 0, 320, 480), 1, 1, keyboard,
         Rect(0, 0, 320, 216)},
        {"portrait, retina, design twice as small", KZInterfaceOrientation::PORTRAIT, 2, Rect(0, 0, 640, 960), 4, 4,
         keyboard, Rect(0, 0, 160, 108)},
        {"a viewport below the frame grows the keyboard", KZInterfaceOrientation::PORTRAIT, 2, Rect(0, -40, 640, 1040),
         2, 2, keyboard, Rect(0, 0, 320, 236)},
        {"upside down mirrors x", KZInterfaceOrientation::PORTRAIT_UPSIDE_DOWN, 1, Rect(0, 0, 320, 480), 1, 1,
         Rect(10, 0, 100, 216), Rect(210, 0, 100, 216)},
        {"landscape right swaps the axes", KZInterfaceOrientation::LANDSCAPE_RIGHT, 1, Rect(0, 0, 480, 320), 1, 1,
         Rect(0, 0, 162, 480), Rect(0, 0, 480, 162)},
        {"landscape left swaps and flips", KZInterfaceOrientation::LANDSCAPE_LEFT, 1, Rect(0, 0, 480, 320), 1, 1,
         Rect(158, 0, 162, 480), Rect(0, 0, 480, 162)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KZKeyboardNotification notification;
        // Both frames are set alike; only the end frame and the duration are checked.
        notification.beginFrame = c.end;
        notification.endFrame = c.end;
        notification.duration = 0.25;
        KZKeyboardGeometry geometry;
        geometry.viewSize = Size(320, 480);
        geometry.contentScaleFactor = c.contentScale;
        geometry.orientation = c.orientation;
        geometry.viewPort = c.viewPort;
        geometry.scaleX = c.scaleX;
        geometry.scaleY = c.scaleY;
        // The conversion is static, so no view or screen is needed.
        const IMEKeyboardNotificationInfo info = KZTextInput::convertKeyboardFrames(notification, geometry);
        expectRect(info.end, c.expected);
        EXPECT_FLOAT_EQ(info.duration, 0.25f);
    }
}

TEST(TextInput, TakingTheKeyboardPostsShowThenDidShowOnce)
{
    Listener listener;
    // A null view is enough for the responder logic tested here.
    KZTextInput input(nullptr);
    // canBecomeFirstResponder stays false throughout, yet becomeFirstResponder still succeeds when
    // called directly.
    EXPECT_FALSE(input.canBecomeFirstResponder()) << "the view does not take the keyboard on its own";

    ASSERT_TRUE(input.becomeFirstResponder());
    EXPECT_TRUE(input.isKeyboardShown());
    EXPECT_TRUE(input.keyboardShowNotification().has_value());
    // A second call while the keyboard is shown succeeds but posts nothing; likewise, two resigns
    // give only one hide pair.
    ASSERT_TRUE(input.becomeFirstResponder()); // already up: no new notifications
    EXPECT_EQ(listener.journal, (Journal{"will-show", "did-show"}));

    listener.journal.clear();
    ASSERT_TRUE(input.resignFirstResponder());
    ASSERT_TRUE(input.resignFirstResponder());
    EXPECT_EQ(listener.journal, (Journal{"will-hide", "did-hide"}));
    EXPECT_FALSE(input.isKeyboardShown());
    // Once the keyboard is hidden, the caret rect is zero.
    expectRect(input.caretRect(), Rect::ZERO);
    EXPECT_FALSE(input.canBecomeFirstResponder());
}

TEST(TextInput, SDLTextAndKeysReachTheAttachedDelegateWhileFirstResponder)
{
    Listener listener;
    ASSERT_TRUE(listener.attachWithIME());
    KZTextInput input(nullptr);
    const SDL_Event typed = textEvent(SDL_TEXTINPUT, "\xC3\xA9");
    // Until the input is first responder, the pump leaves SDL text events unhandled and returns
    // false.
    EXPECT_FALSE(KZEventPump::handleEvent(typed)) << "no text input before the view takes the keyboard";

    ASSERT_TRUE(input.becomeFirstResponder());
    listener.journal.clear();
    EXPECT_TRUE(KZEventPump::handleEvent(typed));
    // Backspace journals "<" and both return keys insert a newline, while ordinary letters are
    // left to arrive as SDL_TEXTINPUT.
    EXPECT_TRUE(KZEventPump::handleEvent(keyDown(SDLK_BACKSPACE)));
    EXPECT_TRUE(KZEventPump::handleEvent(keyDown(SDLK_RETURN)));
    EXPECT_TRUE(KZEventPump::handleEvent(keyDown(SDLK_KP_ENTER)));
    EXPECT_FALSE(KZEventPump::handleEvent(keyDown(SDLK_a))) << "letters come as text input";

    // Text still being composed is only marked; the composed result arrives as text input.
    EXPECT_TRUE(KZEventPump::handleEvent(textEvent(SDL_TEXTEDITING, "\xE3\x81\x8B")));
    ASSERT_TRUE(input.markedText().has_value());
    EXPECT_EQ(*input.markedText(), "\xE3\x81\x8B");
    EXPECT_TRUE(KZEventPump::handleEvent(textEvent(SDL_TEXTINPUT, "\xE5\xAE\xB6")));
    EXPECT_FALSE(input.markedText().has_value());
    KZEventPump::handleEvent(textEvent(SDL_TEXTEDITING, "x"));
    KZEventPump::handleEvent(textEvent(SDL_TEXTEDITING, ""));
    EXPECT_FALSE(input.markedText().has_value());

    EXPECT_EQ(listener.journal, (Journal{"+\xC3\xA9", "<", "+\n", "+\n", "+\xE5\xAE\xB6"}));

    input.resignFirstResponder();
    // After resigning, the same event goes unhandled again.
    EXPECT_FALSE(KZEventPump::handleEvent(typed));
}

TEST(TextInput, UnmarkingInsertsTheMarkedTextOnce)
{
    Listener listener;
    ASSERT_TRUE(listener.attachWithIME());
    KZTextInput input(nullptr);
    input.setMarkedText("ab");
    input.unmarkText();
    // The second unmark finds nothing marked and inserts nothing.
    input.unmarkText();
    EXPECT_EQ(listener.journal, (Journal{"+ab"}));
    EXPECT_FALSE(input.markedText().has_value());

    // Typing or deleting drops what was marked without inserting it.
    input.setMarkedText("cd");
    input.deleteBackward();
    input.unmarkText();
    EXPECT_EQ(listener.journal, (Journal{"+ab", "<"}));
}

TEST(TextInput, DestroyingTheFirstResponderStopsTakingEvents)
{
    Listener listener;
    ASSERT_TRUE(listener.attachWithIME());
    {
        // Leaving this scope destroys the responder, which must stop the pump from routing events
        // to it.
        KZTextInput input(nullptr);
        ASSERT_TRUE(input.becomeFirstResponder());
    }
    listener.journal.clear();
    EXPECT_FALSE(KZEventPump::handleEvent(textEvent(SDL_TEXTINPUT, "x")));
    EXPECT_TRUE(listener.journal.empty());
}

namespace {

// These helpers turn each answer into a string, so one table can hold answers of every type and a
// mismatch prints readable text.
std::string answerOf(const std::optional<KZTextPosition>& position)
{
    return position ? "at " + std::to_string(position->offset) : "none";
}

std::string answerOf(const KZTextRange& range)
{
    return "[" + std::to_string(range.start.offset) + ", " + std::to_string(range.end.offset) + ")";
}

std::string answerOf(const std::optional<KZTextRange>& range)
{
    return range ? answerOf(*range) : "none";
}

std::string answerOf(const Rect& rect)
{
    // Null rects are told apart by size, so a null rect that still carries a size shows up
    // distinctly.
    if (KZRectIsNull(rect))
        return rect.size.width == 0 && rect.size.height == 0 ? "null" : "null with a size";
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g, %g)", double(rect.origin.x), double(rect.origin.y),
                  double(rect.size.width), double(rect.size.height));
    return text;
}

// Counts what it is told.
class CountingTextInputDelegate : public KZTextInputDelegate
{
public:
    // All four notices share one counter, which the test expects to stay at zero.
    void selectionWillChange() override { ++calls; }
    void selectionDidChange() override { ++calls; }
    void textWillChange() override { ++calls; }
    void textDidChange() override { ++calls; }
    int calls = 0;
};

// Adds nothing; it only gives setTokenizer a distinct object to hand back.
class NoTokenizer : public KZTextInputTokenizer
{
};

} // namespace

// The view keeps no text of its own: the input system's questions about it find an empty text
// with nothing selected or marked (whatever is being composed), its requests to change the text,
// the selection, the marking or the writing direction change none of the answers, and what it
// keeps on the view comes back as it was stored, untouched by typing.
TEST(TextInput, TheInputSystemFindsAnEmptyTextItCannotChange)
{
    Listener listener;
    ASSERT_TRUE(listener.attachWithIME());
    KZTextInput input(nullptr);
    const KZTextPosition two{2};
    const KZTextPosition five{5};
    const KZTextRange range{two, five};
    const Vec2 point(10, 20);

    // These requests are all made before the questions, and the answers below show that only the
    // marked text took effect.
    input.setMarkedText("ab");
    input.setSelectedTextRange(range);
    input.replaceRange(range, "xyz");
    input.setMarkedTextRange(range);
    input.setMarkedTextStyle(KZTextStyle{{"colour", Value("red")}});
    input.setBaseWritingDirection(KZWritingDirection::RIGHT_TO_LEFT, range);

    struct Question
    {
        const char* what;
        std::function<std::string()> answer;
        const char* expected;
    };
    const Question questions[] = {
        {"autocapitalizationType", [&] { return std::to_string(int(input.autocapitalizationType())); }, "0"},
        {"hasText", [&] { return input.hasText() ? "yes" : "no"; }, "no"},
        {"selectedTextRange", [&] { return answerOf(input.selectedTextRange()); }, "[0, 0)"},
        {"textInRange", [&] { return "'" + input.textInRange(range) + "'"; }, "''"},
        {"markedTextRange", [&] { return answerOf(input.markedTextRange()); }, "none"},
        {"markedTextStyle", [&] { return input.markedTextStyle() ? "a style" : "none"; }, "none"},
        {"textRangeFromPosition", [&] { return answerOf(input.textRangeFromPosition(two, five)); }, "none"},
        {"positionFromPosition by an offset", [&] { return answerOf(input.positionFromPosition(two, 1)); }, "none"},
        {"positionFromPosition in a direction",
         [&] { return answerOf(input.positionFromPosition(two, KZTextLayoutDirection::RIGHT, 1)); }, "none"},
        {"positionWithinRange",
         [&] { return answerOf(input.positionWithinRange(range, KZTextLayoutDirection::LEFT)); }, "none"},
        {"characterRangeByExtendingPosition",
         [&] { return answerOf(input.characterRangeByExtendingPosition(two, KZTextLayoutDirection::DOWN)); }, "none"},
        {"closestPositionToPoint", [&] { return answerOf(input.closestPositionToPoint(point)); }, "none"},
        {"closestPositionToPoint within a range",
         [&] { return answerOf(input.closestPositionToPoint(point, range)); }, "none"},
        {"characterRangeAtPoint", [&] { return answerOf(input.characterRangeAtPoint(point)); }, "none"},
        {"selectionRectsForRange",
         [&] { return std::to_string(input.selectionRectsForRange(range).size()) + " rectangles"; }, "0 rectangles"},
        {"comparePosition", [&] { return std::to_string(int(input.comparePosition(two, five))); }, "0"},
        {"offsetFromPosition", [&] { return std::to_string(input.offsetFromPosition(two, five)); }, "0"},
        {"baseWritingDirectionForPosition",
         [&] {
             // The answer is -1 even though RIGHT_TO_LEFT was set above.
             return std::to_string(int(input.baseWritingDirectionForPosition(two, KZTextStorageDirection::BACKWARD)));
         },
         "-1"},
        {"firstRectForRange", [&] { return answerOf(input.firstRectForRange(range)); }, "null"},
        {"caretRectForPosition, no keyboard yet", [&] { return answerOf(input.caretRectForPosition(two)); },
         "(0, 0, 0, 0)"},
        {"the text being composed", [&] { return input.markedText().value_or("nothing"); }, "ab"},
        {"beginningOfDocument", [&] { return answerOf(input.beginningOfDocument()); }, "none"},
        {"endOfDocument", [&] { return answerOf(input.endOfDocument()); }, "none"},
        {"inputDelegate", [&] { return input.inputDelegate() ? "a delegate" : "none"; }, "none"},
        {"tokenizer", [&] { return input.tokenizer() ? "a tokenizer" : "none"; }, "none"},
    };
    for (const Question& question : questions) {
        SCOPED_TRACE(question.what);
        EXPECT_EQ(question.answer(), question.expected);
    }
    // Neither setMarkedText("ab") nor replaceRange inserted anything.
    EXPECT_TRUE(listener.journal.empty()) << "none of it reached the attached delegate";

    CountingTextInputDelegate delegate;
    NoTokenizer tokenizer;
    // The document bounds, the delegate and the tokenizer are only stored and handed back as set.
    input.setBeginningOfDocument(two);
    input.setEndOfDocument(five);
    input.setInputDelegate(&delegate);
    input.setTokenizer(&tokenizer);
    input.insertText("c");
    input.deleteBackward();
    input.setMarkedText("d");
    input.unmarkText();
    EXPECT_EQ(answerOf(input.beginningOfDocument()), "at 2");
    EXPECT_EQ(answerOf(input.endOfDocument()), "at 5");
    EXPECT_EQ(input.inputDelegate(), &delegate);
    EXPECT_EQ(input.tokenizer(), &tokenizer);
    EXPECT_EQ(delegate.calls, 0);
    EXPECT_EQ(answerOf(input.selectedTextRange()), "[0, 0)") << "typing selects nothing either";
    // "ab" never reaches the journal: only the later marking "d" is inserted by unmarking.
    EXPECT_EQ(listener.journal, (Journal{"+c", "<", "+d"}));
}

namespace {

// A real view on the default phone screen behind a stand-in Director.
class TextInputOnAView : public EngineContextTest
{
protected:
    void TearDown() override
    {
        // Restores the main screen saved when the fixture was built, since the test replaces it,
        // and destroys the KZDirectorCaller before the base teardown.
        KZScreen::setMainScreen(_screen, _scale);
        KZDirectorCaller::destroy();
        EngineContextTest::TearDown();
    }

    // Initialised when the fixture is constructed, before the test body changes the screen.
    Size _screen = KZScreen::getBounds();
    float _scale = KZScreen::getScale();
};

} // namespace

TEST_F(TextInputOnAView, TheGLViewsKeyboardStateDrivesTextInputAndNotifications)
{
    ScopedPlatformDirector director;
    // A 320×480 screen at scale 2 matches the view frame and the exact-fit design size, so no
    // design scaling enters the rects below.
    KZScreen::setMainScreen(Size(320, 480), 2);
    KZEAGLView* eaglview = KZEAGLView::viewWithFrame(Rect(0, 0, 320, 480), kEAGLColorFormatRGBA8, GL_DEPTH24_STENCIL8_OES);
    ASSERT_NE(eaglview, nullptr);
    director.view = GLView::createWithEAGLView(eaglview);
    director.view->retain();
    director.view->setDesignResolutionSize(320, 480, ResolutionPolicy::EXACT_FIT);

    Listener listener;
    ASSERT_TRUE(listener.attachWithIME());
    // Turning the keyboard state on makes the EAGL view first responder and starts SDL text input;
    // turning it off undoes both.
    director.view->setIMEKeyboardState(true);
    EXPECT_TRUE(eaglview->isFirstResponder());
    EXPECT_TRUE(SDL_IsTextInputActive());
    // A keyboard that covers nothing, along the bottom edge of the design area.
    expectRect(listener.shown.end, Rect(0, 0, 320, 0));
    // The caret sits 12 points above the bottom of the 480-point design height, as wide as the
    // view and with no height.
    expectRect(eaglview->getTextInput().caretRect(), Rect(0, 480 - 12, 320, 0));

    EXPECT_TRUE(KZEventPump::handleEvent(textEvent(SDL_TEXTINPUT, "ok")));
    director.view->setIMEKeyboardState(false);
    EXPECT_FALSE(eaglview->isFirstResponder());
    EXPECT_FALSE(SDL_IsTextInputActive());
    // Once the keyboard is off, text is no longer routed, so "late" is missing from the journal.
    EXPECT_FALSE(KZEventPump::handleEvent(textEvent(SDL_TEXTINPUT, "late")));
    EXPECT_EQ(listener.journal, (Journal{"will-show", "did-show", "+ok", "will-hide", "did-hide"}));
}
