/*
 * Implements a label that edits its own string from IME input. insertText and deleteBackward
 * change the raw input in _inputText, and setString turns that input into what the label shows.
 * The label shows the input, or one bullet per byte when secure entry is on, in the text colour.
 * When the input is empty it shows the placeholder in the placeholder colour instead. Each edit is
 * first offered to the optional delegate, and a true answer cancels it, while attaching and
 * detaching also open and close the keyboard.
 */
#include "2d/TextFieldTTF.h"

#include "platform/GLViewProtocol.h"

namespace kaze {

namespace {

constexpr const char* kBullet = "\xe2\x80\xa2"; // U+2022

bool isContinuationByte(char byte)
{
    const auto value = static_cast<unsigned char>(byte);
    // Bytes 0x80 to 0xBF are UTF-8 continuation bytes, so counting all other bytes counts
    // characters: "é" stored as 0xC3 0xA9 counts as one.
    return value >= 0x80 && value <= 0xBF;
}

int countCharacters(const char* text, size_t length)
{
    int count = 0;
    for (size_t i = 0; i < length; ++i) {
        if (!isContinuationByte(text[i]))
            ++count;
    }
    return count;
}

} // namespace

TextFieldTTF* TextFieldTTF::textFieldWithPlaceHolder(const std::string& placeholder, const std::string& fontName,
                                                     float fontSize)
{
    auto* field = new TextFieldTTF();
    // A failed init releases the new object and returns nullptr; success returns it autoreleased.
    if (!field->initWithPlaceHolder(placeholder, fontName, fontSize)) {
        field->release();
        return nullptr;
    }
    field->autorelease();
    return field;
}

TextFieldTTF::TextFieldTTF() = default;

TextFieldTTF::~TextFieldTTF() = default;

void TextFieldTTF::setKeyboardState(bool open)
{
    if (GLViewProtocol* view = engineGLView())
        view->setIMEKeyboardState(open);
}

bool TextFieldTTF::initWithPlaceHolder(const std::string& placeholder, const std::string& fontName, float fontSize)
{
    _placeHolder = placeholder;
    setSystemFontName(fontName);
    setSystemFontSize(fontSize);
    Label::setTextColor(_colorSpaceHolder);
    Label::setString(_placeHolder);
    return true;
}

// ---- Attaching ----------------------------------------------------------------------------

bool TextFieldTTF::attachWithIME()
{
    const bool attached = IMEDelegate::attachWithIME();
    if (attached)
        setKeyboardState(true);
    return attached;
}

bool TextFieldTTF::detachWithIME()
{
    const bool detached = IMEDelegate::detachWithIME();
    if (detached)
        setKeyboardState(false);
    return detached;
}

bool TextFieldTTF::canAttachWithIME()
{
    return _delegate == nullptr || !_delegate->onTextFieldAttachWithIME(this);
}

bool TextFieldTTF::canDetachWithIME()
{
    return _delegate == nullptr || !_delegate->onTextFieldDetachWithIME(this);
}

// ---- Editing ------------------------------------------------------------------------------

void TextFieldTTF::insertText(const char* text, size_t length)
{
    std::string inserted(text, length);
    // Only the text before the first newline is inserted, and the newline then ends the edit:
    // "ab\ncd" inserts "ab" and then tries to detach, dropping "cd".
    const size_t newline = inserted.find('\n');
    if (newline != std::string::npos)
        inserted.resize(newline);

    if (!inserted.empty()) {
        // A true answer from the delegate cancels the insertion and also skips the newline
        // handling below.
        if (_delegate && _delegate->onTextFieldInsertText(this, inserted.c_str(), inserted.size()))
            return;
        _charCount += countCharacters(inserted.data(), inserted.size());
        setString(_inputText + inserted);
    }

    // A newline that the delegate does not refuse closes the IME, and detachWithIME hides the
    // keyboard.
    if (newline == std::string::npos)
        return;
    if (_delegate && _delegate->onTextFieldInsertText(this, "\n", 1))
        return;
    detachWithIME();
}

void TextFieldTTF::deleteBackward()
{
    const size_t length = _inputText.size();
    if (length == 0)
        return;

    // One whole UTF-8 character: the last byte and the continuation bytes before it, never
    // walking before the start of the text.
    size_t deleteLength = 1;
    // For "aé" (bytes 61 C3 A9), A9 is a continuation byte and C3 is not, so deleteLength stops at
    // 2 and "a" remains.
    while (deleteLength < length && isContinuationByte(_inputText[length - deleteLength]))
        ++deleteLength;

    if (_delegate
        && _delegate->onTextFieldDeleteBackward(this, _inputText.data() + length - deleteLength, deleteLength))
        return;

    // Deleting the only character goes straight to the placeholder instead of through setString.
    if (deleteLength == length) {
        _inputText.clear();
        _charCount = 0;
        showPlaceHolder();
        return;
    }
    setString(_inputText.substr(0, length - deleteLength));
}

void TextFieldTTF::setString(const std::string& text)
{
    std::string display;
    // Empty text clears the input. Either way, _charCount is recomputed from _inputText at the
    // end.
    if (!text.empty()) {
        _inputText = text;
        if (_secureTextEntry) {
            for (size_t i = 0; i < _inputText.size(); ++i)
                display += kBullet;
        } else {
            display = _inputText;
        }
    } else {
        _inputText.clear();
    }

    if (_inputText.empty()) {
        showPlaceHolder();
    } else {
        Label::setTextColor(_colorText);
        Label::setString(display);
    }
    _charCount = countCharacters(_inputText.data(), _inputText.size());
}

void TextFieldTTF::showPlaceHolder()
{
    Label::setTextColor(_colorSpaceHolder);
    Label::setString(_placeHolder);
}

// ---- Appearance ---------------------------------------------------------------------------

void TextFieldTTF::setTextColor(const Color4B& color)
{
    // Kept so that setString can restore the text colour after the placeholder colour was shown.
    _colorText = color;
    Label::setTextColor(color);
}

void TextFieldTTF::setColorSpaceHolderRGB(const Color3B& color)
{
    _colorSpaceHolder = Color4B(color.r, color.g, color.b, 255);
}

void TextFieldTTF::setColorSpaceHolder(const Color4B& color)
{
    _colorSpaceHolder = color;
}

void TextFieldTTF::setPlaceHolder(const std::string& text)
{
    _placeHolder = text;
    // Redraws only while the placeholder is showing; otherwise the new placeholder appears once
    // the input becomes empty.
    if (_inputText.empty())
        showPlaceHolder();
}

void TextFieldTTF::setSecureTextEntry(bool secure)
{
    // A change re-runs setString on the current input, so the display switches between bullets and
    // plain text.
    if (secure == _secureTextEntry)
        return;
    _secureTextEntry = secure;
    setString(_inputText);
}

void TextFieldTTF::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // A true answer means the delegate drew the field, so the label's own visit is skipped.
    if (_delegate && _delegate->onVisit(this, renderer, parentTransform, parentFlags))
        return;
    Label::visit(renderer, parentTransform, parentFlags);
}

} // namespace kaze
