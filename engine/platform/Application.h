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
    int run();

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
};

} // namespace kaze
