/*
 * Drives TextFieldTTF through the IME dispatcher and through its own insert and delete calls. The
 * delegate records each text it is offered and can refuse attaching or inserting. The GL view
 * records each keyboard state it is asked for. SetUp creates a field with the placeholder name in
 * a 20-point font, hooks in the delegate, and installs the view as the engine's GL view. The tests
 * then compare what the field holds, what its label shows and what the keyboard was told.
 */
#include "2d/TextFieldTTF.h"
#include "base/IMEDispatcher.h"
#include "platform/GLViewProtocol.h"
#include "support/EngineContextFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kaze::Color4B;
using kaze::IMEDispatcher;
using kaze::TextFieldTTF;

namespace {

// Notes every question and refuses what it is told to.
class RecordingDelegate : public kaze::TextFieldDelegate
{
public:
    // Returning true refuses, so both refuse flags start false in order to accept.
    bool onTextFieldAttachWithIME(TextFieldTTF*) override { return refuseAttach; }
    // Records the text whether or not it is refused, so inserted also shows what was turned away.
    bool onTextFieldInsertText(TextFieldTTF*, const char* text, size_t length) override
    {
        inserted.emplace_back(text, length);
        return refuseInsert;
    }
    // Records each deleted piece and never refuses it.
    bool onTextFieldDeleteBackward(TextFieldTTF*, const char* text, size_t length) override
    {
        deleted.emplace_back(text, length);
        return false;
    }

    bool refuseAttach = false;
    bool refuseInsert = false;
    std::vector<std::string> inserted;
    std::vector<std::string> deleted;
};

// The engine's GL view, noting every keyboard state it is asked for.
class KeyboardView : public kaze::GLViewProtocol
{
public:
    void end() override {}
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    // Records true for open and false for close, in call order.
    void setIMEKeyboardState(bool open) override { states.push_back(open); }

    std::vector<bool> states;
};

} // namespace

class TextFieldTTFTest : public EngineContextTest
{
protected:
    void SetUp() override
    {
        EngineContextTest::SetUp();
        field = TextFieldTTF::textFieldWithPlaceHolder("name", "DejaVu Sans", 20);
        ASSERT_NE(field, nullptr);
        field->setDelegate(&delegate);
        // view is a fixture member, so the pointer stays valid for the whole test.
        engine->glView = &view;
    }

    // What the label shows, not the input.
    std::string shown() const { return field->Label::getString(); }
    static IMEDispatcher* ime() { return IMEDispatcher::sharedDispatcher(); }

    TextFieldTTF* field = nullptr;
    RecordingDelegate delegate;
    KeyboardView view;
};

TEST_F(TextFieldTTFTest, TypingUpToANewlineAppendsAndThenDetaches)
{
    // Before any input, the label shows the placeholder in grey.
    EXPECT_EQ(shown(), "name");
    EXPECT_EQ(field->getTextColor(), Color4B(127, 127, 127, 255));
    ASSERT_TRUE(field->attachWithIME());

    // The delegate is asked about ab and the newline separately. The c after the newline is
    // dropped because the newline detaches the field.
    ime()->dispatchInsertText("ab\nc", 4);
    EXPECT_EQ(field->getString(), "ab");
    EXPECT_EQ(shown(), "ab");
    EXPECT_EQ(field->getTextColor(), Color4B::WHITE);
    EXPECT_EQ(field->getCharCount(), 2);
    EXPECT_EQ(delegate.inserted, (std::vector<std::string>{"ab", "\n"}));

    // Detached by the newline: typing goes nowhere.
    ime()->dispatchInsertText("x", 1);
    EXPECT_EQ(field->getString(), "ab");

    // A refused insertion changes nothing, and a newline with it is ignored too.
    ASSERT_TRUE(field->attachWithIME());
    delegate.refuseInsert = true;
    // The delegate refuses z, and the newline in the same text is not acted on, so the field stays
    // attached.
    ime()->dispatchInsertText("z\n", 2);
    EXPECT_EQ(field->getString(), "ab");
    ime()->dispatchInsertText("y", 1);
    EXPECT_EQ(delegate.inserted.back(), "y") << "still attached";
    field->detachWithIME();
}

