/*
 * Drives a TextField with the fixture's scene, fingers and frames, and types into it through the
 * shared IMEDispatcher. Each test then reads three things: the stored string, what the renderer
 * draws, and the event names the callback writes into the journal. The string changes at once, but
 * attach, detach, insert and delete are reported one frame later, at most one of each kind per
 * frame. On top of that the tests fix the newline rule, the character-wise length limit, the
 * password mask, the touch area and what a clone keeps.
 */
#include "ui/TextField.h"

#include "base/IMEDispatcher.h"
#include "ui/LeafTestSupport.h"

#include <gmock/gmock.h>

using namespace kaze;
using namespace kaze::ui;
using namespace leaftest;
using ::testing::ElementsAre;
using Type = TextField::EventType;

namespace {

// U+25771, a character of the game's own money units: four bytes in UTF-8.
const std::string kFourByte = "\xF0\xA5\x9D\xB1";
// U+4E00 and U+4E8C: three bytes each.
const std::string kOne = "\xE4\xB8\x80";
const std::string kTwo = "\xE4\xBA\x8C";

// Gives each event type the word the journals expect; a value outside the four cases gives "?".
const char* name(Type type)
{
    switch (type) {
    case Type::ATTACH_WITH_IME: return "attach";
    case Type::DETACH_WITH_IME: return "detach";
    case Type::INSERT_TEXT: return "insert";
    case Type::DELETE_BACKWARD: return "delete";
    }
    return "?";
}

class TextFieldTest : public LeafTest
{
protected:
    // A 100 x 30 field centred at (160, 240) whose events go into the journal.
    TextField* field()
    {
        // Content adapting is turned off first so the 100 x 30 size sticks. Each call adds a new
        // field, so tests that make several at one spot remove the old one first.
        TextField* f = TextField::create();
        f->ignoreContentAdaptWithSize(false);
        f->setContentSize(Size(100, 30));
        f->setPosition(Vec2(160, 240));
        f->setEventCallback([this](Ref*, Type type) { journal.push_back(name(type)); });
        scene->addChild(f);
        return f;
    }

    // The exact byte count is passed, so multi-byte UTF-8 text goes in whole. With no field
    // attached the input changes nothing, as the first test checks.
    static void type(const std::string& text) { IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.data(), text.size()); }
    static void backspace() { IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward(); }
    // What the renderer shows, which is not always the input.
    static std::string shown(TextField* f) { return f->getRenderer()->Label::getString(); }

    void tap(float x, float y)
    {
        press(x, y);
        release(x, y);
    }

    // Attaches the keyboard and forgets the events so far.
    void focus(TextField* f)
    {
        // The field's position is its centre, so the tap lands inside; the frame lets the attach
        // event arrive before the journal is emptied.
        tap(f->getPositionX(), f->getPositionY());
        frames();
        journal.clear();
    }
};

} // namespace

TEST_F(TextFieldTest, InputMethodStepsArriveAsEventsOneFrameLater)
{
    TextField* f = field();
    EXPECT_TRUE(f->isTouchEnabled());
    EXPECT_EQ(shown(f), "input words here");
    EXPECT_EQ(f->getRenderer()->getTextColor(), Color4B(127, 127, 127, 255));
    EXPECT_FLOAT_EQ(f->getRenderer()->getSystemFontSize(), 20.0f);
    EXPECT_EQ(f->getFontSize(), 10);

    tap(160, 240);
    EXPECT_TRUE(journal.empty()) << "not before the next frame";
    frames();
    EXPECT_THAT(journal, ElementsAre("attach"));

    // Worked: "ab", one backspace and "c" leave "ac" at once, yet the next frame brings a single
    // insert and a single delete for all three calls.
    type("ab");
    backspace();
    type("c");
    EXPECT_EQ(f->getString(), "ac");
    EXPECT_THAT(journal, ElementsAre("attach"));
    frames();
    EXPECT_THAT(journal, ElementsAre("attach", "insert", "delete")) << "one event a kind per frame";
    // A reported change is not reported again on later frames.
    frames();
    EXPECT_EQ(journal.size(), 3u);

    // The legacy target hears each event before the callback.
    Recorder recorder(&journal);
    f->setEventTarget(&recorder, static_cast<TextField::EventSelector>(&Recorder::onEvent<Type>));
    journal.clear();
    tap(10, 10); // anywhere else gives the keyboard back
    frames();
    EXPECT_THAT(journal, ElementsAre("target 1", "detach"));
    type("zzz");
    EXPECT_EQ(f->getString(), "ac") << "detached: the text goes nowhere";
}

