/*
 * Text entry in two layers. UIKZTextField extends TextFieldTTF and is its own delegate: it limits
 * input to a number of UTF-8 characters, draws a mask while password mode is on, and records IME
 * attach, detach, insert and delete in flags. TextField wraps one of these as a protected child
 * and passes settings through. Each frame, update turns the raised flags into events for the
 * selector and then the callback, clearing each flag as it goes. A touch that hits the field
 * attaches the keyboard, and any other touch detaches it.
 */
#include "ui/TextField.h"

#include "base/ObjectFactory.h"
#include "ui/internal/LeafRenderers.h"
#include "ui/internal/RetainScope.h"

namespace kaze::ui {

namespace {

Ref* createTextField()
{
    return TextField::create();
}

const ObjectFactory::TypeEntry g_textFieldEntry("TextField", &createTextField);

constexpr int kRendererZ = -1;
constexpr int kRendererTag = -1;

// A byte that continues a UTF-8 character (10xxxxxx); every other byte starts one.
bool continuesCharacter(char byte)
{
    // In "é", stored as C3 A9, C3 starts a character and A9 continues it, so it counts as one.
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

int countCharacters(const std::string& text)
{
    // Counts lead bytes, so a stray continuation byte adds nothing.
    int count = 0;
    for (char byte : text) {
        if (!continuesCharacter(byte))
            ++count;
    }
    return count;
}

// The first `count` characters of the text, counted as countCharacters counts them, so that
// a cut never splits a character.
std::string firstCharacters(const std::string& text, int count)
{
    // The cut comes at the lead byte of character count + 1: "aéb" with a count of 2 gives "aé"; a
    // count of 0 or less gives ""; text with no more than count characters is returned whole.
    int started = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!continuesCharacter(text[i]) && ++started > count)
            return text.substr(0, i);
    }
    return text;
}

} // namespace

// ---- The renderer -------------------------------------------------------------------------

UIKZTextField* UIKZTextField::create(const std::string& placeHolder, const std::string& fontName, float fontSize)
{
    // Init runs with an empty placeholder, which is set afterwards only when the given one is
    // non-empty. A failed init releases the object and returns null.
    auto* field = new UIKZTextField();
    if (!field->initWithPlaceHolder("", fontName, fontSize)) {
        field->release();
        return nullptr;
    }
    field->autorelease();
    if (!placeHolder.empty())
        field->setPlaceHolder(placeHolder);
    return field;
}

void UIKZTextField::onEnter()
{
    // The field is made its own delegate each time it enters the scene, so the hooks below record
    // its IME events.
    TextFieldTTF::onEnter();
    setDelegate(this);
}

void UIKZTextField::insertText(const char* text, size_t length)
{
    std::string inserted(text, length);
    // A lone newline bypasses the limit. With max 5 and 3 characters held, inserting "abcd" gives
    // 3 + 4 > 5, so only "ab" goes in.
    if (inserted != "\n" && _maxLengthEnabled) {
        const int count = getCharCount();
        const int room = _maxLength - count;
        // A full field inserts nothing, but the mask is still redrawn.
        if (room <= 0) {
            if (_passwordEnabled)
                setPasswordText(getString());
            return;
        }
        if (count + countCharacters(inserted) > _maxLength)
            inserted = firstCharacters(inserted, room);
    }
    TextFieldTTF::insertText(inserted.data(), inserted.size());
    // The mask is rebuilt from the whole stored input after each insert.
    if (_passwordEnabled && getCharCount() > 0)
        setPasswordText(getString());
}

void UIKZTextField::deleteBackward()
{
    // Once the last character is deleted, the mask is not redrawn.
    TextFieldTTF::deleteBackward();
    if (getCharCount() > 0 && _passwordEnabled)
        setPasswordText(getString());
}

bool UIKZTextField::onTextFieldAttachWithIME(TextFieldTTF*)
{
    _attachWithIME = true;
    return false;
}

bool UIKZTextField::onTextFieldDetachWithIME(TextFieldTTF*)
{
    _detachWithIME = true;
    return false;
}

bool UIKZTextField::onTextFieldInsertText(TextFieldTTF*, const char* text, size_t length)
{
    // A lone newline does not count as an insert.
    if (length == 1 && text[0] == '\n')
        return false;
    _insertText = true;
    // Reports true once the limit is on and reached.
    return _maxLengthEnabled && getCharCount() >= _maxLength;
}

bool UIKZTextField::onTextFieldDeleteBackward(TextFieldTTF*, const char*, size_t)
{
    _deleteBackward = true;
    return false;
}

void UIKZTextField::setPasswordEnabled(bool enabled)
{
    // Setting the current mode again does nothing; an empty input needs no redraw.
    if (enabled == _passwordEnabled)
        return;
    _passwordEnabled = enabled;
    if (getString().empty())
        return;
    // A copy, since getString returns a reference to the text that setString replaces.
    const std::string input = getString();
    if (enabled)
        setPasswordText(input);
    else
        setString(input);
}

