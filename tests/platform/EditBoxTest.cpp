#include "PlatformTestSupport.h"

#include "base/IMEDispatcher.h"
#include "base/Scheduler.h"
#include "base/ScriptSupport.h"
#include "platform/KZEditBoxImplIOS_objc.h"
#include "platform/Screenshot.h"
#include "platform/internal/FrameClock.h"
#include "platform/sdl/KZCustomUITextField.h"
#include "platform/sdl/KZEAGLView.h"
#include "platform/sdl/KZEventPump.h"

#include <GLES2/gl2.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace kaze;

namespace {

// An edit box that writes down what its platform half tells it and its delegate.
class RecordingEditBox : public EditBoxImpl, public EditBoxDelegate
{
public:
    EditBoxDelegate* getDelegate() const override { return hasDelegate ? const_cast<RecordingEditBox*>(this) : nullptr; }
    Ref* getEditBox() const override { return box; }
    int getScriptEditBoxHandler() const override { return handler; }
    int getMaxLength() const override { return maxLength; }
    void refreshInactiveText() override { journal.push_back("refresh"); }
    void finishEditing() override { journal.push_back("finish"); }

    void editBoxEditingDidBegin(Ref* editBox) override { journal.push_back(editBox == box ? "did-begin" : "?"); }
    void editBoxEditingDidEnd(Ref* editBox) override { journal.push_back(editBox == box ? "did-end" : "?"); }
    void editBoxTextChanged(Ref* editBox, const std::string& text) override
    {
        journal.push_back(editBox == box ? "changed:" + text : "?");
    }
    void editBoxReturn(Ref* editBox) override { journal.push_back(editBox == box ? "return" : "?"); }

    Ref* box = nullptr;
    bool hasDelegate = true;
    int handler = 0;
    int maxLength = -1;
    Journal journal;
};

// A script engine that writes common events into the edit box's journal.
class RecordingScriptEngine : public ScriptEngine
{
public:
    explicit RecordingScriptEngine(Journal* journal)
        : _journal(journal)
    {
    }
    void removeScriptObjectByObject(Ref*) override {}
    void removeScriptHandler(int) override {}
    int sendEvent(ScriptEvent* event) override
    {
        if (event->type == kCommonEvent) {
            const auto* data = static_cast<CommonScriptData*>(event->data);
            _journal->push_back("script " + std::to_string(data->handler) + " " + data->eventName
                                + (data->eventSourceClassName[0] == '\0' ? "" : " class?"));
        }
        return 0;
    }
    void setCalledFromScript(bool) override {}
    bool isCalledFromScript() override { return false; }

private:
    Journal* _journal;
};

// The keyboard of a phone in portrait: the lower 216 of 480 points.
KZKeyboardNotification phoneKeyboard(KZKeyboardNotification::Name name)
{
    KZKeyboardNotification notification;
    notification.name = name;
    notification.beginFrame = Rect(0, 480, 320, 216);
    notification.endFrame = Rect(0, 264, 320, 216);
    notification.duration = 0.25;
    return notification;
}

// A headless EAGL view of `width` x `height` points at `scale` under a stand-in Director whose GL
// view shows a design area of the same size in points.
class EditBoxTest : public EngineContextTest
{
protected:
    void makeView(float width, float height, float scale)
    {
        view = makeTestEAGLView(width, height, scale);
        ASSERT_NE(view, nullptr);
        director.scheduler = scheduler;
        director.view = GLView::createWithEAGLView(view);
        director.view->retain();
        director.view->setDesignResolutionSize(width, height, ResolutionPolicy::EXACT_FIT);
        FrameClock::setCurrent(&clock);
    }

    void TearDown() override
    {
        FrameClock::setCurrent(nullptr);
        ScriptEngineManager::destroyInstance();
        EngineContextTest::TearDown();
    }

    ScopedPlatformDirector director;
    KZEAGLView* view = nullptr;
    ManualFrameClock clock;
};

} // namespace

