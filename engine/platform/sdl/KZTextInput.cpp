/*
 * Links an EAGL view's first-responder state to SDL text input and to the IME dispatcher. Becoming
 * first responder starts SDL text input and registers a pump listener that sends events through
 * `handleEvent`. From there, text, Backspace, Return and compositions turn into dispatcher calls
 * or marked text. Keyboard notifications pass through `convertKeyboardFrames`, with geometry read
 * fresh from the view, before they reach the dispatcher. Their show and hide steps also set the
 * caret rectangle and the shown flag. Resigning or destruction removes the listener and stops text
 * input, so no event reaches a gone object.
 */
#include "platform/sdl/KZTextInput.h"

#include "base/IMEDispatcher.h"
#include "platform/GLView.h"
#include "platform/sdl/KZEAGLView.h"
#include "platform/sdl/KZEventPump.h"

#include <utility>

namespace kaze {

namespace {

// Scales origin and size alike, so the rect is scaled about the coordinate origin and not about
// its own corner.
void scale(Rect& rect, float sx, float sy)
{
    rect.origin.x *= sx;
    rect.origin.y *= sy;
    rect.size.width *= sx;
    rect.size.height *= sy;
}

} // namespace

KZTextInput::KZTextInput(KZEAGLView* view)
    : _view(view)
{
}

KZTextInput::~KZTextInput()
{
    // The listener captures `this`, so it is removed before the object goes.
    if (_pumpListener != 0)
        KZEventPump::removeListener(_pumpListener);
    if (_isFirstResponder)
        SDL_StopTextInput();
}

bool KZTextInput::canBecomeFirstResponder()
{
    // Asking also drops any composition, and so does every `becomeFirstResponder`.
    _markedText.reset();
    return !_isUseUITextField;
}

bool KZTextInput::becomeFirstResponder()
{
    _isUseUITextField = false;
    if (!canBecomeFirstResponder())
        return false;
    // A repeated call returns at once, so no second listener is added and no second pair of
    // notifications is posted.
    if (_isFirstResponder)
        return true;
    _isFirstResponder = true;
    SDL_StartTextInput();
    _pumpListener = KZEventPump::addListener([this](const SDL_Event& event) { return handleEvent(event); });
    postKeyboardNotifications(true);
    return true;
}

bool KZTextInput::resignFirstResponder()
{
    // The flag is set back, so `canBecomeFirstResponder` answers false until the next
    // `becomeFirstResponder`.
    _isUseUITextField = true;
    if (!_isFirstResponder)
        return true;
    _isFirstResponder = false;
    SDL_StopTextInput();
    KZEventPump::removeListener(_pumpListener);
    _pumpListener = 0;
    postKeyboardNotifications(false);
    return true;
}

void KZTextInput::insertText(const std::string& text)
{
    // Committed text ends any composition, so the marked text is dropped before the dispatch.
    _markedText.reset();
    IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.data(), text.size());
}

void KZTextInput::deleteBackward()
{
    _markedText.reset();
    IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
}

void KZTextInput::setMarkedText(const std::string& markedText)
{
    _markedText = markedText;
}

void KZTextInput::unmarkText()
{
    if (!_markedText)
        return;
    // The text is moved out before the reset, so the dispatcher gets the composition while
    // `_markedText` is already empty.
    const std::string text = std::move(*_markedText);
    _markedText.reset();
    IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.data(), text.size());
}

bool KZTextInput::handleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_TEXTINPUT:
        insertText(event.text.text);
        return true;
    case SDL_TEXTEDITING:
        // An empty composition means the input method has given up or committed its text,
        // which then arrives as text input.
        if (event.edit.text[0] == '\0')
            _markedText.reset();
        else
            setMarkedText(event.edit.text);
        return true;
    case SDL_KEYDOWN:
        switch (event.key.keysym.sym) {
        case SDLK_BACKSPACE:
            deleteBackward();
            return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            // Return and keypad Enter both become a newline. Other keys return false, so the pump
            // may hand them to other listeners.
            insertText("\n");
            return true;
        default:
            return false;
        }
    default:
        return false;
    }
}