void UIKZTextField::setPasswordStyleText(const std::string& styleText)
{
    // Only one printable ASCII character, 33 to 126, is taken, so a space is refused. Anything
    // else keeps the current style.
    if (styleText.size() != 1)
        return;
    const auto character = static_cast<unsigned char>(styleText[0]);
    if (character < 33 || character > 126)
        return;
    _passwordStyleText = styleText;
}

void UIKZTextField::setPasswordText(const std::string& text)
{
    // One style string for each character, capped at the limit while it is on: "abc" with "*"
    // gives "***".
    int count = countCharacters(text);
    if (_maxLengthEnabled && count > _maxLength)
        count = _maxLength;
    std::string mask;
    for (int i = 0; i < count; ++i)
        mask += _passwordStyleText;
    // Label::setString is called directly, past TextFieldTTF's own setString, so only the drawn
    // text becomes the mask and the stored input stays.
    Label::setString(mask);
}

// ---- The widget ---------------------------------------------------------------------------

TextField* TextField::create()
{
    return leaf::initialised(new TextField());
}

TextField::TextField() = default;

bool TextField::init()
{
    if (!Widget::init())
        return false;
    // Touch handling is on from the start, so touches can reach onTouchBegan.
    setTouchEnabled(true);
    return true;
}

std::string TextField::getDescription() const
{
    return "TextField";
}

void TextField::initRenderer()
{
    // The child is created here with its own placeholder, font and size; _textFieldRenderer is
    // null until then.
    _textFieldRenderer = UIKZTextField::create("input words here", "Thonburi", 20);
    addProtectedChildWithTag(_textFieldRenderer, kRendererZ, kRendererTag);
}

void TextField::rendererChanged()
{
    _needsFitting = true;
    updateContentSizeWithTextureSize(_textFieldRenderer->getContentSize());
}

void TextField::setText(const std::string& text)
{
    std::string shown = text;
    if (_textFieldRenderer->isMaxLengthEnabled()) {
        const int maxLength = _textFieldRenderer->getMaxLength();
        // When the new text plus the characters already held exceeds the limit, the new text is
        // cut to the limit.
        if (countCharacters(shown) + _textFieldRenderer->getCharCount() > maxLength)
            shown = firstCharacters(shown, maxLength);
    }
    if (_textFieldRenderer->isPasswordEnabled()) {
        // In password mode the text goes in through insertText, which applies the limit and draws
        // the mask again.
        _textFieldRenderer->setPasswordText(shown);
        _textFieldRenderer->setString("");
        _textFieldRenderer->insertText(shown.data(), shown.size());
    } else {
        _textFieldRenderer->setString(shown);
    }
    rendererChanged();
}

const std::string& TextField::getString() const
{
    return _textFieldRenderer->getString();
}

void TextField::setPlaceHolder(const std::string& text)
{
    _textFieldRenderer->setPlaceHolder(text);
    rendererChanged();
}

const std::string& TextField::getPlaceHolder() const
{
    return _textFieldRenderer->getPlaceHolder();
}

void TextField::setFontName(const std::string& name)
{
    _isTrueType = leaf::applyFontName(_textFieldRenderer, name, _fontSize) == leaf::FontKind::TRUE_TYPE;
    _fontName = name;
    rendererChanged();
}

void TextField::setFontSize(int size)
{
    leaf::applyFontSize(_textFieldRenderer, _isTrueType ? leaf::FontKind::TRUE_TYPE : leaf::FontKind::SYSTEM,
                        static_cast<float>(size));
    _fontSize = size;
    rendererChanged();
}

void TextField::setTouchSize(const Size& size)
{
    _touchWidth = size.width;
    _touchHeight = size.height;
}

Size TextField::getTouchSize() const
{
    return Size(_touchWidth, _touchHeight);
}

void TextField::setMaxLengthEnabled(bool enabled)
{
    // Text already held is not cut until the next setText or setMaxLength.
    _textFieldRenderer->setMaxLengthEnabled(enabled);
}

bool TextField::isMaxLengthEnabled() const
{
    return _textFieldRenderer->isMaxLengthEnabled();
}

void TextField::setMaxLength(int length)
{
    _textFieldRenderer->setMaxLength(length);
    // The current text is set again so that the new limit applies to it.
    setText(_textFieldRenderer->getString());
}

int TextField::getMaxLength() const
{
    return _textFieldRenderer->getMaxLength();
}

void TextField::setPasswordEnabled(bool enabled)
{
    _textFieldRenderer->setPasswordEnabled(enabled);
    rendererChanged();
}

bool TextField::isPasswordEnabled() const
{
    return _textFieldRenderer->isPasswordEnabled();
}

void TextField::setPasswordStyleText(const std::string& styleText)
{
    _textFieldRenderer->setPasswordStyleText(styleText);
    // Kept even when the renderer refuses it, for cloning; setText then redraws any mask.
    _passwordStyleText = styleText;
    setText(_textFieldRenderer->getString());
}

void TextField::releaseKeyboard()
{
    _textFieldRenderer->detachWithIME();
}

// ---- Touches and events -------------------------------------------------------------------

