#pragma once

#include "math/Rect.h"

#include <cstddef>
#include <string>

namespace kaze {

// One keyboard show or hide notification: the keyboard's frame before and after the move, in
// design coordinates, and how long the move takes.
struct IMEKeyboardNotificationInfo
{
    Rect begin;
    Rect end;
    float duration = 0.0f;
};

// An object that can receive keyboard text. It is known to the IME dispatcher for its whole
// life; the dispatcher hands typed text and deletions only to the one delegate attached to the
// keyboard, and keyboard notifications to every delegate.
class IMEDelegate
{
public:
    virtual ~IMEDelegate();

    // Ask the dispatcher to attach (detach) this delegate; the dispatcher's answer.
    virtual bool attachWithIME();
    virtual bool detachWithIME();

    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return false; }
    virtual void didDetachWithIME() {}

    // UTF-8 bytes, not terminated within `length`.
    virtual void insertText(const char* text, size_t length);
    virtual void deleteBackward() {}
    virtual const std::string& getContentText();

    virtual void keyboardWillShow(IMEKeyboardNotificationInfo& info);
    virtual void keyboardDidShow(IMEKeyboardNotificationInfo& info);
    virtual void keyboardWillHide(IMEKeyboardNotificationInfo& info);
    virtual void keyboardDidHide(IMEKeyboardNotificationInfo& info);

protected:
    IMEDelegate();
    // The dispatcher knows a delegate by its address: a copy would be a second delegate the
    // dispatcher never heard of.
    IMEDelegate(const IMEDelegate&) = delete;
    IMEDelegate& operator=(const IMEDelegate&) = delete;
};

} // namespace kaze