TEST_F(TextFieldTest, ALoneNewlineDetachesWithoutAnInsertion)
{
    TextField* f = field();
    focus(f);
    // The frame reports the detach first and the earlier insertion after it, and the newline
    // itself never reaches the string.
    type("hi");
    type("\n");
    frames();
    EXPECT_THAT(journal, ElementsAre("detach", "insert"));
    EXPECT_EQ(f->getString(), "hi");

    journal.clear();
    focus(f);
    // With nothing typed since attaching, the newline gives a detach and no insert.
    type("\n");
    frames();
    EXPECT_THAT(journal, ElementsAre("detach"));
}

TEST_F(TextFieldTest, MaxLengthCutsTypedAndSetTextAtCharacterBoundaries)
{
    struct Case
    {
        const char* name;
        std::string before;
        std::string typed;
        int maxLength;
        std::string kept;
    };
    // The limit counts characters, not bytes. Worked: "a", a four-byte character and "b" are six
    // bytes, and a limit of 2 keeps "a" plus the four-byte character, five bytes.
    const Case cases[] = {
        {"ASCII", "", "abc", 2, "ab"},
        {"three bytes a character", "", kOne + kTwo + kOne, 2, kOne + kTwo},
        {"four bytes a character", "", kFourByte + kFourByte + kFourByte, 2, kFourByte + kFourByte},
        {"two bytes a character", "", "\xC3\xA9\xC3\xA8\xC3\xAA", 2, "\xC3\xA9\xC3\xA8"},
        {"mixed", "", "a" + kFourByte + "b", 2, "a" + kFourByte},
        {"after text already there", "x", kFourByte + kFourByte, 2, "x" + kFourByte},
        {"seven into five", "", "abcdefg", 5, "abcde"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextField* typedInto = field();
        typedInto->setMaxLengthEnabled(true);
        typedInto->setMaxLength(c.maxLength);
        typedInto->setText(c.before);
        // Focusing empties the journal, so the single expected insert comes from the typing alone.
        focus(typedInto);
        type(c.typed);
        EXPECT_EQ(typedInto->getString(), c.kept);
        frames();
        EXPECT_THAT(journal, ElementsAre("insert"));
        // Full: more typing inserts nothing and tells nothing.
        journal.clear();
        type(kFourByte);
        frames();
        EXPECT_EQ(typedInto->getString(), c.kept);
        EXPECT_TRUE(journal.empty());
        // Removed so the next field, at the same spot, is the only one a tap can reach.
        typedInto->removeFromParent();

        // Set as a whole (into an empty field) it is cut the same way.
        TextField* set = field();
        set->setMaxLengthEnabled(true);
        set->setMaxLength(c.maxLength);
        set->setText(c.before + c.typed);
        EXPECT_EQ(set->getString(), c.kept);
        set->removeFromParent();
        journal.clear();
    }

    // A new, shorter limit cuts the current text; turning the limit on does not.
    TextField* f = field();
    f->setText(kFourByte + kOne + "abc");
    f->setMaxLengthEnabled(true);
    EXPECT_EQ(f->getString(), kFourByte + kOne + "abc");
    f->setMaxLength(1);
    // Only whole characters are kept, so a limit of 1 leaves the four bytes of the first
    // character.
    EXPECT_EQ(f->getString(), kFourByte);
}

TEST_F(TextFieldTest, PasswordMaskShowsAtOnceAndFollowsItsStyleRules)
{
    TextField* f = field();
    f->setText("abc");
    f->setPasswordEnabled(true);
    EXPECT_EQ(shown(f), "***") << "masked at once";
    EXPECT_EQ(f->getString(), "abc");
    f->setPasswordEnabled(false);
    EXPECT_EQ(shown(f), "abc");

    f->setPasswordEnabled(true);
    focus(f);
    // The mask draws one symbol per character. "abc", one four-byte character and "d" make five,
    // and a backspace takes one whole character away.
    type(kFourByte + "d");
    EXPECT_EQ(shown(f), "*****");
    EXPECT_EQ(f->getString(), "abc" + kFourByte + "d");
    backspace();
    EXPECT_EQ(shown(f), "****");

    struct Case
    {
        const char* name;
        std::string style;
        std::string mask;
    };
    // Only "#" and "~" are drawn as given; the other styles fall back to "*". The cases run in
    // order, so the field ends with "~".
    const Case cases[] = {
        {"two characters", "##", "****"},
        {"a space", " ", "****"},
        {"empty", "", "****"},
        {"DEL", "\x7F", "****"},
        {"not ASCII", "\xC3\xA9", "****"},
        {"a number sign", "#", "####"},
        {"a tilde", "~", "~~~~"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f->setPasswordStyleText(c.style);
        EXPECT_EQ(shown(f), c.mask);
        EXPECT_EQ(f->getPasswordStyleText(), c.style) << "kept by the widget all the same";
    }

    // Emptied, the field shows its place-holder, not an empty mask.
    for (int i = 0; i < 4; ++i)
        backspace();
    EXPECT_EQ(shown(f), "input words here");
}

TEST_F(TextFieldTest, TouchAreaAndCloneKeepEverySetting)
{
    TextField* f = field();
    f->setTouchSize(Size(200, 100));
    f->setTouchAreaEnabled(true);
    // The area is centred where the content is: 60..260 by 190..290.
    tap(240, 270); // outside the 100 x 30 content, inside the 200 x 100 area
    frames();
    EXPECT_THAT(journal, ElementsAre("attach"));
    tap(270, 240); // outside both
    frames();
    EXPECT_THAT(journal, ElementsAre("attach", "detach"));
    journal.clear();

    f->setPlaceHolder("name");
    f->setFontName("DejaVu Sans");
    f->setFontSize(14);
    f->setMaxLengthEnabled(true);
    f->setMaxLength(3);
    // The limit is on before the text is set, so "secret" is stored as "sec", and that is what the
    // clone copies.
    f->setText("secret");
    f->setPasswordEnabled(true);
    f->setPasswordStyleText("#");

    auto* copy = dynamic_cast<TextField*>(f->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getString(), "sec");
    EXPECT_EQ(shown(copy), "###");
    EXPECT_EQ(copy->getPlaceHolder(), "name");
    EXPECT_EQ(copy->getFontName(), "DejaVu Sans");
    EXPECT_EQ(copy->getFontSize(), 14);
    EXPECT_FLOAT_EQ(copy->getRenderer()->getSystemFontSize(), 14.0f);
    EXPECT_TRUE(copy->isMaxLengthEnabled());
    EXPECT_EQ(copy->getMaxLength(), 3);
    EXPECT_TRUE(copy->isPasswordEnabled());
    EXPECT_EQ(copy->getPasswordStyleText(), "#");
    EXPECT_TRUE(copy->getTouchSize().equals(Size(200, 100)));
    EXPECT_TRUE(copy->isTouchAreaEnabled());

    // The clone hears the same listener once it is in the scene.
    f->removeFromParent();
    copy->setPosition(Vec2(160, 240));
    scene->addChild(copy);
    frames(); // the insertion the model had not yet reported
    EXPECT_THAT(journal, ElementsAre("insert"));
    journal.clear();
    // This point is outside the content but inside the area, so the clone copied the touch size
    // along with its flag.
    tap(240, 270);
    frames();
    EXPECT_THAT(journal, ElementsAre("attach"));
}
