/*
 * Bridges a hidden custom text field to the engine's edit box. The constructor sets up the field
 * and makes this object its delegate. openKeyboard puts the field into the Director's EAGL view
 * and gives it focus, and closeKeyboard undoes both. The field's callbacks set `_editState` and
 * pass begin, change, end and return to the edit box's delegate and to the script engine as
 * "began", "changed", "ended" and "return". Length limits are counted in UTF-16 units.
 */
#include "platform/KZEditBoxImplIOS_objc.h"

#include "base/Log.h"
#include "base/Scheduler.h"
#include "base/ScriptSupport.h"
#include "platform/GLView.h"
#include "platform/internal/PlatformDirector.h"
#include "platform/sdl/KZCustomUITextField.h"
#include "platform/sdl/KZEAGLView.h"

#include <cstring>

namespace kaze {

namespace {

// The EAGL view of the Director's GL view, or null.
KZEAGLView* directorsView()
{
    PlatformDirector* director = PlatformDirector::current();
    GLView* glview = director != nullptr ? director->getOpenGLView() : nullptr;
    return glview != nullptr ? glview->getEAGLView() : nullptr;
}

} // namespace

KZEditBoxImplIOS_objc::KZEditBoxImplIOS_objc(const Rect& frame, EditBoxImpl* editBox)
    : _textField(new KZCustomUITextField(frame))
    , _editBox(editBox)
{
    _textField->setTextColor(Color3B::WHITE);
    // The font is two thirds of the frame height; for example, a 30-point-high frame gives a
    // 20-point font.
    _textField->setFontSize(frame.size.height * 2 / 3);
    _textField->setHidden(true);
    _textField->setDelegate(this);
}

KZEditBoxImplIOS_objc::~KZEditBoxImplIOS_objc()
{
    // The field's destructor gives the keyboard back without asking this object.
    delete _textField;
}

void KZEditBoxImplIOS_objc::openKeyboard()
{
    // With no view the field stays detached and no keyboard opens; only a log line records it.
    KZEAGLView* view = directorsView();
    if (view == nullptr) {
        log("KZEditBoxImplIOS_objc: no GL view to edit over");
        return;
    }
    // The field joins the view before it takes focus; closeKeyboard gives up focus first and then
    // detaches.
    view->addSubview(_textField);
    _textField->becomeFirstResponder();
}

void KZEditBoxImplIOS_objc::closeKeyboard()
{
    _textField->resignFirstResponder();
    _textField->removeFromSuperview();
}

void KZEditBoxImplIOS_objc::setPosition(const Vec2& position)
{
    // Only the origin changes and the size is kept; setContentSize below does the reverse.
    Rect frame = _textField->getFrame();
    frame.origin = position;
    _textField->setFrame(frame);
}

void KZEditBoxImplIOS_objc::setContentSize(const Size& size)
{
    Rect frame = _textField->getFrame();
    frame.size = size;
    _textField->setFrame(frame);
}

void KZEditBoxImplIOS_objc::doAnimationWhenKeyboardMoveWithDuration(float duration, float distance)
{
    if (KZEAGLView* view = directorsView())
        view->doAnimationWhenKeyboardMoveWithDuration(duration, distance);
}

void KZEditBoxImplIOS_objc::animationSelector()
{
    if (KZEAGLView* view = directorsView())
        view->doAnimationWhenAnotherEditBeClicked();
}

bool KZEditBoxImplIOS_objc::textFieldShouldBeginEditing(KZCustomUITextField*)
{
    _editState = true;
    KZEAGLView* view = directorsView();
    PlatformDirector* director = PlatformDirector::current();
    Scheduler* scheduler = director != nullptr ? director->getScheduler() : nullptr;
    // The shift runs only when a keyboard is already up, that is when focus moves from another box
    // to this one.
    if (view != nullptr && view->getTextInput().isKeyboardShown() && scheduler != nullptr) {
        // On the next turn of the frame loop, once this box holds the keyboard: the view is
        // shifted for it. The view, not this object, is looked up then; either may be gone.
        scheduler->performFunctionInMainThread([] {
            if (KZEAGLView* current = directorsView())
                current->doAnimationWhenAnotherEditBeClicked();
        });
    }
    if (EditBoxDelegate* delegate = _editBox != nullptr ? _editBox->getDelegate() : nullptr)
        delegate->editBoxEditingDidBegin(_editBox->getEditBox());
    sendScriptEvent("began");
    return true;
}

bool KZEditBoxImplIOS_objc::textFieldShouldEndEditing(KZCustomUITextField*)
{
    // Order on end: the inactive text is refreshed, the delegate hears end and then return,
    // scripts hear "ended" and then "return", and finishEditing comes last.
    _editState = false;
    if (_editBox != nullptr)
        _editBox->refreshInactiveText();
    if (EditBoxDelegate* delegate = _editBox != nullptr ? _editBox->getDelegate() : nullptr) {
        delegate->editBoxEditingDidEnd(_editBox->getEditBox());
        delegate->editBoxReturn(_editBox->getEditBox());
    }
    sendScriptEvent("ended");
    sendScriptEvent("return");
    if (_editBox != nullptr)
        _editBox->finishEditing();
    return true;
}

bool KZEditBoxImplIOS_objc::textFieldShouldChangeCharacters(KZCustomUITextField* textField, size_t location,
                                                            size_t length, const std::string& replacement)
{
    (void)location;
    // A negative maximum, or no edit box at all, means no limit.
    const int maxLength = _editBox != nullptr ? _editBox->getMaxLength() : -1;
    if (maxLength < 0)
        return true;
    const size_t current = KZCustomUITextField::utf16Length(textField->getText());
    // Example: the field holds 8 UTF-16 units and 2 of them are replaced by 3, giving 8 - 2 + 3 =
    // 9, which is allowed when the maximum is at least 9. A character outside the Basic
    // Multilingual Plane counts as 2 units.
    return current - length + KZCustomUITextField::utf16Length(replacement) <= static_cast<size_t>(maxLength);
}

void KZEditBoxImplIOS_objc::textChanged()
{
    if (EditBoxDelegate* delegate = _editBox != nullptr ? _editBox->getDelegate() : nullptr)
        delegate->editBoxTextChanged(_editBox->getEditBox(), _textField->getText());
    sendScriptEvent("changed");
}

bool KZEditBoxImplIOS_objc::textFieldShouldReturn(KZCustomUITextField* textField)
{
    // Return ends editing only by taking focus from this object's own field; false is returned in
    // every case.
    if (textField == _textField)
        _textField->resignFirstResponder();
    return false;
}

void KZEditBoxImplIOS_objc::sendScriptEvent(const char* name)
{
    Ref* editBox = _editBox != nullptr ? _editBox->getEditBox() : nullptr;
    const int handler = _editBox != nullptr ? _editBox->getScriptEditBoxHandler() : 0;
    ScriptEngine* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    // Without an edit box, a nonzero handler or a script engine, the event is dropped silently.
    if (editBox == nullptr || handler == 0 || engine == nullptr)
        return;
    CommonScriptData data{handler, {}, editBox, {}};
    // At most size minus one bytes are copied, so a long name is cut short and the last byte keeps
    // the zero from the brace initialisation.
    std::strncpy(data.eventName, name, sizeof(data.eventName) - 1);
    ScriptEvent event{kCommonEvent, &data};
    engine->sendEvent(&event);
}

} // namespace kaze
