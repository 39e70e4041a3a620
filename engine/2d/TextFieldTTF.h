#pragma once

#include "2d/Label.h"
#include "base/IMEDelegate.h"

#include <cstddef>
#include <string>

namespace kaze {

class TextFieldTTF;

// Lets a text field's owner refuse each step of an edit; every operation returns true to
// refuse.
class TextFieldDelegate
{
public:
    virtual ~TextFieldDelegate() = default;

    virtual bool onTextFieldAttachWithIME(TextFieldTTF* /*sender*/) { return false; }
    virtual bool onTextFieldDetachWithIME(TextFieldTTF* /*sender*/) { return false; }
    // Also asked with "\n" when the input ends with a newline.
    virtual bool onTextFieldInsertText(TextFieldTTF* /*sender*/, const char* /*text*/, size_t /*length*/)
    {
        return false;
    }
    // `deletedText` points at the bytes of the character about to go.
    virtual bool onTextFieldDeleteBackward(TextFieldTTF* /*sender*/, const char* /*deletedText*/, size_t /*length*/)
    {
        return false;
    }
    // True when the delegate drew the field itself: the field then skips its own visit.
    virtual bool onVisit(TextFieldTTF* /*sender*/, Renderer* /*renderer*/, const Mat4& /*transform*/,
                         uint32_t /*flags*/)
    {
        return false;
    }
};

// A system-font label that edits its own text through the keyboard: once attached to the IME it
// takes typed text and backspaces, shows a placeholder in its own colour while empty, and can
// show its text as bullets.
class TextFieldTTF : public Label, public IMEDelegate
{
public:
    // Autoreleased; the placeholder shown in the system font.
    static TextFieldTTF* textFieldWithPlaceHolder(const std::string& placeholder, const std::string& fontName,
                                                  float fontSize);

    bool initWithPlaceHolder(const std::string& placeholder, const std::string& fontName, float fontSize);

    // Not retained.
    void setDelegate(TextFieldDelegate* delegate) { _delegate = delegate; }
    TextFieldDelegate* getDelegate() const { return _delegate; }
    // Characters (not bytes) of the input.
    int getCharCount() const { return _charCount; }

    // Attach and detach also show and hide the keyboard when there is a GL view.
    bool attachWithIME() override;
    bool detachWithIME() override;

    virtual const Color4B& getColorSpaceHolder() const { return _colorSpaceHolder; }
    virtual void setColorSpaceHolderRGB(const Color3B& color);
    virtual void setColorSpaceHolder(const Color4B& color);
    virtual void setPlaceHolder(const std::string& text);
    virtual const std::string& getPlaceHolder() const { return _placeHolder; }
    virtual void setSecureTextEntry(bool secure);
    virtual bool isSecureTextEntry() const { return _secureTextEntry; }

    bool canAttachWithIME() override;
    bool canDetachWithIME() override;
    void insertText(const char* text, size_t length) override;
    void deleteBackward() override;
    const std::string& getContentText() override { return _inputText; }

    // The input, not what is shown.
    void setString(const std::string& text) override;
    const std::string& getString() const override { return _inputText; }
    // The colour of the input (the placeholder has its own).
    void setTextColor(const Color4B& color) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    TextFieldTTF();
    ~TextFieldTTF() override;

    void showPlaceHolder();
    // Shows or hides the keyboard through the engine's GL view, when there is one.
    static void setKeyboardState(bool open);

    TextFieldDelegate* _delegate = nullptr;
    int _charCount = 0;
    std::string _inputText;
    std::string _placeHolder;
    Color4B _colorSpaceHolder = Color4B(127, 127, 127, 255);
    Color4B _colorText = Color4B::WHITE;
    bool _secureTextEntry = false;
};

} // namespace kaze
