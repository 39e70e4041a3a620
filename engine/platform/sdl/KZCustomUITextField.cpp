/*
 * Implements a one-line text field that edits a UTF-8 string while counting positions in UTF-16
 * units. Typed input and Backspace both become changeCharacters, which asks the delegate, converts
 * unit positions to byte offsets, replaces the text and marks the rendered bitmap stale. draw lays
 * the field out in pixels, takes the text bitmap from textBitmap's cache, and paints it with a
 * caret while the field is first responder. First responder state moves together with the IME
 * attachment and the superview's own responder state.
 */
#include "platform/sdl/KZCustomUITextField.h"

#include "base/IMEDispatcher.h"
#include "platform/Device.h"
#include "platform/FontDefinition.h"
#include "platform/GLView.h"
#include "platform/KZEditBoxImplIOS_objc.h"
#include "platform/sdl/KZEAGLView.h"
#include "platform/sdl/KZSubviewPainter.h"

#include <algorithm>
#include <cmath>

namespace kaze {

namespace {

// The byte where the character that holds UTF-16 unit `unit` begins (the end for the count).
size_t byteOfUnit(const std::string& utf8, size_t unit)
{
    // Lead bytes are counted and continuation bytes (10xxxxxx) skipped; a lead byte of 0xF0 or
    // more starts a four-byte character worth two units. Example: in "a😀b" (bytes 1+4+1), units 1
    // and 2 both return byte 1, so a position inside the pair snaps to the character's start, and
    // unit 3 returns byte 5.
    size_t units = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if ((byte & 0xC0) == 0x80)
            continue;
        const size_t width = byte >= 0xF0 ? 2 : 1;
        if (units + width > unit)
            return i;
        units += width;
    }
    // A unit at or past the end gives the string's length, so a change at the end appends.
    return utf8.size();
}

} // namespace