TEST_F(TextFieldTTFTest, BackspaceRemovesWholeCharactersAndShowsThePlaceholderWhenEmpty)
{
    // Four bytes make two characters.
    field->insertText("a\xE3\x81\x82", 4); // a, HIRAGANA A
    EXPECT_EQ(field->getCharCount(), 2);
    // Backspace removes the last whole character, all three of its bytes, and offers them to the
    // delegate.
    field->deleteBackward();
    EXPECT_EQ(delegate.deleted, (std::vector<std::string>{"\xE3\x81\x82"}));
    EXPECT_EQ(field->getString(), "a");
    EXPECT_EQ(field->getCharCount(), 1);

    field->deleteBackward();
    EXPECT_EQ(field->getString(), "");
    EXPECT_EQ(field->getCharCount(), 0);
    EXPECT_EQ(shown(), "name");
    EXPECT_EQ(field->getTextColor(), field->getColorSpaceHolder());

    delegate.deleted.clear();
    // With nothing left, backspace does not call the delegate.
    field->deleteBackward();
    EXPECT_TRUE(delegate.deleted.empty()) << "nothing to delete";
}

TEST_F(TextFieldTTFTest, BackspaceStopsAtTheStartOfATextOfContinuationBytes)
{
    // Three continuation bytes count as zero characters. One backspace is expected to remove all
    // three together.
    field->setString(std::string("\x80\xBF\x80", 3));
    EXPECT_EQ(field->getCharCount(), 0);
    field->deleteBackward();
    ASSERT_EQ(delegate.deleted.size(), 1u);
    EXPECT_EQ(delegate.deleted[0], std::string("\x80\xBF\x80", 3));
    EXPECT_EQ(field->getString(), "");
    EXPECT_EQ(shown(), "name");
}

TEST_F(TextFieldTTFTest, SecureEntryShowsOneBulletPerByte)
{
    field->setSecureTextEntry(true);
    // Per the test name, two bytes give two bullets, while getString still returns the real bytes.
    field->insertText("\xC3\xA9", 2); // e acute
    EXPECT_EQ(shown(), "\xE2\x80\xA2\xE2\x80\xA2");
    EXPECT_EQ(field->getString(), "\xC3\xA9");
    field->setSecureTextEntry(false);
    EXPECT_EQ(shown(), "\xC3\xA9");
}

TEST_F(TextFieldTTFTest, PlaceholderAndColours)
{
    field->setPlaceHolder("who?");
    EXPECT_EQ(shown(), "who?");
    EXPECT_EQ(field->getPlaceHolder(), "who?");
    field->setTextColor(Color4B::RED);
    // The RGB setter leaves alpha at 255.
    field->setColorSpaceHolderRGB(kaze::Color3B(1, 2, 3));
    EXPECT_EQ(field->getColorSpaceHolder(), Color4B(1, 2, 3, 255));
    field->setString("x");
    EXPECT_EQ(field->getTextColor(), Color4B::RED);
    field->setPlaceHolder("other");
    EXPECT_EQ(shown(), "x") << "the placeholder waits while there is input";
}

TEST_F(TextFieldTTFTest, ADelegateCanVetoAttaching)
{
    delegate.refuseAttach = true;
    EXPECT_FALSE(field->attachWithIME());
    // After the veto, dispatched text reaches neither the field nor the delegate.
    ime()->dispatchInsertText("a", 1);
    EXPECT_EQ(field->getString(), "");
    EXPECT_TRUE(delegate.inserted.empty());
    EXPECT_TRUE(view.states.empty()) << "the keyboard stays hidden";
}

TEST_F(TextFieldTTFTest, AttachingAndDetachingShowAndHideTheKeyboardOfTheEnginesGLView)
{
    ASSERT_TRUE(field->attachWithIME());
    EXPECT_EQ(view.states, (std::vector<bool>{true}));
    ime()->dispatchInsertText("a\n", 2); // the newline detaches
    EXPECT_EQ(view.states, (std::vector<bool>{true, false}));
    // A second detach returns false and sends the keyboard nothing.
    EXPECT_FALSE(field->detachWithIME()) << "not attached";
    EXPECT_EQ(view.states, (std::vector<bool>{true, false}));

    // Without a GL view the field still attaches and detaches; only the keyboard is not asked.
    engine->glView = nullptr;
    // The field keeps its earlier a, so ab shows that both sessions append.
    ASSERT_TRUE(field->attachWithIME());
    ime()->dispatchInsertText("b", 1);
    EXPECT_EQ(field->getString(), "ab");
    EXPECT_TRUE(field->detachWithIME());
    EXPECT_EQ(view.states, (std::vector<bool>{true, false}));
}
