#pragma once

#include "2d/TextFieldTTF.h"
#include "ui/Widget.h"

#include <functional>
#include <string>

namespace kaze {
namespace ui {

// The text field's renderer: a keyboard-edited label that also keeps a maximum length in
// characters, a password mask, and four flags recording what the input method did (attached,
// detached, inserted, deleted), which the widget turns into events on its next frame. It is
// its own delegate from the moment it enters the scene. Characters are counted in UTF-8: every
// byte that is not a continuation byte starts one.
class UIKZTextField : public TextFieldTTF, public TextFieldDelegate
{
public:
    // An autoreleased renderer in the system font of that name and size, showing the
    // place-holder while empty; null when it cannot be made.
    static UIKZTextField* create(const std::string& placeHolder, const std::string& fontName, float fontSize);

    // Enters the scene and becomes its own delegate.
    void onEnter() override;

    // Typed text: cut to what the maximum length leaves room for, at a character boundary,
    // and masked when the password flag is on. A lone newline ends the editing.
    void insertText(const char* text, size_t length) override;
    // Removes the last character; the mask follows.
    void deleteBackward() override;

    bool onTextFieldAttachWithIME(TextFieldTTF* sender) override;
    bool onTextFieldDetachWithIME(TextFieldTTF* sender) override;
    // Refuses text once the maximum length is reached.
    bool onTextFieldInsertText(TextFieldTTF* sender, const char* text, size_t length) override;
    bool onTextFieldDeleteBackward(TextFieldTTF* sender, const char* deletedText, size_t length) override;

    // Whether the maximum length applies; the current text is not cut.
    void setMaxLengthEnabled(bool enabled) { _maxLengthEnabled = enabled; }
    bool isMaxLengthEnabled() const { return _maxLengthEnabled; }
    void setMaxLength(int length) { _maxLength = length; }
    int getMaxLength() const { return _maxLength; }

    // Shows the mask in place of the text at once (true) or the text again (false).
    void setPasswordEnabled(bool enabled);
    bool isPasswordEnabled() const { return _passwordEnabled; }
    // The mask for one character: one printable ASCII character other than a space. Anything
    // else is ignored.
    void setPasswordStyleText(const std::string& styleText);
    const std::string& getPasswordStyleText() const { return _passwordStyleText; }
    // Shows one mask character for each character of `text` (no more than the maximum length
    // while it applies); the input itself is unchanged.
    void setPasswordText(const std::string& text);

    // The flags the input method's steps set; the widget clears them as it reports them.
    void setAttachWithIME(bool attach) { _attachWithIME = attach; }
    bool getAttachWithIME() const { return _attachWithIME; }
    void setDetachWithIME(bool detach) { _detachWithIME = detach; }
    bool getDetachWithIME() const { return _detachWithIME; }
    void setInsertText(bool insert) { _insertText = insert; }
    bool getInsertText() const { return _insertText; }
    void setDeleteBackward(bool deleted) { _deleteBackward = deleted; }
    bool getDeleteBackward() const { return _deleteBackward; }

protected:
    UIKZTextField() = default;

private:
    bool _maxLengthEnabled = false;
    int _maxLength = 0;
    bool _passwordEnabled = false;
    std::string _passwordStyleText = "*";
    bool _attachWithIME = false;
    bool _detachWithIME = false;
    bool _insertText = false;
    bool _deleteBackward = false;
};

// A one-line text input. A touch on it attaches the keyboard, a touch anywhere else gives it
// back; what the input method did reaches the listeners as events one frame later (once the
// field is in the scene). Touch handling is on from the start. Created by class name as
// "TextField".
class TextField : public Widget
{
public:
    enum class EventType : int { ATTACH_WITH_IME = 0, DETACH_WITH_IME = 1, INSERT_TEXT = 2, DELETE_BACKWARD = 3 };
    using EventCallback = std::function<void(Ref* sender, EventType type)>;
    // The older listener: a member function of a target object.
    using EventSelector = void (Ref::*)(Ref* sender, EventType type);

    // A new autoreleased text field showing "input words here"; null when its init fails.
    static TextField* create();

    bool init() override;
    std::string getDescription() const override;

    // Replaces the text: cut to the maximum length while it applies, masked while the password
    // flag is on (then reported as an insertion on the next frame).
    void setText(const std::string& text);
    const std::string& getString() const;
    // Shown while the text is empty.
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const;
    // The name of an existing file makes the text a TrueType label of that file at the stored
    // size; any other name is a system font.
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return _fontName; }
    void setFontSize(int size);
    int getFontSize() const { return _fontSize; }

    // The area that takes touches while the touch area is on; its anchor point lies on the
    // widget's.
    void setTouchSize(const Size& size);
    Size getTouchSize() const;
    // Hit-test against the touch size instead of the content size.
    void setTouchAreaEnabled(bool enabled) { _useTouchArea = enabled; }
    bool isTouchAreaEnabled() const { return _useTouchArea; }

    // Whether the maximum length applies; the current text is not cut.
    void setMaxLengthEnabled(bool enabled);
    bool isMaxLengthEnabled() const;
    // Also cuts the current text to the new length while it applies.
    void setMaxLength(int length);
    int getMaxLength() const;
    // Masks the text at once, or shows it again.
    void setPasswordEnabled(bool enabled);
    bool isPasswordEnabled() const;
    // The mask character, when the renderer takes it (see UIKZTextField); the text is shown
    // again with it.
    void setPasswordStyleText(const std::string& styleText);
    const std::string& getPasswordStyleText() const { return _passwordStyleText; }

    // Gives the keyboard back.
    virtual void releaseKeyboard();

    // Called first with each event: selector on target. Not retained.
    void setEventTarget(Ref* target, EventSelector selector)
    {
        _eventTarget = target;
        _eventSelector = selector;
    }
    // Called second.
    void setEventCallback(const EventCallback& callback) { _eventCallback = callback; }

    bool hitTest(const Vec2& worldPoint) const override;
    // A touch on the field attaches the keyboard; a touch elsewhere gives it back.
    bool onTouchBegan(Touch* touch, Event* event) override;
    // Enters, then reports the input method's steps once a frame.
    void onEnter() override;
    void update(float dt) override;

    UIKZTextField* getRenderer() const { return _textFieldRenderer; }
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

protected:
    TextField();

    void initRenderer() override;
    void onSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

private:
    // The content size follows what the renderer shows; it is fitted before the next draw.
    void rendererChanged();
    void sendEvent(EventType type);

    UIKZTextField* _textFieldRenderer = nullptr;
    float _touchWidth = 0.0f;
    float _touchHeight = 0.0f;
    bool _useTouchArea = false;
    Ref* _eventTarget = nullptr; // not retained
    EventSelector _eventSelector = nullptr;
    EventCallback _eventCallback;
    std::string _passwordStyleText;
    bool _needsFitting = true;
    std::string _fontName = "Thonburi";
    int _fontSize = 10;
    bool _isTrueType = false;
};

} // namespace ui
} // namespace kaze
