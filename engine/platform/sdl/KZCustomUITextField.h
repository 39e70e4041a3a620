#pragma once

#include "base/Data.h"
#include "base/IMEDelegate.h"
#include "base/Types.h"
#include "math/Rect.h"

#include <string>

namespace kaze {

class KZEAGLView;
class KZEditBoxImplIOS_objc;
class KZSubviewPainter;

// A one-line text field of our own over the GL view: a subview of an EAGL view that draws its
// text (the system font, through the platform's text rasteriser) and, while it is first
// responder, a caret after it. Being first responder it holds the keyboard: it is the IME
// dispatcher's attached delegate, so SDL's text and editing keys reach it through the view's
// text input. Typed text is added at the end and Backspace takes the last character away, each
// only when the delegate lets the characters change; Return asks the delegate instead of adding
// a line. Its frame is in the EAGL view's points, origin top-left.
class KZCustomUITextField : public IMEDelegate
{
public:
    // The length of text as the field counts it, in UTF-16 units: one for each character, two
    // for one above U+FFFF.
    static size_t utf16Length(const std::string& utf8);

    explicit KZCustomUITextField(const Rect& frame);
    // Leaves the keyboard and its superview.
    ~KZCustomUITextField() override;

    const Rect& getFrame() const { return _frame; }
    void setFrame(const Rect& frame) { _frame = frame; }
    const std::string& getText() const { return _text; }
    // Sets the text as it is: no delegate is asked or told.
    void setText(const std::string& text);
    const Color3B& getTextColor() const { return _textColor; }
    void setTextColor(const Color3B& color);
    // The font size in points.
    float getFontSize() const { return _fontSize; }
    void setFontSize(float points);
    bool isHidden() const { return _hidden; }
    void setHidden(bool hidden) { _hidden = hidden; }
    // Not owned; null for none.
    void setDelegate(KZEditBoxImplIOS_objc* delegate) { _delegate = delegate; }
    KZEditBoxImplIOS_objc* getDelegate() const { return _delegate; }

    // Where text is drawn inside `bounds`: inset on every side by the GL view's scale X x 5 /
    // its content scale factor.
    Rect textRectForBounds(const Rect& bounds) const;
    Rect editingRectForBounds(const Rect& bounds) const { return textRectForBounds(bounds); }

    // The EAGL view the field is a subview of, or null; the view's addSubview sets it.
    KZEAGLView* getSuperview() const { return _superview; }
    void setSuperview(KZEAGLView* view) { _superview = view; }
    void removeFromSuperview();

    // Takes the keyboard when the field is in a view and the delegate lets editing begin; the
    // view posts the keyboard's notifications when it had not held the keyboard before.
    bool becomeFirstResponder();
    // Gives the keyboard back when the delegate lets editing end; true when the field no
    // longer holds it.
    bool resignFirstResponder();
    bool isFirstResponder() const { return _isFirstResponder; }

    // Draws the field into its superview's frame, whose origin lies at `origin` pixels (from
    // the top left) with `scale` pixels a point. Nothing while hidden.
    void draw(KZSubviewPainter& painter, const Vec2& origin, float scale);

    bool canAttachWithIME() override { return _isFirstResponder; }
    bool canDetachWithIME() override { return true; }
    void didDetachWithIME() override;
    void insertText(const char* text, size_t length) override;
    void deleteBackward() override;
    const std::string& getContentText() override { return _text; }

private:
    // Asks the delegate, then replaces `length` UTF-16 units at `location` with `replacement`
    // and reports the change.
    void changeCharacters(size_t location, size_t length, const std::string& replacement);
    // The text drawn in pixels at `scale`, made again only when something it shows changed.
    const Data& textBitmap(float scale, int& width, int& height);

    Rect _frame;
    std::string _text;
    Color3B _textColor = Color3B::BLACK;
    float _fontSize = 17;
    bool _hidden = false;
    bool _isFirstResponder = false;
    KZEditBoxImplIOS_objc* _delegate = nullptr;
    KZEAGLView* _superview = nullptr;

    Data _bitmap;
    int _bitmapWidth = 0;
    int _bitmapHeight = 0;
    float _bitmapScale = 0;
    bool _bitmapStale = true;
};

} // namespace kaze
