#pragma once

#include "math/Rect.h"

#include <string>

namespace kaze {

class KZCustomUITextField;
class Ref;

// What an edit box tells its delegate about editing.
class EditBoxDelegate
{
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(Ref* editBox) = 0;
    virtual void editBoxEditingDidEnd(Ref* editBox) = 0;
    virtual void editBoxTextChanged(Ref* editBox, const std::string& text) = 0;
    virtual void editBoxReturn(Ref* editBox) = 0;
};

// The edit box a platform edit box serves: what the platform side asks of it.
class EditBoxImpl
{
public:
    virtual ~EditBoxImpl() = default;
    // The delegate to tell about editing, or null.
    virtual EditBoxDelegate* getDelegate() const = 0;
    // The edit box itself, the source of its delegate's calls and script events, or null.
    virtual Ref* getEditBox() const = 0;
    // The script handler for the edit box's events; 0 for none.
    virtual int getScriptEditBoxHandler() const = 0;
    // The longest text the box takes, in UTF-16 units; negative for no limit.
    virtual int getMaxLength() const = 0;
    // Shows the text as the box does while it is not being edited.
    virtual void refreshInactiveText() = 0;
    // Editing has ended.
    virtual void finishEditing() = 0;
};

// The platform half of an edit box: a text field of the platform's own, placed over the GL view
// while the box is edited, which takes the keyboard's text and reports the editing to the box.
// Its events go to the box's delegate and, when the box has a script handler, to the script
// engine as common events named "began", "ended", "return" and "changed".
class KZEditBoxImplIOS_objc
{
public:
    // A hidden text field of the frame (points, in the GL view's window, origin top-left): white
    // text in the system font at two thirds of the frame's height, vertically centred, on a
    // clear background without a border. `editBox` is not owned; it must outlive this object.
    KZEditBoxImplIOS_objc(const Rect& frame, EditBoxImpl* editBox);
    // Takes the text field off the screen, ending its editing first.
    ~KZEditBoxImplIOS_objc();
    KZEditBoxImplIOS_objc(const KZEditBoxImplIOS_objc&) = delete;
    KZEditBoxImplIOS_objc& operator=(const KZEditBoxImplIOS_objc&) = delete;

    KZCustomUITextField* getTextField() const { return _textField; }
    EditBoxImpl* getEditBox() const { return _editBox; }
    // Whether the text field is being edited.
    bool isEditState() const { return _editState; }

    // Places the text field over the Director's GL view and gives it the keyboard; nothing
    // while the Director has no GL view.
    void openKeyboard();
    // Takes the keyboard back and the text field off the GL view.
    void closeKeyboard();
    // Moves the text field's frame to the point, keeping its size.
    void setPosition(const Vec2& position);
    // Resizes the text field's frame, keeping its origin.
    void setContentSize(const Size& size);
    // The platform draws the text field itself: nothing to do in the scene's visit.
    void visit() {}
    // Shifts the Director's GL view by `distance` design points over `duration` seconds.
    void doAnimationWhenKeyboardMoveWithDuration(float duration, float distance);
    // Shifts the GL view again for this box, when the keyboard is already up.
    void animationSelector();

    // What the text field asks of its delegate.
    bool textFieldShouldBeginEditing(KZCustomUITextField* textField);
    bool textFieldShouldEndEditing(KZCustomUITextField* textField);
    // Whether `replacement` may take the place of `length` units at `location` (UTF-16 units).
    bool textFieldShouldChangeCharacters(KZCustomUITextField* textField, size_t location, size_t length,
                                         const std::string& replacement);
    // The text field's text was changed by editing.
    void textChanged();
    bool textFieldShouldReturn(KZCustomUITextField* textField);

private:
    void sendScriptEvent(const char* name);

    KZCustomUITextField* _textField = nullptr;
    bool _editState = false;
    EditBoxImpl* _editBox = nullptr;
};

} // namespace kaze
