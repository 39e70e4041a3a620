#pragma once

#include "base/IMEDelegate.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "platform/KZTextInputTypes.h"
#include "platform/sdl/KZInterfaceOrientation.h"

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
//
// The view keeps no text of its own: what is typed goes straight to the IME dispatcher. So the
// input system's questions about the view's text find an empty text with nothing selected or
// marked, and its requests to change that text or its selection, marking or writing direction
// change nothing.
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
    // The caret rectangle whatever the place: the one the last keyboard notification set.
    const Rect& caretRectForPosition(const KZTextPosition& /*position*/) const { return _caretRect; }

    // ---- The input system's questions about the text: the answers of an empty text --------
    KZTextAutocapitalizationType autocapitalizationType() const { return KZTextAutocapitalizationType::NONE; }
    // A new empty range.
    KZTextRange selectedTextRange() const { return KZTextRange(); }
    // The empty string.
    std::string textInRange(const KZTextRange& range) const;
    // None, whether text is marked or not.
    std::optional<KZTextRange> markedTextRange() const;
    std::optional<KZTextStyle> markedTextStyle() const;
    // None for every place, range, direction and point.
    std::optional<KZTextRange> textRangeFromPosition(const KZTextPosition& from, const KZTextPosition& to) const;
    std::optional<KZTextPosition> positionFromPosition(const KZTextPosition& position, int64_t offset) const;
    std::optional<KZTextPosition> positionFromPosition(const KZTextPosition& position, KZTextLayoutDirection direction,
                                                       int64_t offset) const;
    std::optional<KZTextPosition> positionWithinRange(const KZTextRange& range,
                                                      KZTextLayoutDirection farthestInDirection) const;
    std::optional<KZTextRange> characterRangeByExtendingPosition(const KZTextPosition& position,
                                                                 KZTextLayoutDirection direction) const;
    std::optional<KZTextPosition> closestPositionToPoint(const Vec2& point) const;
    std::optional<KZTextPosition> closestPositionToPoint(const Vec2& point, const KZTextRange& within) const;
    std::optional<KZTextRange> characterRangeAtPoint(const Vec2& point) const;
    // No rectangles.
    std::vector<KZTextSelectionRect> selectionRectsForRange(const KZTextRange& range) const;
    // The same place, 0 characters apart.
    KZTextOrder comparePosition(const KZTextPosition& position, const KZTextPosition& other) const;
    int64_t offsetFromPosition(const KZTextPosition& from, const KZTextPosition& to) const;
    // Natural.
    KZWritingDirection baseWritingDirectionForPosition(const KZTextPosition& position,
                                                       KZTextStorageDirection direction) const;
    // The null rectangle (kKZRectNull).
    Rect firstRectForRange(const KZTextRange& range) const;

    // ---- The input system's requests to change the text: they change nothing ---------------
    void setSelectedTextRange(const std::optional<KZTextRange>& range);
    void replaceRange(const KZTextRange& range, const std::string& text);
    void setMarkedTextRange(const std::optional<KZTextRange>& range);
    void setMarkedTextStyle(const std::optional<KZTextStyle>& style);
    void setBaseWritingDirection(KZWritingDirection direction, const KZTextRange& range);

    // ---- What the input system keeps on the view: stored as given, never set by the view ----
    // The start and end of the text (none until set).
    const std::optional<KZTextPosition>& beginningOfDocument() const { return _beginningOfDocument; }
    void setBeginningOfDocument(const std::optional<KZTextPosition>& position) { _beginningOfDocument = position; }
    const std::optional<KZTextPosition>& endOfDocument() const { return _endOfDocument; }
    void setEndOfDocument(const std::optional<KZTextPosition>& position) { _endOfDocument = position; }
    // Not owned; null until set.
    KZTextInputDelegate* inputDelegate() const { return _inputDelegate; }
    void setInputDelegate(KZTextInputDelegate* delegate) { _inputDelegate = delegate; }
    // Not owned; null until set.
    KZTextInputTokenizer* tokenizer() const { return _tokenizer; }
    void setTokenizer(KZTextInputTokenizer* tokenizer) { _tokenizer = tokenizer; }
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
    std::optional<KZTextPosition> _beginningOfDocument;
    std::optional<KZTextPosition> _endOfDocument;
    KZTextInputDelegate* _inputDelegate = nullptr;
    KZTextInputTokenizer* _tokenizer = nullptr;
};

} // namespace kaze
