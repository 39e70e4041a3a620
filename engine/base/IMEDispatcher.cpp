/*
 * Tracks IME delegates in a list kept newest first, and one attached delegate, which is always
 * null or listed because removal clears it. Attaching goes through each side's can and did hooks.
 * Text and deletions reach only the attached delegate, while notifications walk a copy of the
 * list.
 */
#include "base/IMEDispatcher.h"

#include <algorithm>
#include <vector>

namespace kaze {

struct IMEDispatcher::Impl
{
    // Newest first; each delegate at most once.
    std::vector<IMEDelegate*> delegates;
    IMEDelegate* attached = nullptr;

    bool isListed(IMEDelegate* delegate) const
    {
        return std::find(delegates.begin(), delegates.end(), delegate) != delegates.end();
    }
};

IMEDispatcher::IMEDispatcher()
    : _impl(std::make_unique<Impl>())
{
}

IMEDispatcher::~IMEDispatcher() = default;

IMEDispatcher* IMEDispatcher::sharedDispatcher()
{
    // Built by the first delegate's constructor, so it outlives every delegate with static
    // storage as well.
    static IMEDispatcher instance;
    return &instance;
}

void IMEDispatcher::addDelegate(IMEDelegate* delegate)
{
    if (delegate == nullptr || _impl->isListed(delegate))
        return;
    // Front insertion keeps the list newest first, so notifications reach the latest delegate
    // before older ones.
    _impl->delegates.insert(_impl->delegates.begin(), delegate);
}

void IMEDispatcher::removeDelegate(IMEDelegate* delegate)
{
    if (delegate == nullptr || !_impl->isListed(delegate))
        return;
    if (_impl->attached == delegate)
        _impl->attached = nullptr;
    auto& list = _impl->delegates;
    list.erase(std::find(list.begin(), list.end(), delegate));
}

bool IMEDispatcher::attachDelegateWithIME(IMEDelegate* delegate)
{
    if (delegate == nullptr || !_impl->isListed(delegate))
        return false;
    // Replacing needs both the old delegate's consent to leave and the new one's to come; attached
    // is cleared before didDetachWithIME, so the old delegate's handler already sees itself
    // detached.
    if (IMEDelegate* old = _impl->attached) {
        if (!old->canDetachWithIME() || !delegate->canAttachWithIME())
            return false;
        _impl->attached = nullptr;
        old->didDetachWithIME();
    } else if (!delegate->canAttachWithIME()) {
        return false;
    }
    // A delegate attaching while already attached passes through here after its own
    // didDetachWithIME, so it gets both calls.
    _impl->attached = delegate;
    delegate->didAttachWithIME();
    return true;
}

bool IMEDispatcher::detachDelegateWithIME(IMEDelegate* delegate)
{
    // Only the attached delegate can be detached, and only if it agrees.
    if (delegate == nullptr || delegate != _impl->attached || !delegate->canDetachWithIME())
        return false;
    _impl->attached = nullptr;
    delegate->didDetachWithIME();
    return true;
}

void IMEDispatcher::dispatchInsertText(const char* text, size_t length)
{
    // Empty or null text is dropped before any delegate sees it.
    if (text == nullptr || length == 0 || _impl->attached == nullptr)
        return;
    _impl->attached->insertText(text, length);
}

void IMEDispatcher::dispatchDeleteBackward()
{
    if (_impl->attached != nullptr)
        _impl->attached->deleteBackward();
}

void IMEDispatcher::dispatchToAll(void (IMEDelegate::*notification)(IMEKeyboardNotificationInfo&),
                                  IMEKeyboardNotificationInfo& info)
{
    // A delegate may come or go while it is told (a text field destroyed by its own handler):
    // walk a snapshot and skip those that left meanwhile.
    const std::vector<IMEDelegate*> snapshot = _impl->delegates;
    for (IMEDelegate* delegate : snapshot) {
        // Skips delegates removed by an earlier handler in this walk; delegates added meanwhile
        // are not told this time.
        if (_impl->isListed(delegate))
            (delegate->*notification)(info);
    }
}

void IMEDispatcher::dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info)
{
    dispatchToAll(&IMEDelegate::keyboardWillShow, info);
}

void IMEDispatcher::dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info)
{
    dispatchToAll(&IMEDelegate::keyboardDidShow, info);
}

void IMEDispatcher::dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info)
{
    dispatchToAll(&IMEDelegate::keyboardWillHide, info);
}

void IMEDispatcher::dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info)
{
    dispatchToAll(&IMEDelegate::keyboardDidHide, info);
}

} // namespace kaze