bool TextField::hitTest(const Vec2& worldPoint) const
{
    // The touch rectangle is placed so that its anchor lies on the widget's: with the anchor at
    // (0.5, 0.5) and content of 100x40, the anchor is at (50, 20), so a 200x80 area spans from
    // (-50, -20) and is centred on the widget.
    if (!_useTouchArea)
        return Widget::hitTest(worldPoint);
    // The area's anchor point lies on the widget's own.
    const Vec2 point = convertToNodeSpace(worldPoint);
    const Rect area(_anchorPointInPoints.x - _touchWidth * _anchorPoint.x,
                    _anchorPointInPoints.y - _touchHeight * _anchorPoint.y, _touchWidth, _touchHeight);
    return area.containsPoint(point);
}

bool TextField::onTouchBegan(Touch* touch, Event* event)
{
    const RetainScope keep(this);
    const bool claimed = Widget::onTouchBegan(touch, event);
    // The keyboard follows this touch's hit, whatever the base handler returned.
    if (_hit)
        _textFieldRenderer->attachWithIME();
    else
        releaseKeyboard();
    return claimed;
}

void TextField::onEnter()
{
    Widget::onEnter();
    // Schedules update every frame, which turns the renderer's flags into events.
    scheduleUpdate();
}

void TextField::update(float)
{
    const RetainScope keep(this);
    // Each kind of event is sent at most once per frame, however many times its flag was raised.
    // Each flag is cleared after its event, and inserts and deletes also refresh the content size.
    if (_textFieldRenderer->getAttachWithIME()) {
        sendEvent(EventType::ATTACH_WITH_IME);
        _textFieldRenderer->setAttachWithIME(false);
    }
    if (_textFieldRenderer->getDetachWithIME()) {
        sendEvent(EventType::DETACH_WITH_IME);
        _textFieldRenderer->setDetachWithIME(false);
    }
    if (_textFieldRenderer->getInsertText()) {
        sendEvent(EventType::INSERT_TEXT);
        _textFieldRenderer->setInsertText(false);
        rendererChanged();
    }
    if (_textFieldRenderer->getDeleteBackward()) {
        sendEvent(EventType::DELETE_BACKWARD);
        _textFieldRenderer->setDeleteBackward(false);
        rendererChanged();
    }
}

void TextField::sendEvent(EventType type)
{
    // The selector goes first and the callback second; either may be unset.
    if (_eventTarget && _eventSelector)
        (_eventTarget->*_eventSelector)(this, type);
    if (_eventCallback) {
        // A copy: the callback may replace itself.
        const EventCallback callback = _eventCallback;
        callback(this, type);
    }
}

// ---- Size and fitting ---------------------------------------------------------------------

void TextField::onSizeChanged()
{
    Widget::onSizeChanged();
    _needsFitting = true;
}

void TextField::adaptRenderers()
{
    if (!_needsFitting)
        return;
    _needsFitting = false;
    // While ignore-size is on, the wrap area is left as it was; in both cases the field is
    // centred.
    if (!_ignoreSize)
        _textFieldRenderer->setDimensions(leaf::wholePoints(_contentSize.width), leaf::wholePoints(_contentSize.height));
    _textFieldRenderer->setPosition(leaf::centreOf(_contentSize));
}

Node* TextField::getVirtualRenderer()
{
    return _textFieldRenderer;
}

Size TextField::getVirtualRendererSize() const
{
    return _textFieldRenderer->getContentSize();
}

// ---- Cloning ------------------------------------------------------------------------------

Widget* TextField::createCloneInstance()
{
    return create();
}

void TextField::copySpecialProperties(Widget* model)
{
    // A model of any other class copies nothing.
    auto* field = dynamic_cast<TextField*>(model);
    if (!field)
        return;
    UIKZTextField* source = field->_textFieldRenderer;
    // This first setText runs under the clone's own limit; the limit is copied next and the text
    // set again under it.
    setText(source->getString());
    setPlaceHolder(source->getPlaceHolder());
    setFontSize(field->_fontSize);
    setFontName(field->_fontName);
    _textFieldRenderer->setMaxLengthEnabled(source->isMaxLengthEnabled());
    _textFieldRenderer->setMaxLength(source->getMaxLength());
    setText(_textFieldRenderer->getString());
    // Password mode goes on directly, and setPasswordStyleText then calls setText, which draws the
    // mask.
    _textFieldRenderer->setPasswordEnabled(source->isPasswordEnabled());
    setPasswordStyleText(field->_passwordStyleText);
    // Pending flags are copied, so the clone may send those events on its first update.
    _textFieldRenderer->setAttachWithIME(source->getAttachWithIME());
    _textFieldRenderer->setDetachWithIME(source->getDetachWithIME());
    _textFieldRenderer->setInsertText(source->getInsertText());
    _textFieldRenderer->setDeleteBackward(source->getDeleteBackward());
    // The listeners are shared with the model, and the target is not retained.
    _eventCallback = field->_eventCallback;
    _eventTarget = field->_eventTarget;
    _eventSelector = field->_eventSelector;
    setTouchSize(field->getTouchSize());
    _useTouchArea = field->_useTouchArea;
}

} // namespace kaze::ui