TEST_F(EditBoxTest, EditingEventsArriveInTheirOrder)
{
    makeView(320, 480, 2);
    RecordingEditBox box;
    box.box = view; // any object stands for the edit box
    box.handler = 7;
    ScriptEngineManager::getInstance()->setScriptEngine(new RecordingScriptEngine(&box.journal));

    KZEditBoxImplIOS_objc edit(Rect(10, 20, 200, 30), &box);
    KZCustomUITextField* field = edit.getTextField();
    EXPECT_TRUE(field->isHidden());
    EXPECT_FLOAT_EQ(field->getFontSize(), 20.0f);
    EXPECT_EQ(field->getTextColor(), Color3B::WHITE);
    EXPECT_FALSE(edit.isEditState());

    IMEListener keyboard;
    edit.openKeyboard();
    EXPECT_EQ(field->getSuperview(), view);
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(edit.isEditState());
    EXPECT_TRUE(SDL_IsTextInputActive());
    EXPECT_EQ(keyboard.journal, (Journal{"will-show", "did-show"}));

    // SDL's text and editing keys, through the view's text input and the IME dispatcher.
    EXPECT_TRUE(KZEventPump::handleEvent(textEvent(SDL_TEXTINPUT, "ab")));
    EXPECT_TRUE(KZEventPump::handleEvent(keyDown(SDLK_BACKSPACE)));
    EXPECT_TRUE(KZEventPump::handleEvent(keyDown(SDLK_RETURN)));
    EXPECT_EQ(field->getText(), "a");
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(edit.isEditState());
    EXPECT_FALSE(SDL_IsTextInputActive());
    EXPECT_EQ(keyboard.journal, (Journal{"will-show", "did-show", "will-hide", "did-hide"}));
    EXPECT_EQ(box.journal, (Journal{"did-begin", "script 7 began", "changed:ab", "script 7 changed", "changed:a",
                                    "script 7 changed", "refresh", "did-end", "return", "script 7 ended",
                                    "script 7 return", "finish"}));

    // Without a handler, or without an edit box, no script event goes out; without a delegate
    // the edit box still hears the end.
    for (const bool withBox : {false, true}) {
        SCOPED_TRACE(withBox);
        box.journal.clear();
        box.box = withBox ? view : nullptr;
        box.handler = withBox ? 0 : 7;
        box.hasDelegate = false;
        edit.openKeyboard();
        KZEventPump::handleEvent(textEvent(SDL_TEXTINPUT, "c"));
        edit.closeKeyboard();
        EXPECT_EQ(box.journal, (Journal{"refresh", "finish"}));
        EXPECT_EQ(field->getSuperview(), nullptr);
    }

    // With no script engine installed the script events go nowhere, and nothing breaks.
    ScriptEngineManager::getInstance()->removeScriptEngine();
    box.journal.clear();
    box.box = view;
    box.handler = 7;
    box.hasDelegate = true;
    edit.openKeyboard();
    edit.closeKeyboard();
    EXPECT_EQ(box.journal, (Journal{"did-begin", "refresh", "did-end", "return", "finish"}));
}

TEST_F(EditBoxTest, TheLongestTextIsCountedInUTF16Units)
{
    makeView(320, 480, 2);
    RecordingEditBox box;
    box.hasDelegate = false;
    KZEditBoxImplIOS_objc edit(Rect(10, 20, 200, 30), &box);
    KZCustomUITextField* field = edit.getTextField();

    struct Case
    {
        const char* what;
        int maxLength;
        const char* before;
        const char* typed; // null: Backspace
        const char* after;
    };
    const Case cases[] = {
        {"two more past five", 5, "abcd", "ef", "abcd"},
        {"one more up to five", 5, "abcd", "e", "abcde"},
        {"a pair of units fills the last two", 5, "abc", "\xF0\x9F\x98\x80", "abc\xF0\x9F\x98\x80"},
        {"a pair of units does not fit in one", 5, "abcd", "\xF0\x9F\x98\x80", "abcd"},
        {"three bytes of UTF-8 are one unit", 2, "\xE5\x86\x86", "\xE5\x86\x86", "\xE5\x86\x86\xE5\x86\x86"},
        {"deleting at the limit", 3, "abc", nullptr, "ab"},
        {"deleting a pair deletes both units", 5, "a\xF0\x9F\x98\x80", nullptr, "a"},
        {"negative is unlimited", -1, "abcdefgh", "ijklmnop", "abcdefghijklmnop"},
        {"already past the limit, typing is refused", 2, "abc", "d", "abc"},
    };
    edit.openKeyboard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box.maxLength = c.maxLength;
        field->setText(c.before);
        if (c.typed != nullptr)
            field->insertText(c.typed, std::strlen(c.typed));
        else
            field->deleteBackward();
        EXPECT_EQ(field->getText(), c.after);
    }
    edit.closeKeyboard();
}

