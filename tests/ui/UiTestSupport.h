/*
 * Gives widget tests a Director fixture stepped by hand and a probe widget that writes its look
 * changes and touch events into a journal the test owns. With that journal a test can check the
 * exact order of what happened. Each frame's capture includes a ClipState, which reads the
 * stencil, depth-write, scissor and colour-mask state and compares it with ==. The small helpers
 * name touch types with the journal's words and compare or print colours by RGB alone.
 */
#pragma once

#include "2d/EventDispatcher.h"
#include "2d/Layer.h"
#include "2d/Scene.h"
#include "base/EventCustom.h"
#include "base/EventListenerCustom.h"
#include "director/Director.h"
#include "platform/GLView.h"
#include "support/DirectorFixture.h"
#include "support/GLTestContext.h"
#include "ui/Widget.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace uitest {

using kaze::ui::Widget;
using TouchType = Widget::TouchEventType;

// Returns the word the journals expect; a value outside the four cases gives "?".
inline const char* name(TouchType type)
{
    switch (type) {
    case TouchType::BEGAN: return "began";
    case TouchType::MOVED: return "moved";
    case TouchType::ENDED: return "ended";
    case TouchType::CANCELED: return "canceled";
    }
    return "?";
}

// A widget that writes its looks and touch events into a journal, with a size of its own.
class ProbeWidget : public Widget
{
public:
    // The journal is stored before init, so looks set during init already reach it; tests clear
    // the journal after creating. Adapting is turned off so the size sticks. The callback captures
    // the pointer by value and skips a null one.
    static ProbeWidget* create(std::vector<std::string>* journal, const kaze::Size& size = kaze::Size(40, 40))
    {
        auto* widget = new ProbeWidget();
        widget->_journal = journal;
        widget->init();
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(size);
        widget->setTouchEnabled(true);
        widget->setTouchCallback([journal](kaze::Ref*, TouchType type) {
            if (journal)
                journal->push_back(std::string("callback ") + name(type));
        });
        widget->autorelease();
        return widget;
    }

    // The legacy target's member function.
    void onTouch(kaze::Ref*, TouchType type)
    {
        if (_journal)
            _journal->push_back(std::string("target ") + name(type));
    }

protected:
    void onPressStateChangedToNormal() override { note("look normal"); }
    void onPressStateChangedToPressed() override { note("look pressed"); }
    void onPressStateChangedToDisabled() override { note("look disabled"); }
    // A clone has no journal. The note helper, onTouch and the callback all check for null, so a
    // clone writes nothing.
    Widget* createCloneInstance() override { return create(nullptr); }

private:
    void note(const char* text)
    {
        if (_journal)
            _journal->push_back(text);
    }
    // Not owned; the vector must outlive the widget's last event.
    std::vector<std::string>* _journal = nullptr;
};

// The GL state a clipping widget must give back when it is done.
struct ClipState
{
    GLboolean stencilTest = GL_FALSE;
    GLint stencilFunc = 0, stencilRef = 0, stencilValueMask = 0, stencilWriteMask = 0;
    GLint stencilFail = 0, stencilPassDepthFail = 0, stencilPassDepthPass = 0;
    GLboolean depthWriteMask = GL_FALSE;
    GLboolean scissorTest = GL_FALSE;
    GLint scissorBox[4] = {};
    GLboolean colorMask[4] = {};

    static ClipState read()
    {
        ClipState s;
        s.stencilTest = glIsEnabled(GL_STENCIL_TEST);
        glGetIntegerv(GL_STENCIL_FUNC, &s.stencilFunc);
        glGetIntegerv(GL_STENCIL_REF, &s.stencilRef);
        glGetIntegerv(GL_STENCIL_VALUE_MASK, &s.stencilValueMask);
        glGetIntegerv(GL_STENCIL_WRITEMASK, &s.stencilWriteMask);
        glGetIntegerv(GL_STENCIL_FAIL, &s.stencilFail);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &s.stencilPassDepthFail);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &s.stencilPassDepthPass);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthWriteMask);
        s.scissorTest = glIsEnabled(GL_SCISSOR_TEST);
        glGetIntegerv(GL_SCISSOR_BOX, s.scissorBox);
        glGetBooleanv(GL_COLOR_WRITEMASK, s.colorMask);
        return s;
    }

    // Compares every field, the four scissor and colour-mask entries first.
    bool operator==(const ClipState& o) const
    {
        for (int i = 0; i < 4; ++i) {
            if (scissorBox[i] != o.scissorBox[i] || colorMask[i] != o.colorMask[i])
                return false;
        }
        return stencilTest == o.stencilTest && stencilFunc == o.stencilFunc && stencilRef == o.stencilRef
            && stencilValueMask == o.stencilValueMask && stencilWriteMask == o.stencilWriteMask
            && stencilFail == o.stencilFail && stencilPassDepthFail == o.stencilPassDepthFail
            && stencilPassDepthPass == o.stencilPassDepthPass && depthWriteMask == o.depthWriteMask
            && scissorTest == o.scissorTest;
    }
};

