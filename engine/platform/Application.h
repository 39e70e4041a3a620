#pragma once

#include "platform/ApplicationProtocol.h"

#include <string>

namespace kaze {

// The process's application object; the game's delegate derives from it. Constructing it makes
// it the shared application.
class Application : public ApplicationProtocol
{
public:
    Application();
    ~Application() override;

    // The shared application; null before one is constructed and after it is destroyed.
    static Application* getInstance();

    // Launches the game (applicationDidFinishLaunching) and, when that succeeds, starts the frame
    // driver. Always 0. The platform's run loop (KZRunLoop) then drives the frames.
    // First, unless the program turned it off, it tunes the allocator for drawing.
    int run();

    // The allocator step of start-up. Software GL drivers (Mesa's llvmpipe) allocate their
    // per-frame command storage with malloc; above glibc's mmap threshold every such block is
    // mapped and unmapped each frame, page faults included, which at ten thousand quads costs
    // more than the drawing itself. tuneAllocatorForDrawing raises the mmap threshold to 32 MiB
    // and the trim threshold to 128 MiB so those blocks stay on the heap. It changes the
    // allocator of the whole process, so it is a step of its own: run() takes it unless
    // setTunesAllocatorForDrawing(false) was called before, and programs without an Application
    // (benchmarks, tools) may call it themselves. Safe to call more than once.
    static void tuneAllocatorForDrawing();
    void setTunesAllocatorForDrawing(bool tunes) { _tunesAllocatorForDrawing = tunes; }
    bool tunesAllocatorForDrawing() const { return _tunesAllocatorForDrawing; }

    // Hands the interval to the frame driver, which (re)installs its display link.
    void setAnimationInterval(double interval) override;
    // The language of the user's locale: LANGUAGE (its first entry), LC_ALL, LC_MESSAGES, LANG.
    LanguageType getCurrentLanguage() override;
    // The locale's language code ("zh", "pt", "sv", "fil"...), "en" when none is set. The same
    // buffer on every call.
    const char* getCurrentLanguageCode() override;
    // Always the phone.
    Platform getTargetPlatform() override;

    // Called with the view's new pixel size after the screen turned; nothing to do here.
    virtual void applicationScreenSizeChanged(int newWidth, int newHeight);

    // The language code of a locale name ("pt_BR.UTF-8" -> "pt", "C" -> "en").
    static std::string languageCodeOfLocale(const std::string& locale);
    // The language a code stands for (English for codes not listed).
    static LanguageType languageOfCode(const std::string& code);

private:
    bool _tunesAllocatorForDrawing = true;
};

} // namespace kaze