TEST_F(EditBoxTest, KeyboardNotificationsShiftTheViewAndTouchesTakeTheKeyboardBack)
{
    makeView(320, 480, 2);
    RecordingEditBox box;
    box.hasDelegate = false;
    KZEditBoxImplIOS_objc first(Rect(10, 400, 200, 30), &box);
    KZEditBoxImplIOS_objc second(Rect(10, 300, 200, 30), &box);
    IMEListener keyboard;

    // A phone keyboard, posted as the platform would: design points reach the listeners.
    KZEAGLView::postKeyboardNotification(phoneKeyboard(KZKeyboardNotification::Name::WILL_SHOW));
    KZEAGLView::postKeyboardNotification(phoneKeyboard(KZKeyboardNotification::Name::DID_SHOW));
    EXPECT_EQ(keyboard.journal, (Journal{"will-show", "did-show"}));
    EXPECT_EQ(keyboard.shown.end.origin.y, 0.0f);
    EXPECT_EQ(keyboard.shown.end.size.height, 216.0f);
    EXPECT_TRUE(view->getTextInput().isKeyboardShown());

    // The edit box asks for the view to clear the keyboard: the frame moves up over the time.
    first.doAnimationWhenKeyboardMoveWithDuration(0.25f, 100);
    clock.advance(125000);
    view->drawSubviews();
    EXPECT_FLOAT_EQ(view->getFrame().origin.y, -50.0f);
    clock.advance(200000);
    view->drawSubviews();
    EXPECT_FLOAT_EQ(view->getFrame().origin.y, -100.0f);
    EXPECT_TRUE(view->getFrame().size.equals(Size(320, 480)));
    // A window point (pixels of a window twice the view's points) now lies that much lower in
    // the view.
    EXPECT_TRUE(view->convertWindowPointToView(10, 10).equals(Vec2(5, 105)));
    // A negative distance counts as none: back where the view was made.
    first.doAnimationWhenKeyboardMoveWithDuration(0, -30);
    EXPECT_TRUE(view->getFrame().equals(Rect(0, 0, 320, 480)));

    // Choosing a second box while the keyboard is up posts the stored will-show again on the
    // next turn of the frame loop, so the view can be shifted for it.
    KZEAGLView::postKeyboardNotification(phoneKeyboard(KZKeyboardNotification::Name::WILL_HIDE));
    KZEAGLView::postKeyboardNotification(phoneKeyboard(KZKeyboardNotification::Name::DID_HIDE));
    EXPECT_FALSE(view->getTextInput().isKeyboardShown());
    first.openKeyboard();
    scheduler->update(0.016f);
    EXPECT_EQ(keyboard.journal.back(), "did-show") << "the first box took a keyboard that was down";
    keyboard.journal.clear();
    second.openKeyboard();
    EXPECT_TRUE(second.getTextField()->isFirstResponder());
    EXPECT_FALSE(first.getTextField()->isFirstResponder());
    EXPECT_FALSE(first.isEditState());
    EXPECT_TRUE(keyboard.journal.empty());
    scheduler->update(0.016f);
    EXPECT_EQ(keyboard.journal, (Journal{"will-show"}));

    // A touch that begins while the keyboard is shown takes it from the field holding it.
    view->touchesBegan({KZPlatformTouch{1, 20, 20}});
    EXPECT_FALSE(second.getTextField()->isFirstResponder());
    EXPECT_FALSE(view->isFirstResponder());
    EXPECT_FALSE(view->getTextInput().isKeyboardShown());
    view->touchesEnded({KZPlatformTouch{1, 20, 20}});
}

namespace {

// Pixels of the whole frame, top row first, as RGBA.
class Frame
{
public:
    Frame(int width, int height)
        : _width(width)
        , _pixels(readFramebufferPixels(width, height))
    {
    }
    Color4B at(int x, int y) const
    {
        const uint8_t* p = &_pixels[(static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x)) * 4];
        return Color4B(p[0], p[1], p[2], p[3]);
    }
    // Pixels inside the rectangle whose red is above 128 (the background has none).
    int bright(int left, int top, int right, int bottom) const
    {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                count += at(x, y).r > 128 ? 1 : 0;
        return count;
    }
    // The rightmost column with a bright pixel in the rows, or -1.
    int rightmostBright(int top, int bottom) const
    {
        for (int x = _width - 1; x >= 0; --x)
            if (bright(x, top, x + 1, bottom) > 0)
                return x;
        return -1;
    }

private:
    int _width;
    std::vector<uint8_t> _pixels;
};

void clearBlue(int width, int height)
{
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

} // namespace

