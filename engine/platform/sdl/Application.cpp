/*
 * Runs the application's launch and main loop and answers locale queries from the process
 * environment. A constructed Application registers itself as the one getInstance returns, and its
 * destructor clears that only while it is still the registered one. run tunes the allocator when
 * asked, then starts the shared director caller's main loop only if applicationDidFinishLaunching
 * returns true. The current language comes from the environment's locale, cut down to its language
 * code and matched in a fixed table, with English as the fallback.
 */
#include "platform/Application.h"

#include "platform/sdl/KZDirectorCaller.h"

#include <cstdlib>
#include <cstring>

namespace kaze {

namespace {

// Set by the most recent constructor; null before any Application exists or after the registered
// one is destroyed.
Application* g_sharedApplication = nullptr;

// The user's locale for messages, by the usual precedence.
std::string userLocale()
{
    // Checked in this order, and an unset or empty variable is skipped, so LANG counts only when
    // the first three give nothing.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || value[0] == '\0')
            continue;
        std::string locale = value;
        // LANGUAGE lists preferences separated by colons; the first one counts.
        const size_t colon = locale.find(':');
        // Example: LANGUAGE=fr:en gives "fr"; a value that starts with a colon becomes empty here,
        // and the next variable is tried.
        if (colon != std::string::npos)
            locale.resize(colon);
        if (!locale.empty())
            return locale;
    }
    // Empty when none is set, which languageCodeOfLocale turns into "en".
    return {};
}

} // namespace

Application::Application()
{
    // A second Application replaces the first here.
    g_sharedApplication = this;
}

Application::~Application()
{
    if (g_sharedApplication == this)
        g_sharedApplication = nullptr;
}

Application* Application::getInstance()
{
    return g_sharedApplication;
}

int Application::run()
{
    if (_tunesAllocatorForDrawing)
        tuneAllocatorForDrawing();
    // When it returns false no loop is started, and run still returns 0.
    if (applicationDidFinishLaunching())
        KZDirectorCaller::sharedDirectorCaller()->startMainLoop();
    return 0;
}

void Application::setAnimationInterval(double interval)
{
    KZDirectorCaller::sharedDirectorCaller()->setAnimationInterval(interval);
}

std::string Application::languageCodeOfLocale(const std::string& locale)
{
    // The code ends at the first territory, codeset or modifier separator: "pt_BR.UTF-8" gives
    // "pt", and "de" stays whole because npos takes the entire string.
    const size_t end = locale.find_first_of("_-.@");
    std::string code = locale.substr(0, end);
    // The C and POSIX locales and an empty locale all mean English.
    if (code.empty() || code == "C" || code == "POSIX")
        return "en";
    return code;
}

LanguageType Application::languageOfCode(const std::string& code)
{
    static const struct
    {
        const char* code;
        LanguageType language;
    } kLanguages[] = {
        {"zh", LanguageType::CHINESE},   {"en", LanguageType::ENGLISH},
        {"fr", LanguageType::FRENCH},    {"it", LanguageType::ITALIAN},
        {"de", LanguageType::GERMAN},    {"es", LanguageType::SPANISH},
        {"nl", LanguageType::DUTCH},     {"ru", LanguageType::RUSSIAN},
        {"ko", LanguageType::KOREAN},    {"ja", LanguageType::JAPANESE},
        {"hu", LanguageType::HUNGARIAN}, {"pt", LanguageType::PORTUGUESE},
        {"ar", LanguageType::ARABIC},    {"nb", LanguageType::NORWEGIAN},
        {"pl", LanguageType::POLISH},
    };
    // The match is exact and case-sensitive, so a code missing from the table, such as "sv", gives
    // English.
    for (const auto& entry : kLanguages)
        if (code == entry.code)
            return entry.language;
    return LanguageType::ENGLISH;
}

LanguageType Application::getCurrentLanguage()
{
    return languageOfCode(languageCodeOfLocale(userLocale()));
}

const char* Application::getCurrentLanguageCode()
{
    // Room for any language code: two and three letters are both common ("fil", "ast"), and a
    // longer malformed name is cut rather than written past the end.
    static char code[16];
    const std::string current = languageCodeOfLocale(userLocale());
    // The buffer is static, so each call overwrites what earlier callers received; at most 15
    // characters are kept and the terminator is always written.
    std::strncpy(code, current.c_str(), sizeof code - 1);
    code[sizeof code - 1] = '\0';
    return code;
}

Application::Platform Application::getTargetPlatform()
{
    return Platform::OS_IPHONE;
}

void Application::applicationScreenSizeChanged(int, int)
{
}

} // namespace kaze
