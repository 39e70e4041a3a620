/*
 * Registers each delegate with the shared dispatcher for its whole life and forwards attach and
 * detach requests to it; the default handlers ignore everything.
 */
#include "base/IMEDelegate.h"

#include "base/IMEDispatcher.h"
#include "base/Types.h"

namespace kaze {

IMEDelegate::IMEDelegate()
{
    // Runs before any derived constructor, so the delegate is listed while its derived parts are
    // still unbuilt.
    IMEDispatcher::sharedDispatcher()->addDelegate(this);
}

IMEDelegate::~IMEDelegate()
{
    IMEDispatcher::sharedDispatcher()->removeDelegate(this);
}

bool IMEDelegate::attachWithIME()
{
    return IMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this);
}

bool IMEDelegate::detachWithIME()
{
    return IMEDispatcher::sharedDispatcher()->detachDelegateWithIME(this);
}

void IMEDelegate::insertText(const char*, size_t) {}

const std::string& IMEDelegate::getContentText()
{
    return emptyString;
}

void IMEDelegate::keyboardWillShow(IMEKeyboardNotificationInfo&) {}
void IMEDelegate::keyboardDidShow(IMEKeyboardNotificationInfo&) {}
void IMEDelegate::keyboardWillHide(IMEKeyboardNotificationInfo&) {}
void IMEDelegate::keyboardDidHide(IMEKeyboardNotificationInfo&) {}

} // namespace kaze
