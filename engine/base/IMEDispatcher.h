#pragma once

#include "base/IMEDelegate.h"

#include <cstddef>
#include <memory>

namespace kaze {

// Knows every live IME delegate (newest first) and which one, if any, is attached to the
// keyboard. Typed text and deletions go to the attached delegate only; keyboard show and hide
// notifications go to all of them. Main thread only.
class IMEDispatcher
{
public:
    // The process-wide dispatcher, created on first use and destroyed at exit.
    static IMEDispatcher* sharedDispatcher();

    void addDelegate(IMEDelegate* delegate);
    // An attached delegate is detached silently (without didDetachWithIME) as it leaves.
    void removeDelegate(IMEDelegate* delegate);

    // Detaches the current delegate first when both sides agree; false leaves things as they were.
    bool attachDelegateWithIME(IMEDelegate* delegate);
    bool detachDelegateWithIME(IMEDelegate* delegate);

    void dispatchInsertText(const char* text, size_t length);
    void dispatchDeleteBackward();

    void dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info);

    ~IMEDispatcher();

private:
    IMEDispatcher();
    IMEDispatcher(const IMEDispatcher&) = delete;
    IMEDispatcher& operator=(const IMEDispatcher&) = delete;

    struct Impl;
    void dispatchToAll(void (IMEDelegate::*notification)(IMEKeyboardNotificationInfo&),
                       IMEKeyboardNotificationInfo& info);

    std::unique_ptr<Impl> _impl;
};

} // namespace kaze