size_t KZCustomUITextField::utf16Length(const std::string& utf8)
{
    size_t units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // Counts the same way byteOfUnit does, so the two agree on positions.
        if ((byte & 0xC0) != 0x80)
            units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

KZCustomUITextField::KZCustomUITextField(const Rect& frame)
    : _frame(frame)
{
}

KZCustomUITextField::~KZCustomUITextField()
{
    // Without asking the delegate, which may be going too.
    _delegate = nullptr;
    // The delegate was cleared above, so resigning here asks no one and cannot be refused.
    if (_isFirstResponder)
        resignFirstResponder();
    removeFromSuperview();
}

void KZCustomUITextField::setText(const std::string& text)
{
    _text = text;
    _bitmapStale = true;
}

void KZCustomUITextField::setTextColor(const Color3B& color)
{
    _textColor = color;
    _bitmapStale = true;
}

void KZCustomUITextField::setFontSize(float points)
{
    _fontSize = points;
    _bitmapStale = true;
}

Rect KZCustomUITextField::textRectForBounds(const Rect& bounds) const
{
    GLView* glview = _superview != nullptr ? _superview->getGLView() : nullptr;
    const float scaleX = glview != nullptr ? glview->getScaleX() : 1.0f;
    const float contentScale = glview != nullptr ? glview->getContentScaleFactor() : 1.0f;
    // Example: scale X 3 and content scale 2 give an inset of 7.5 points; with no GL view the
    // inset is 5.
    const float inset = scaleX * 5 / contentScale;
    return Rect(bounds.origin.x + inset, bounds.origin.y + inset, bounds.size.width - 2 * inset,
                bounds.size.height - 2 * inset);
}

void KZCustomUITextField::removeFromSuperview()
{
    if (_superview != nullptr)
        _superview->removeSubview(this);
}

bool KZCustomUITextField::becomeFirstResponder()
{
    if (_isFirstResponder)
        return true;
    // A field outside any view cannot take the keyboard.
    if (_superview == nullptr || (_delegate != nullptr && !_delegate->textFieldShouldBeginEditing(this)))
        return false;
    // The flag is set before attaching because canAttachWithIME answers with it; it is undone if
    // the attach fails.
    _isFirstResponder = true;
    // Another field (or text node) that held the keyboard is detached and ends its editing.
    if (!attachWithIME()) {
        _isFirstResponder = false;
        return false;
    }
    _superview->becomeFirstResponder();
    return true;
}

bool KZCustomUITextField::resignFirstResponder()
{
    if (!_isFirstResponder)
        return true;
    // A refusing delegate keeps the field first responder, and the result is false.
    if (_delegate != nullptr && !_delegate->textFieldShouldEndEditing(this))
        return false;
    _isFirstResponder = false;
    detachWithIME();
    if (_superview != nullptr)
        _superview->resignFirstResponder();
    return true;
}

void KZCustomUITextField::didDetachWithIME()
{
    // The keyboard went to another delegate: editing ends here, the keyboard stays up.
    if (!_isFirstResponder)
        return;
    // Only the flag changes and the delegate is told; the IME is not detached again, the superview
    // is not told, and the delegate's answer is ignored.
    _isFirstResponder = false;
    if (_delegate != nullptr)
        _delegate->textFieldShouldEndEditing(this);
}

void KZCustomUITextField::insertText(const char* text, size_t length)
{
    const std::string typed(text, length);
    // Only a lone newline counts as Return; a newline inside longer input is inserted.
    if (typed == "\n") {
        if (_delegate != nullptr)
            _delegate->textFieldShouldReturn(this);
        return;
    }
    // Insertion always happens at the end, because the location is the current length in units.
    changeCharacters(utf16Length(_text), 0, typed);
}

void KZCustomUITextField::deleteBackward()
{
    if (_text.empty())
        return;
    const size_t units = utf16Length(_text);
    // Steps back over continuation bytes to the last character's lead byte, whose width is 1 or 2
    // units. Example: "a😀" has 3 units and its last character is 2 wide, so 2 units are removed
    // starting at unit 1.
    size_t last = _text.size() - 1;
    while (last > 0 && (static_cast<unsigned char>(_text[last]) & 0xC0) == 0x80)
        --last;
    const size_t width = utf16Length(_text.substr(last));
    changeCharacters(units - width, width, std::string());
}

void KZCustomUITextField::changeCharacters(size_t location, size_t length, const std::string& replacement)
{
    // The delegate sees unit positions; a refusal leaves both the text and the bitmap untouched.
    if (_delegate != nullptr && !_delegate->textFieldShouldChangeCharacters(this, location, length, replacement))
        return;
    const size_t begin = byteOfUnit(_text, location);
    const size_t end = byteOfUnit(_text, location + length);
    // Both offsets come from the same scan, and location + length is never below location, so end
    // is never before begin.
    _text.replace(begin, end - begin, replacement);
    _bitmapStale = true;
    if (_delegate != nullptr)
        _delegate->textChanged();
}

const Data& KZCustomUITextField::textBitmap(float scale, int& width, int& height)
{
    // Rebuilt when the text, colour or size changed or the scale differs; empty text leaves a null
    // bitmap of 0 by 0.
    if (_bitmapStale || scale != _bitmapScale) {
        _bitmap = Data();
        _bitmapWidth = 0;
        _bitmapHeight = 0;
        if (!_text.empty()) {
            FontDefinition definition;
            // Example: 17 points at scale 2 gives a 34-pixel font, and 17 at scale 1.5 gives
            // lround(25.5) = 26.
            definition.fontSize = static_cast<int32_t>(std::lround(_fontSize * scale));
            definition.alignment = TextHAlignment::LEFT;
            definition.fontFillColor = _textColor;
            bool premultiplied = false;
            _bitmap = Device::getTextureDataForText(_text.c_str(), definition, Device::TextAlign::LEFT, _bitmapWidth,
                                                    _bitmapHeight, premultiplied);
        }
        _bitmapScale = scale;
        _bitmapStale = false;
    }
    width = _bitmapWidth;
    height = _bitmapHeight;
    return _bitmap;
}

void KZCustomUITextField::draw(KZSubviewPainter& painter, const Vec2& origin, float scale)
{
    if (_hidden)
        return;
    // Laid out in points relative to the field, then offset by the frame and scaled into pixels.
    const Rect text = editingRectForBounds(Rect(0, 0, _frame.size.width, _frame.size.height));
    const Rect area((origin.x + (_frame.origin.x + text.origin.x) * scale),
                    (origin.y + (_frame.origin.y + text.origin.y) * scale), text.size.width * scale,
                    text.size.height * scale);
    // Also returns for a NaN size, because any comparison with NaN is false.
    if (!(area.size.width > 0 && area.size.height > 0))
        return;
    int width = 0;
    int height = 0;
    const Data& bitmap = textBitmap(scale, width, height);
    // At least one pixel wide: a scale of 0.4 rounds to 0 and is raised to 1.
    const float caretWidth = std::max(1.0f, std::round(scale));
    // Left-aligned; while editing, text wider than the field scrolls so that its end shows.
    float x = area.origin.x;
    // Example: a 100 px area at x 10 with 120 px of text and a 2 px caret gives x = 110 - 2 - 120
    // = -12, so the start is clipped off and the caret sits at the right edge.
    if (_isFirstResponder && float(width) + caretWidth > area.size.width)
        x = area.getMaxX() - caretWidth - float(width);
    // The clip keeps scrolled or tall text inside the field and is cleared at the end so the
    // painter's later drawing is not limited.
    painter.setClip(&area);
    if (!bitmap.isNull())
        painter.drawImage(bitmap.getBytes(), width, height,
                          Rect(x, area.origin.y + std::floor((area.size.height - float(height)) / 2), float(width),
                               float(height)));
    if (_isFirstResponder) {
        // The caret is 1.2 times the font size in pixels and is centred vertically, like the text.
        const float caretHeight = std::round(_fontSize * scale * 1.2f);
        painter.fillRect(Rect(x + float(width), area.origin.y + std::floor((area.size.height - caretHeight) / 2),
                              caretWidth, caretHeight),
                         Color4B(_textColor.r, _textColor.g, _textColor.b, 255));
    }
    painter.setClip(nullptr);
}

} // namespace kaze