TEST_F(EditBoxTest, TheTextFieldDrawsItsTextAndCaretOverTheContent)
{
    makeView(160, 120, 1);
    KZCustomUITextField field(Rect(10, 10, 140, 40));
    field.setTextColor(Color3B::WHITE);
    field.setFontSize(24);
    field.setText("HH");
    view->addSubview(&field);
    // Text sits inside the frame less an inset of 5 points: x 15 to 145, y 15 to 45.
    const auto outside = [](const Frame& frame) {
        return frame.bright(0, 0, 160, 15) + frame.bright(0, 45, 160, 120) + frame.bright(0, 0, 15, 120)
            + frame.bright(145, 0, 160, 120);
    };

    field.setHidden(true);
    clearBlue(160, 120);
    view->drawSubviews();
    EXPECT_EQ(Frame(160, 120).bright(0, 0, 160, 120), 0) << "a hidden field draws nothing";

    field.setHidden(false);
    clearBlue(160, 120);
    view->drawSubviews();
    const Frame idle(160, 120);
    EXPECT_GT(idle.bright(15, 15, 145, 45), 40);
    EXPECT_EQ(outside(idle), 0);
    EXPECT_EQ(idle.at(100, 30), Color4B::BLUE) << "a clear background";
    const int textEnd = idle.rightmostBright(15, 45);
    ASSERT_GT(textEnd, 15);

    // Holding the keyboard, a caret stands just after the text, a column of the text colour.
    ASSERT_TRUE(field.becomeFirstResponder());
    clearBlue(160, 120);
    view->drawSubviews();
    const Frame editing(160, 120);
    const int caret = editing.rightmostBright(15, 45);
    EXPECT_GT(caret, textEnd);
    EXPECT_LE(caret, textEnd + 6);
    EXPECT_GE(editing.bright(caret, 15, caret + 1, 45), 25);

    // Text wider than the field scrolls so that its end and the caret show, and stays inside.
    field.setText("HHHHHHHHHHHHHHHHHHHH");
    clearBlue(160, 120);
    view->drawSubviews();
    const Frame wide(160, 120);
    EXPECT_EQ(wide.rightmostBright(15, 45), 144);
    EXPECT_EQ(outside(wide), 0);
    field.resignFirstResponder();

    // A shifted view shows its content and its fields moved: a red band at rows 90 to 100 and
    // the field go up 20 pixels, and black comes in below.
    field.setText("HH");
    clearBlue(160, 120);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 20, 160, 10); // rows 90 to 100 from the top
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    view->doAnimationWhenKeyboardMoveWithDuration(0, 20);
    view->drawSubviews();
    const Frame shifted(160, 120);
    EXPECT_EQ(shifted.at(80, 75), Color4B::RED);
    EXPECT_EQ(shifted.at(80, 95), Color4B::BLUE);
    EXPECT_EQ(shifted.at(80, 110), Color4B::BLACK);
    EXPECT_EQ(shifted.rightmostBright(0, 25), textEnd);
    EXPECT_EQ(shifted.bright(0, 25, 160, 70), 0);
    view->doAnimationWhenKeyboardMoveWithDuration(0, 0);
    view->removeSubview(&field);
}

TEST_F(EditBoxTest, DrawingOverTheContentLeavesTheEnginesGLStateAsItWas)
{
    makeView(160, 120, 1);
    KZCustomUITextField field(Rect(10, 10, 140, 40));
    field.setText("x");
    view->addSubview(&field);

    // Some state of the engine's own.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(8));
    glEnableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    glScissor(1, 2, 3, 4);
    glViewport(5, 6, 70, 80);
    glClearColor(0.25f, 0.5f, 0.75f, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

    const auto integers = [](GLenum name, int count) {
        std::vector<GLint> values(static_cast<size_t>(count));
        glGetIntegerv(name, values.data());
        return values;
    };
    const auto snapshot = [&] {
        std::vector<GLint> state;
        for (GLenum name : {GL_CURRENT_PROGRAM, GL_ACTIVE_TEXTURE, GL_TEXTURE_BINDING_2D, GL_ARRAY_BUFFER_BINDING,
                            GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_UNPACK_ALIGNMENT})
            state.push_back(integers(name, 1)[0]);
        for (GLint v : integers(GL_SCISSOR_BOX, 4))
            state.push_back(v);
        for (GLint v : integers(GL_VIEWPORT, 4))
            state.push_back(v);
        state.push_back(glIsEnabled(GL_BLEND));
        state.push_back(glIsEnabled(GL_SCISSOR_TEST));
        GLint attribute[4] = {};
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &attribute[0]);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &attribute[1]);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &attribute[2]);
        glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &attribute[3]);
        state.insert(state.end(), attribute, attribute + 4);
        void* pointer = nullptr;
        glGetVertexAttribPointerv(0, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        state.push_back(static_cast<GLint>(reinterpret_cast<intptr_t>(pointer)));
        GLfloat clear[4] = {};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        for (GLfloat c : clear)
            state.push_back(static_cast<GLint>(c * 1000));
        return state;
    };
    const std::vector<GLint> before = snapshot();
    view->drawSubviews();
    view->doAnimationWhenKeyboardMoveWithDuration(0, 10);
    view->drawSubviews();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    view->doAnimationWhenKeyboardMoveWithDuration(0, 0);
    view->removeSubview(&field);
    glDeleteBuffers(1, &buffer);
    glDeleteTextures(1, &texture);
}
