/*
 * Shared helpers for platform tests. The first is a fixture that routes the platform's touch
 * events through a test director into a dispatcher and records each event. Next come an
 * application that counts its lifecycle calls, builders for SDL text and key events, and an IME
 * delegate that logs each call as a journal string. Tests push SDL events and then compare the
 * recorded events or the journal with what they expect.
 */
#pragma once

#include "base/EventListenerTouchAllAtOnce.h"
#include "base/EventTouch.h"
#include "base/IMEDelegate.h"
#include "base/Touch.h"
#include "platform/Application.h"
#include "platform/GLView.h"
#include "support/EngineContextFixture.h"
#include "support/GLTestContext.h"
#include "support/ScopedPlatformDirector.h"

#include <SDL.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

// One delivered touch event, as the listener saw it.
struct SeenTouchEvent
{
    // Which of the four touch phases the listener was called for.
    kaze::EventTouch::EventCode code;
    // Touch ids in the order the listener received them, parallel to points.
    std::vector<int> ids;
    // Each touch's location as reported by getLocation, at the same index as its id.
    std::vector<kaze::Vec2> points;
};

// Services with an event dispatcher, a stand-in Director that hands the platform's events to
// it, and a listener that records every touch event.
class TouchRecordingTest : public EngineContextTest
{
protected:
    // The listener must be registered after the base SetUp, because that is what provides the
    // dispatcher it is added to.
    void SetUp() override
    {
        EngineContextTest::SetUp();
        // Without this link the director would have nowhere to send platform events, and nothing
        // would be recorded.
        director.dispatcher = dispatcher;
        auto* listener = kaze::EventListenerTouchAllAtOnce::create();
        // One factory makes all four handlers, so each one records its own phase code through the
        // captured value.
        auto record = [this](kaze::EventTouch::EventCode code) {
            return [this, code](const std::vector<kaze::Touch*>& touches, kaze::Event*) {
                SeenTouchEvent seen{code, {}, {}};
                for (kaze::Touch* touch : touches) {
                    seen.ids.push_back(touch->getID());
                    seen.points.push_back(touch->getLocation());
                }
                events.push_back(seen);
                // The optional hook runs after the event is appended, so it already sees the
                // current event in events.
                if (onTouches)
                    onTouches(code, touches);
            };
        };
        listener->onTouchesBegan = record(kaze::EventTouch::EventCode::BEGAN);
        listener->onTouchesMoved = record(kaze::EventTouch::EventCode::MOVED);
        listener->onTouchesEnded = record(kaze::EventTouch::EventCode::ENDED);
        listener->onTouchesCancelled = record(kaze::EventTouch::EventCode::CANCELLED);
        // Priority 1 is fixed, so the listener does not depend on any scene-graph node.
        dispatcher->addEventListenerWithFixedPriority(listener, 1);
    }

    ScopedPlatformDirector director;
    std::vector<SeenTouchEvent> events;
    std::function<void(kaze::EventTouch::EventCode, const std::vector<kaze::Touch*>&)> onTouches;
};


// An application whose hooks count their calls.
class CountingApp : public kaze::Application
{
public:
    // Counts first and then runs the hook, so a hook that checks launches sees itself counted.
    bool applicationDidFinishLaunching() override
    {
        ++launches;
        if (onLaunch)
            onLaunch();
        // A test sets launchSucceeds to false to drive the path where launch fails.
        return launchSucceeds;
    }
    void applicationDidEnterBackground() override { ++backgrounds; }
    void applicationWillEnterForeground() override { ++foregrounds; }
    void applicationWillTerminate() override { ++terminations; }

    // Defaults to a launch that succeeds, so tests that don't care need not set it.
    bool launchSucceeds = true;
    std::function<void()> onLaunch;
    int launches = 0;
    int backgrounds = 0;
    int foregrounds = 0;
    int terminations = 0;
};

// SDL's text input (SDL_TEXTINPUT) or composition (SDL_TEXTEDITING) event of the text.
inline SDL_Event textEvent(Uint32 type, const char* text)
{
    // Value-initialised, so bytes left unset are zero: the last byte of the text buffer stays zero
    // even when strncpy truncates, which keeps the copy terminated.
    SDL_Event event{};
    event.type = type;
    // SDL keeps input text and composition text in different union members, so the type chooses
    // which buffer to fill.
    if (type == SDL_TEXTINPUT)
        std::strncpy(event.text.text, text, sizeof(event.text.text) - 1);
    else
        std::strncpy(event.edit.text, text, sizeof(event.edit.text) - 1);
    return event;
}

// Sets only the type and the key symbol; scancode, modifiers and the window stay zero.
inline SDL_Event keyDown(SDL_Keycode key)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    return event;
}

using Journal = std::vector<std::string>;

// An attachable IME delegate that writes down what reaches it.
class IMEListener : public kaze::IMEDelegate
{
public:
    // Both checks return true, so the delegate can always be attached and detached.
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    // Inserted text is journaled with a leading plus and a deletion as a lone less-than sign, so
    // one journal reads as a sequence such as +a, +b, <.
    void insertText(const char* text, size_t length) override { journal.push_back("+" + std::string(text, length)); }
    void deleteBackward() override { journal.push_back("<"); }
    void keyboardWillShow(kaze::IMEKeyboardNotificationInfo&) override { journal.push_back("will-show"); }
    void keyboardDidShow(kaze::IMEKeyboardNotificationInfo& info) override
    {
        journal.push_back("did-show");
        // Keeps the info from the latest did-show call, so a test can inspect the keyboard
        // geometry that was reported.
        shown = info;
    }
    void keyboardWillHide(kaze::IMEKeyboardNotificationInfo&) override { journal.push_back("will-hide"); }
    void keyboardDidHide(kaze::IMEKeyboardNotificationInfo&) override { journal.push_back("did-hide"); }

    Journal journal;
    kaze::IMEKeyboardNotificationInfo shown;
};
