#include "director/ScriptedRun.h"

#include "2d/Node.h"
#include "base/Log.h"
#include "director/Director.h"
#include "platform/EventLoop.h"
#include "platform/GLView.h"
#include "platform/Screenshot.h"
#include "platform/internal/FrameClock.h"
#include "renderer/CustomCommand.h"
#include "renderer/Renderer.h"

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <utility>

namespace kaze {

namespace {

// The one finger of a script.
constexpr intptr_t kScriptTouchId = 1;

// Calls a function once the frame it was drawn in has been rendered: its command comes after
// everything the running scene queued. It is a node rather than a listener of the Director's
// after-draw event because a scene transition switches event delivery off while it runs.
class FrameCapture : public Node
{
public:
    static FrameCapture* create(std::function<void()> onRendered)
    {
        auto* node = new FrameCapture();
        node->_command.func = std::move(onRendered);
        node->autorelease();
        return node;
    }

    void draw(Renderer* renderer, const Mat4&, uint32_t) override
    {
        _command.init(_globalZOrder);
        renderer->addCommand(&_command);
    }

private:
    CustomCommand _command;
};

// A touch at a point in design points, handed to the GL view as the window's pixels.
void touch(GLView* view, ScriptAction::Kind kind, float x, float y)
{
    const Rect& viewport = view->getViewPortRect();
    const Size& design = view->getDesignResolutionSize();
    intptr_t ids[] = {kScriptTouchId};
    float xs[] = {x * view->getScaleX() + viewport.origin.x};
    float ys[] = {(design.height - y) * view->getScaleY() + viewport.origin.y};
    if (kind == ScriptAction::Kind::Down)
        view->handleTouchesBegin(1, ids, xs, ys);
    else if (kind == ScriptAction::Kind::Move)
        view->handleTouchesMove(1, ids, xs, ys);
    else
        view->handleTouchesEnd(1, ids, xs, ys);
}

void play(const ScriptAction& action)
{
    switch (action.kind) {
    case ScriptAction::Kind::Down:
    case ScriptAction::Kind::Move:
    case ScriptAction::Kind::Up:
        if (GLView* view = Director::getInstance()->getOpenGLView())
            touch(view, action.kind, action.x, action.y);
        break;
    case ScriptAction::Kind::Background:
        EventLoop::enterBackground();
        break;
    case ScriptAction::Kind::Foreground:
        EventLoop::enterForeground();
        break;
    case ScriptAction::Kind::Away:
        break;
    }
}

// The screenshot of the last step, taken after its frame was rendered and before the swap,
// which may discard the back buffer.
class LastFrame
{
public:
    LastFrame(const ScriptedRun::Options& options, const int& step)
        : _options(options)
        , _step(step)
    {
    }

    void afterDraw()
    {
        if (_options.screenshot.empty() || _step != _options.frames - 1)
            return;
        const Size size = Director::getInstance()->getOpenGLView()->getFrameSize();
        if (saveFramebufferToPNG(_options.screenshot, static_cast<int>(size.width), static_cast<int>(size.height))) {
            _result = ScriptedRun::Screenshot::WRITTEN;
        } else {
            log("could not write %s", _options.screenshot.c_str());
            _result = ScriptedRun::Screenshot::NOT_WRITTEN;
        }
    }

    ScriptedRun::Screenshot result() const
    {
        if (_options.screenshot.empty())
            return ScriptedRun::Screenshot::NOT_ASKED;
        return _result;
    }

private:
    const ScriptedRun::Options& _options;
    const int& _step;
    ScriptedRun::Screenshot _result = ScriptedRun::Screenshot::NOT_DRAWN;
};

} // namespace

ScriptedRun::Result ScriptedRun::run(const Options& options)
{
    if (options.frames < 1)
        throw std::invalid_argument("a scripted run needs at least one frame step");
    if (!options.wallClock) {
        for (const ScriptAction& action : options.script)
            if (action.kind == ScriptAction::Kind::Away)
                throw std::invalid_argument("a script with 'away' needs a wall clock to move");
    }
    Director* director = Director::getInstanceIfExists();
    if (director == nullptr || director->getOpenGLView() == nullptr)
        throw std::logic_error("a scripted run needs a running Director with a GL view");

    const int64_t stepMicroseconds =
        options.step > 0.0 ? std::llround(options.step * 1e6) : EventLoop::kRefreshPeriodMicroseconds;
    ManualFrameClock clock;
    FrameClock::setCurrent(&clock);
    int step = 0;
    LastFrame lastFrame(options, step);
    // Drawn over everything else the frame holds, on the notification node.
    if (director->getNotificationNode() == nullptr)
        director->setNotificationNode(Node::create());
    FrameCapture* capture = FrameCapture::create([&lastFrame] { lastFrame.afterDraw(); });
    capture->setGlobalZOrder(std::numeric_limits<float>::max());
    director->getNotificationNode()->addChild(capture);

    // The first pass after the start only starts the frame clock (its step is 0).
    EventLoop::stepFrames(1);
    size_t next = 0;
    int64_t away = 0;
    int64_t elapsed = 0;
    for (; step < options.frames; ++step) {
        // The application ended (its window closed, a stop signal): the Director is gone.
        if (Director::getInstanceIfExists() == nullptr)
            break;
        for (; next < options.script.size() && options.script[next].frame == step; ++next) {
            if (options.script[next].kind == ScriptAction::Kind::Away)
                away += options.script[next].seconds;
            else
                play(options.script[next]);
        }
        clock.advance(stepMicroseconds);
        elapsed += stepMicroseconds;
        if (options.wallClock)
            options.wallClock(away + elapsed / 1000000);
        EventLoop::stepFrames(1);
    }
    Result result;
    result.framesRun = step;
    if (Director* still = Director::getInstanceIfExists()) {
        EventLoop::terminate();
        still->end();
        EventLoop::stepFrames(1);
    }
    FrameClock::setCurrent(nullptr);
    result.screenshot = lastFrame.result();
    return result;
}

} // namespace kaze
