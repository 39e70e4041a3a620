#pragma once

#include "2d/EventDispatcher.h"
#include "base/Ref.h"
#include "platform/GLView.h"
#include "platform/internal/PlatformDirector.h"

#include <functional>
#include <vector>

// Stands in for the Director on the platform's side: counts what the platform asks of it, runs a
// hook inside each main-loop pass, hands events to the test's dispatcher and answers with the
// test's scheduler. It is the installed platform Director from its construction to its
// destruction (the one before it comes back then).
class ScopedPlatformDirector : public kaze::PlatformDirector
{
public:
    ScopedPlatformDirector()
        : _previous(current())
    {
        setCurrent(this);
    }
    ~ScopedPlatformDirector() override
    {
        if (current() == this)
            setCurrent(_previous);
        kaze::safeRelease(view);
    }
    ScopedPlatformDirector(const ScopedPlatformDirector&) = delete;
    ScopedPlatformDirector& operator=(const ScopedPlatformDirector&) = delete;

    kaze::GLView* getOpenGLView() override { return view; }
    void mainLoop() override
    {
        ++mainLoops;
        if (onMainLoop)
            onMainLoop();
    }
    void drawScene() override { ++drawnScenes; }
    void end() override { ++ends; }
    void applyDesignResolution(const kaze::Size& designSize) override { designSizes.push_back(designSize); }
    void dispatchEvent(kaze::Event* event) override
    {
        if (dispatcher)
            dispatcher->dispatchEvent(event);
    }
    kaze::Scheduler* getScheduler() const override { return scheduler; }

    kaze::GLView* view = nullptr; // retained
    kaze::EventDispatcher* dispatcher = nullptr; // not owned
    kaze::Scheduler* scheduler = nullptr; // not owned
    int mainLoops = 0;
    int drawnScenes = 0;
    int ends = 0;
    std::vector<kaze::Size> designSizes;
    std::function<void()> onMainLoop;

private:
    kaze::PlatformDirector* _previous;
};