// A Director on a headless 320 x 480 GL view (one pixel a point, origin bottom-left), a running
// scene, frames of 1/60 s stepped by hand and fingers that reach the widgets through the GL
// view as the platform's touches do. Each frame, after the renderer has drawn and before the
// buffers swap, the picture and the GL clipping state are kept for the test to read.
class UiTest : public DirectorFixture
{
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 480;
    static constexpr double kFrame = 1.0 / 60;

    // A fatal failure in SetUp stops gtest from running the test body, so no test runs without a
    // GL context and view.
    void SetUp() override
    {
        ASSERT_TRUE(context.isReady());
        DirectorFixture::SetUp();
        kaze::GLView* view = kaze::GLView::createWithEAGLView(context.view());
        ASSERT_NE(view, nullptr);
        director->setOpenGLView(view);
        // EXACT_FIT at the context's own 320 x 480 makes one design point one pixel.
        view->setDesignResolutionSize(kWidth, kHeight, kaze::ResolutionPolicy::EXACT_FIT);
        director->setDisplayStats(false);
        // Runs after every draw and replaces the last frame's picture and state.
        afterDraw = director->getEventDispatcher()->addCustomEventListener(
            kaze::Director::EVENT_AFTER_DRAW, [this](kaze::EventCustom*) {
                pixels = context.readPixels();
                stateAfterFrame = ClipState::read();
            });
        scene = kaze::Scene::create();
        director->runWithScene(scene);
        step(kFrame); // the first step only starts the clock
        step(kFrame);
    }

    // Each step advances the clock by dt, 1/60 s unless another value is given.
    void frames(int count = 1, double dt = kFrame)
    {
        for (int i = 0; i < count; ++i)
            step(dt);
    }

    // One finger at a design point.
    void touch(const char* phase, float x, float y, intptr_t id = 1)
    {
        kaze::GLView* view = director->getOpenGLView();
        float xs[] = {x};
        // The GL view takes y downward from the top, so design y 100 becomes 380.
        float ys[] = {static_cast<float>(kHeight) - y};
        intptr_t ids[] = {id};
        const std::string p = phase;
        // Any phase other than "began", "moved" or "cancelled" ends the touch. The phase here is
        // spelled "cancelled", while the journals write "canceled".
        if (p == "began")
            view->handleTouchesBegin(1, ids, xs, ys);
        else if (p == "moved")
            view->handleTouchesMove(1, ids, xs, ys);
        else if (p == "cancelled")
            view->handleTouchesCancel(1, ids, xs, ys);
        else
            view->handleTouchesEnd(1, ids, xs, ys);
    }
    void press(float x, float y) { touch("began", x, y); }
    void moveTo(float x, float y) { touch("moved", x, y); }
    void release(float x, float y) { touch("ended", x, y); }
    void cancel(float x, float y) { touch("cancelled", x, y); }

    // The last frame's pixel at a design point.
    kaze::Color4B pixel(int x, int y) const
    {
        // The buffer holds rows from the top down, four bytes per pixel. Design (0, 0) is row 479,
        // starting at byte 479 x 320 x 4 = 613120.
        const size_t row = static_cast<size_t>(kHeight - 1 - y);
        const size_t at = (row * kWidth + static_cast<size_t>(x)) * 4;
        // A point past the buffer, or no captured frame at all, gives transparent black instead of
        // reading out of range.
        if (at + 3 >= pixels.size())
            return kaze::Color4B(0, 0, 0, 0);
        return kaze::Color4B(pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]);
    }

    static kaze::LayerColor* colorSquare(const kaze::Color4B& color, float x, float y, float w, float h)
    {
        kaze::LayerColor* layer = kaze::LayerColor::createWithColor(color, w, h);
        layer->setPosition(kaze::Vec2(x, y));
        return layer;
    }

    // A member, so it is built with the fixture's 320 x 480 before SetUp checks it.
    GLTestContext context{kWidth, kHeight};
    kaze::Scene* scene = nullptr;
    kaze::EventListenerCustom* afterDraw = nullptr;
    std::vector<uint8_t> pixels;
    ClipState stateAfterFrame;
};

// Colours compared by their RGB bytes.
inline bool sameColor(const kaze::Color4B& a, const kaze::Color4B& b)
{
    // Alpha is left out, so colours differing only in alpha still match.
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

inline std::string describe(const kaze::Color4B& c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

} // namespace uitest
