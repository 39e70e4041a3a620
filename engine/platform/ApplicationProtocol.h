#pragma once

namespace kaze {

// Languages the application can report; every code not listed counts as English.
enum class LanguageType : int {
    ENGLISH = 0,
    CHINESE = 1,
    FRENCH = 2,
    ITALIAN = 3,
    GERMAN = 4,
    SPANISH = 5,
    DUTCH = 6,
    RUSSIAN = 7,
    KOREAN = 8,
    JAPANESE = 9,
    HUNGARIAN = 10,
    PORTUGUESE = 11,
    ARABIC = 12,
    NORWEGIAN = 13,
    POLISH = 14,
};

// The lifecycle hooks the game's application delegate implements, and the platform queries.
class ApplicationProtocol
{
public:
    // Kinds of device; this platform reports only the phone and the tablet.
    enum class Platform : int {
        OS_IPHONE = 4,
        OS_IPAD = 5,
    };

    // Destroys the script-engine slot and then the autorelease pools, so every object still
    // waiting in a pool is released when the application goes.
    virtual ~ApplicationProtocol();

    // Sets the game up; false starts no frame clock.
    virtual bool applicationDidFinishLaunching() = 0;
    // The application left the foreground (the window was minimised or lost the focus).
    virtual void applicationDidEnterBackground() = 0;
    // The application is coming back to the foreground.
    virtual void applicationWillEnterForeground() = 0;
    // The process is about to end: the window was closed, the process was asked to quit (a
    // quit request, SIGINT, SIGTERM) or a scripted run finished. The platform calls it once, while
    // the Director still runs (after applicationDidEnterBackground when a window closes), then
    // posts the will-terminate notification: the place to keep what must outlive the process.
    // Nothing by default.
    virtual void applicationWillTerminate();
    virtual void setAnimationInterval(double interval) = 0;
    virtual LanguageType getCurrentLanguage() = 0;
    virtual const char* getCurrentLanguageCode() = 0;
    virtual Platform getTargetPlatform() = 0;
};

} // namespace kaze
