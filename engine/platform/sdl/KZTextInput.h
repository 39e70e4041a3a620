#pragma once

#include "base/IMEDelegate.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "platform/sdl/KZInterfaceOrientation.h"

#include <SDL.h>

#include <optional>
#include <string>

namespace kaze {

class KZEAGLView;

// A keyboard notification as the platform posts it: which one, and the keyboard's frame before
// and after its move in the view's points (origin top-left), with the move's duration.
struct KZKeyboardNotification
{
    enum class Name
    {
        WILL_SHOW,
        DID_SHOW,
        WILL_HIDE,
        DID_HIDE,
    };

    Name name = Name::WILL_SHOW;
    Rect beginFrame;
    Rect endFrame;
    double duration = 0;
};

// What turning keyboard frames into design coordinates needs to know of the views.
struct KZKeyboardGeometry
{
    Size viewSize; // the EAGL view's frame, points
    float contentScaleFactor = 1;
    KZInterfaceOrientation orientation = KZInterfaceOrientation::PORTRAIT;
    Rect viewPort; // the GL view's viewport, pixels
    float scaleX = 1;
    float scaleY = 1;
};

// The text-input side of the EAGL view. While the view is first responder, SDL's text input
// runs and its events become IME dispatcher calls: typed text is inserted, Backspace deletes
// backward, Return inserts a newline, and text an input method is still composing is kept as
// marked text. A desktop keyboard covers nothing of the view, so becoming (resigning) first
// responder posts keyboard will-show and did-show (will-hide and did-hide) notifications of a
// keyboard with no height at the bottom edge of the view.
class KZTextInput
{
public:
    // The smallest system font size: the caret sits that far above the keyboard.
    static constexpr float kSmallSystemFontSize = 12.0f;

    explicit KZTextInput(KZEAGLView* view);
    ~KZTextInput();
    KZTextInput(const KZTextInput&) = delete;
    KZTextInput& operator=(const KZTextInput&) = delete;

    // Drops marked text; whether the view may take the keyboard (only once asked to).
    bool canBecomeFirstResponder();
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const { return _isFirstResponder; }
    bool hasText() const { return false; }

    void insertText(const std::string& text);
    void deleteBackward();
    void setMarkedText(const std::string& markedText);
    // Inserts the marked text, if any, and drops it.
    void unmarkText();
    const std::optional<std::string>& markedText() const { return _markedText; }

    const Rect& caretRect() const { return _caretRect; }
    bool isKeyboardShown() const { return _isKeyboardShown; }
    const std::optional<KZKeyboardNotification>& keyboardShowNotification() const { return _keyboardShowNotification; }

    // A keyboard notification of the platform: converted and handed to the IME dispatcher.
    void onKeyboardNotification(const KZKeyboardNotification& notification);

    // SDL's text, editing and key-down events; true when one was taken.
    bool handleEvent(const SDL_Event& event);

    // Both frames in design coordinates; `viewHeight` receives the view's height in the
    // interface's orientation.
    static IMEKeyboardNotificationInfo convertKeyboardFrames(const KZKeyboardNotification& notification,
                                                             const KZKeyboardGeometry& geometry,
                                                             float* viewHeight = nullptr);

private:
    KZKeyboardGeometry currentGeometry() const;
    void postKeyboardNotifications(bool show);

    KZEAGLView* _view;
    bool _isUseUITextField = true;
    bool _isFirstResponder = false;
    std::optional<std::string> _markedText;
    Rect _caretRect;
    std::optional<KZKeyboardNotification> _keyboardShowNotification;
    bool _isKeyboardShown = false;
    int _pumpListener = 0;
};

} // namespace kaze