IMEKeyboardNotificationInfo KZTextInput::convertKeyboardFrames(const KZKeyboardNotification& notification,
                                                               const KZKeyboardGeometry& geometry, float* viewHeight)
{
    Rect begin = notification.beginFrame;
    Rect end = notification.endFrame;
    float w = geometry.viewSize.width;
    float h = geometry.viewSize.height;

    // Into the upright interface with its origin at the lower left.
    const KZInterfaceOrientation orientation = geometry.orientation;
    // In landscape the view's width and height trade places, giving the sides of the upright
    // interface.
    if (orientation == KZInterfaceOrientation::LANDSCAPE_RIGHT || orientation == KZInterfaceOrientation::LANDSCAPE_LEFT)
        std::swap(w, h);
    for (Rect* rect : {&begin, &end}) {
        Rect& r = *rect;
        switch (orientation) {
        case KZInterfaceOrientation::PORTRAIT:
            // e.g. with h of 480, the zero-height frame at y 480 that `postKeyboardNotifications`
            // makes moves to y 0, the bottom edge.
            r.origin.y = h - r.origin.y - r.size.height;
            break;
        case KZInterfaceOrientation::PORTRAIT_UPSIDE_DOWN:
            // Upside down, the frame is mirrored across the width, and its y is kept.
            r.origin.x = w - (r.origin.x + r.size.width);
            break;
        case KZInterfaceOrientation::LANDSCAPE_RIGHT:
            std::swap(r.size.width, r.size.height);
            std::swap(r.origin.x, r.origin.y);
            break;
        case KZInterfaceOrientation::LANDSCAPE_LEFT: {
            std::swap(r.size.width, r.size.height);
            const float oldX = r.origin.x;
            r.origin.x = r.origin.y;
            r.origin.y = h - oldX - r.size.height;
            break;
        }
        default:
            break;
        }
    }
    if (viewHeight != nullptr)
        *viewHeight = h;

    // Points to pixels: only a scale of exactly 2 is known to the conversion.
    if (geometry.contentScaleFactor == 2.0f) {
        scale(begin, 2, 2);
        scale(end, 2, 2);
    }
    const float viewPortY = geometry.viewPort.origin.y;
    if (viewPortY < 0) {
        begin.origin.y += viewPortY;
        begin.size.height -= viewPortY;
        end.size.height -= viewPortY;
    }
    // Dividing by the GL view's scales gives design units. For example, a 640-pixel-wide frame at
    // a `scaleX` of 2 becomes 320 wide.
    scale(begin, 1.0f / geometry.scaleX, 1.0f / geometry.scaleY);
    scale(end, 1.0f / geometry.scaleX, 1.0f / geometry.scaleY);

    IMEKeyboardNotificationInfo info;
    info.begin = begin;
    info.end = end;
    // The duration is narrowed from double to float for the dispatcher.
    info.duration = float(notification.duration);
    return info;
}

void KZTextInput::onKeyboardNotification(const KZKeyboardNotification& notification)
{
    float viewHeight = 0;
    // The geometry is read afresh for each notification, so it reflects the view's current size
    // and orientation.
    IMEKeyboardNotificationInfo info = convertKeyboardFrames(notification, currentGeometry(), &viewHeight);
    IMEDispatcher* dispatcher = IMEDispatcher::sharedDispatcher();
    switch (notification.name) {
    case KZKeyboardNotification::Name::WILL_SHOW:
        // A copy of the will-show notification is kept for `keyboardShowNotification`.
        _keyboardShowNotification = notification;
        dispatcher->dispatchKeyboardWillShow(info);
        break;
    case KZKeyboardNotification::Name::DID_SHOW:
        dispatcher->dispatchKeyboardDidShow(info);
        _caretRect = info.end;
        // The caret sits `kSmallSystemFontSize` above the keyboard's top in the view's top-left
        // coordinates. For example, with `viewHeight` 480 and an end frame at y 0 of height 0, the
        // caret y is 480 - 12 = 468.
        _caretRect.origin.y = viewHeight - (info.end.origin.y + info.end.size.height + kSmallSystemFontSize);
        _caretRect.size.height = 0;
        _isKeyboardShown = true;
        break;
    case KZKeyboardNotification::Name::WILL_HIDE:
        dispatcher->dispatchKeyboardWillHide(info);
        break;
    case KZKeyboardNotification::Name::DID_HIDE:
        // Once the keyboard is gone, the caret rectangle goes back to zero.
        _caretRect = Rect::ZERO;
        dispatcher->dispatchKeyboardDidHide(info);
        _isKeyboardShown = false;
        break;
    }
}

// ---- The input system's questions and requests ---------------------------------------------

std::string KZTextInput::textInRange(const KZTextRange& /*range*/) const
{
    return std::string();
}

std::optional<KZTextRange> KZTextInput::markedTextRange() const
{
    return std::nullopt;
}

std::optional<KZTextStyle> KZTextInput::markedTextStyle() const
{
    return std::nullopt;
}

