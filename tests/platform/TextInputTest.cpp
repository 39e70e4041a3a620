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

#include <string>
#include <vector>

using namespace kaze;

namespace {

using Listener = IMEListener;

void expectRect(const Rect& actual, const Rect& expected)
{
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
    const Rect keyboard(0, 264, 320, 216);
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
        const IMEKeyboardNotificationInfo info = KZTextInput::convertKeyboardFrames(notification, geometry);
        expectRect(info.end, c.expected);
        EXPECT_FLOAT_EQ(info.duration, 0.25f);
    }
}

TEST(TextInput, TakingTheKeyboardPostsShowThenDidShowOnce)
{
    Listener listener;
    KZTextInput input(nullptr);
    EXPECT_FALSE(input.canBecomeFirstResponder()) << "the view does not take the keyboard on its own";

    ASSERT_TRUE(input.becomeFirstResponder());
    EXPECT_TRUE(input.isKeyboardShown());
    EXPECT_TRUE(input.keyboardShowNotification().has_value());
    ASSERT_TRUE(input.becomeFirstResponder()); // already up: no new notifications
    EXPECT_EQ(listener.journal, (Journal{"will-show", "did-show"}));

    listener.journal.clear();
    ASSERT_TRUE(input.resignFirstResponder());
    ASSERT_TRUE(input.resignFirstResponder());
    EXPECT_EQ(listener.journal, (Journal{"will-hide", "did-hide"}));
    EXPECT_FALSE(input.isKeyboardShown());
    expectRect(input.caretRect(), Rect::ZERO);
    EXPECT_FALSE(input.canBecomeFirstResponder());
}

TEST(TextInput, SDLTextAndKeysReachTheAttachedDelegateWhileFirstResponder)
{
    Listener listener;
    ASSERT_TRUE(listener.attachWithIME());
    KZTextInput input(nullptr);
    const SDL_Event typed = textEvent(SDL_TEXTINPUT, "\xC3\xA9");
    EXPECT_FALSE(KZEventPump::handleEvent(typed)) << "no text input before the view takes the keyboard";

    ASSERT_TRUE(input.becomeFirstResponder());
    listener.journal.clear();
    EXPECT_TRUE(KZEventPump::handleEvent(typed));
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
    EXPECT_FALSE(KZEventPump::handleEvent(typed));
}

TEST(TextInput, UnmarkingInsertsTheMarkedTextOnce)
{
    Listener listener;
    ASSERT_TRUE(listener.attachWithIME());
    KZTextInput input(nullptr);
    input.setMarkedText("ab");
    input.unmarkText();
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
        KZTextInput input(nullptr);
        ASSERT_TRUE(input.becomeFirstResponder());
    }
    listener.journal.clear();
    EXPECT_FALSE(KZEventPump::handleEvent(textEvent(SDL_TEXTINPUT, "x")));
    EXPECT_TRUE(listener.journal.empty());
}

namespace {

// A real view on the default phone screen behind a stand-in Director.
class TextInputOnAView : public EngineContextTest
{
protected:
    void TearDown() override
    {
        KZScreen::setMainScreen(_screen, _scale);
        KZDirectorCaller::destroy();
        EngineContextTest::TearDown();
    }

    Size _screen = KZScreen::getBounds();
    float _scale = KZScreen::getScale();
};

} // namespace

TEST_F(TextInputOnAView, TheGLViewsKeyboardStateDrivesTextInputAndNotifications)
{
    ScopedPlatformDirector director;
    KZScreen::setMainScreen(Size(320, 480), 2);
    KZEAGLView* eaglview = KZEAGLView::viewWithFrame(Rect(0, 0, 320, 480), kEAGLColorFormatRGBA8, GL_DEPTH24_STENCIL8_OES);
    ASSERT_NE(eaglview, nullptr);
    director.view = GLView::createWithEAGLView(eaglview);
    director.view->retain();
    director.view->setDesignResolutionSize(320, 480, ResolutionPolicy::EXACT_FIT);

    Listener listener;
    ASSERT_TRUE(listener.attachWithIME());
    director.view->setIMEKeyboardState(true);
    EXPECT_TRUE(eaglview->isFirstResponder());
    EXPECT_TRUE(SDL_IsTextInputActive());
    // A keyboard that covers nothing, along the bottom edge of the design area.
    expectRect(listener.shown.end, Rect(0, 0, 320, 0));
    expectRect(eaglview->getTextInput().caretRect(), Rect(0, 480 - 12, 320, 0));

    EXPECT_TRUE(KZEventPump::handleEvent(textEvent(SDL_TEXTINPUT, "ok")));
    director.view->setIMEKeyboardState(false);
    EXPECT_FALSE(eaglview->isFirstResponder());
    EXPECT_FALSE(SDL_IsTextInputActive());
    EXPECT_FALSE(KZEventPump::handleEvent(textEvent(SDL_TEXTINPUT, "late")));
    EXPECT_EQ(listener.journal, (Journal{"will-show", "did-show", "+ok", "will-hide", "did-hide"}));
}