std::optional<KZTextRange> KZTextInput::textRangeFromPosition(const KZTextPosition& /*from*/,
                                                              const KZTextPosition& /*to*/) const
{
    return std::nullopt;
}

std::optional<KZTextPosition> KZTextInput::positionFromPosition(const KZTextPosition& /*position*/,
                                                                int64_t /*offset*/) const
{
    return std::nullopt;
}

std::optional<KZTextPosition> KZTextInput::positionFromPosition(const KZTextPosition& /*position*/,
                                                                KZTextLayoutDirection /*direction*/,
                                                                int64_t /*offset*/) const
{
    return std::nullopt;
}

std::optional<KZTextPosition> KZTextInput::positionWithinRange(const KZTextRange& /*range*/,
                                                               KZTextLayoutDirection /*farthestInDirection*/) const
{
    return std::nullopt;
}

std::optional<KZTextRange> KZTextInput::characterRangeByExtendingPosition(const KZTextPosition& /*position*/,
                                                                          KZTextLayoutDirection /*direction*/) const
{
    return std::nullopt;
}

std::optional<KZTextPosition> KZTextInput::closestPositionToPoint(const Vec2& /*point*/) const
{
    return std::nullopt;
}

std::optional<KZTextPosition> KZTextInput::closestPositionToPoint(const Vec2& /*point*/,
                                                                  const KZTextRange& /*within*/) const
{
    return std::nullopt;
}

std::optional<KZTextRange> KZTextInput::characterRangeAtPoint(const Vec2& /*point*/) const
{
    return std::nullopt;
}

std::vector<KZTextSelectionRect> KZTextInput::selectionRectsForRange(const KZTextRange& /*range*/) const
{
    return {};
}

KZTextOrder KZTextInput::comparePosition(const KZTextPosition& /*position*/, const KZTextPosition& /*other*/) const
{
    return KZTextOrder::SAME;
}

int64_t KZTextInput::offsetFromPosition(const KZTextPosition& /*from*/, const KZTextPosition& /*to*/) const
{
    return 0;
}

KZWritingDirection KZTextInput::baseWritingDirectionForPosition(const KZTextPosition& /*position*/,
                                                                KZTextStorageDirection /*direction*/) const
{
    return KZWritingDirection::NATURAL;
}

Rect KZTextInput::firstRectForRange(const KZTextRange& /*range*/) const
{
    return kKZRectNull;
}

void KZTextInput::setSelectedTextRange(const std::optional<KZTextRange>& /*range*/)
{
}

void KZTextInput::replaceRange(const KZTextRange& /*range*/, const std::string& /*text*/)
{
}

void KZTextInput::setMarkedTextRange(const std::optional<KZTextRange>& /*range*/)
{
}

void KZTextInput::setMarkedTextStyle(const std::optional<KZTextStyle>& /*style*/)
{
}

void KZTextInput::setBaseWritingDirection(KZWritingDirection /*direction*/, const KZTextRange& /*range*/)
{
}

KZKeyboardGeometry KZTextInput::currentGeometry() const
{
    // With no view, the size stays empty and the scales stay 1. With no GL view, the viewport
    // stays empty and both scales stay 1.
    KZKeyboardGeometry geometry;
    geometry.orientation = statusBarOrientation();
    if (_view != nullptr) {
        geometry.viewSize = _view->getFrame().size;
        geometry.contentScaleFactor = _view->getContentScaleFactor();
    }
    if (GLView* glview = _view != nullptr ? _view->getGLView() : nullptr) {
        geometry.viewPort = glview->getViewPortRect();
        geometry.scaleX = glview->getScaleX();
        geometry.scaleY = glview->getScaleY();
    }
    return geometry;
}

void KZTextInput::postKeyboardNotifications(bool show)
{
    const Size size = _view != nullptr ? _view->getFrame().size : Size();
    KZKeyboardNotification notification;
    // The keyboard frame has no height and sits at the view's bottom edge, so y equals the view's
    // height in points.
    notification.beginFrame = Rect(0, size.height, size.width, 0);
    notification.endFrame = notification.beginFrame;
    notification.name = show ? KZKeyboardNotification::Name::WILL_SHOW : KZKeyboardNotification::Name::WILL_HIDE;
    // The will notification goes before the did notification, so the dispatcher sees them in that
    // order and the caret and shown flag change last.
    onKeyboardNotification(notification);
    notification.name = show ? KZKeyboardNotification::Name::DID_SHOW : KZKeyboardNotification::Name::DID_HIDE;
    onKeyboardNotification(notification);
}

} // namespace kaze
