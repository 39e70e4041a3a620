#include "PlatformTestSupport.h"
#include "support/HeapFigures.h"

#include "base/AutoreleasePool.h"
#include "platform/sdl/KZDirectorCaller.h"
#include "platform/sdl/KZRunLoop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <optional>

using namespace kaze;

namespace {

// Sets the locale variables for one test and puts the old ones back afterwards.
class LocaleEnvironment
{
public:
    LocaleEnvironment()
    {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            _saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    ~LocaleEnvironment()
    {
        for (const auto& [name, value] : _saved) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
    }
    void set(const char* name, const char* value) { setenv(name, value, 1); }

private:
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::pair<const char*, std::optional<std::string>>> _saved;
};

bool hasDisplayLink()
{
    return KZDirectorCaller::sharedDirectorCaller()->displayLink() != nullptr;
}

class ApplicationTest : public ::testing::Test
{
protected:
    void TearDown() override { KZDirectorCaller::destroy(); }
};

} // namespace

TEST_F(ApplicationTest, LanguageComesFromTheLocale)
{
    struct Case
    {
        const char* lang;
        LanguageType language;
        const char* code;
    };
    const Case cases[] = {
        {"zh_CN.UTF-8", LanguageType::CHINESE, "zh"},
        {"pt_BR.UTF-8", LanguageType::PORTUGUESE, "pt"},
        {"nb_NO", LanguageType::NORWEGIAN, "nb"},
        {"ja", LanguageType::JAPANESE, "ja"},
        {"pl_PL@euro", LanguageType::POLISH, "pl"},
        {"sv_SE.UTF-8", LanguageType::ENGLISH, "sv"},
        {"C", LanguageType::ENGLISH, "en"},
        {"POSIX", LanguageType::ENGLISH, "en"},
        // Three letters used to overrun a buffer made for two.
        {"fil_PH.UTF-8", LanguageType::ENGLISH, "fil"},
        // A malformed name is cut, not written past the buffer.
        {"abcdefghijklmnopqrstuvwxyz", LanguageType::ENGLISH, "abcdefghijklmno"},
    };
    CountingApp app;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        LocaleEnvironment env;
        env.set("LANG", c.lang);
        EXPECT_EQ(app.getCurrentLanguage(), c.language);
        EXPECT_STREQ(app.getCurrentLanguageCode(), c.code);
    }
    LocaleEnvironment none;
    EXPECT_EQ(app.getCurrentLanguage(), LanguageType::ENGLISH);
    EXPECT_STREQ(app.getCurrentLanguageCode(), "en");
}

TEST_F(ApplicationTest, LanguageVariablesTakeTheUsualPrecedence)
{
    CountingApp app;
    LocaleEnvironment env;
    env.set("LANG", "fr_FR.UTF-8");
    EXPECT_EQ(app.getCurrentLanguage(), LanguageType::FRENCH);
    env.set("LC_MESSAGES", "it_IT.UTF-8");
    EXPECT_EQ(app.getCurrentLanguage(), LanguageType::ITALIAN);
    env.set("LC_ALL", "de_DE.UTF-8");
    EXPECT_EQ(app.getCurrentLanguage(), LanguageType::GERMAN);
    // The first entry of LANGUAGE's list wins.
    env.set("LANGUAGE", "ko_KR:ru_RU");
    EXPECT_EQ(app.getCurrentLanguage(), LanguageType::KOREAN);
    EXPECT_STREQ(app.getCurrentLanguageCode(), "ko");
    // An empty variable counts as unset.
    env.set("LANGUAGE", "");
    EXPECT_EQ(app.getCurrentLanguage(), LanguageType::GERMAN);
    EXPECT_EQ(app.getTargetPlatform(), Application::Platform::OS_IPHONE);
}

TEST_F(ApplicationTest, RunStartsTheFrameDriverOnlyAfterASuccessfulLaunch)
{
    CountingApp failing;
    failing.launchSucceeds = false;
    EXPECT_EQ(failing.run(), 0);
    EXPECT_EQ(failing.launches, 1);
    EXPECT_FALSE(hasDisplayLink());

    CountingApp launching;
    // The game sets the interval while launching, which already installs a link; run installs
    // it once more, and still only one is there.
    launching.onLaunch = [&] { launching.setAnimationInterval(1.0 / 60); };
    EXPECT_EQ(launching.run(), 0);
    EXPECT_TRUE(hasDisplayLink());
    EXPECT_EQ(KZRunLoop::currentRunLoop()->getDisplayLinks().size(), 1u);
}

TEST_F(ApplicationTest, AnimationIntervalsBecomeWholeRefreshCounts)
{
    struct Case
    {
        double seconds;
        int interval;
    };
    const Case cases[] = {
        {1.0 / 60, 1}, {1.0 / 30, 2}, {0.02, 1}, {0.25, 15},
        // Faster than the display refreshes: every refresh, never a frame interval of 0.
        {1.0 / 120, 1}, {0.0, 1},
    };
    CountingApp app;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        app.setAnimationInterval(c.seconds);
        KZDirectorCaller* caller = KZDirectorCaller::sharedDirectorCaller();
        EXPECT_EQ(caller->interval(), c.interval);
        ASSERT_NE(caller->displayLink(), nullptr);
        EXPECT_EQ(caller->displayLink()->getFrameInterval(), c.interval);
        EXPECT_EQ(KZRunLoop::currentRunLoop()->getDisplayLinks().size(), 1u);
    }
}

TEST_F(ApplicationTest, TheFrameDriverStopsAndIsMadeAfresh)
{
    KZDirectorCaller* caller = KZDirectorCaller::sharedDirectorCaller();
    EXPECT_EQ(caller->interval(), 1);
    EXPECT_EQ(caller->displayLink(), nullptr);
    caller->setAnimationInterval(1.0 / 30);
    // Setting the property leaves the installed link as it is.
    caller->setInterval(4);
    EXPECT_EQ(caller->displayLink()->getFrameInterval(), 2);
    caller->stopMainLoop();
    EXPECT_EQ(caller->displayLink(), nullptr);
    EXPECT_TRUE(KZRunLoop::currentRunLoop()->getDisplayLinks().empty());
    EXPECT_EQ(caller->interval(), 4);

    caller->startMainLoop();
    KZDirectorCaller::destroy();
    EXPECT_TRUE(KZRunLoop::currentRunLoop()->getDisplayLinks().empty());
    KZDirectorCaller* fresh = KZDirectorCaller::sharedDirectorCaller();
    EXPECT_EQ(fresh->interval(), 1);
    EXPECT_EQ(fresh->displayLink(), nullptr);
}

TEST_F(ApplicationTest, TheApplicationIsSharedForItsLifetimeAndTakesThePoolsWithIt)
{
    struct Marker : Ref
    {
        explicit Marker(bool& gone)
            : _gone(gone)
        {
        }
        ~Marker() override { _gone = true; }
        bool& _gone;
    };
    EXPECT_EQ(Application::getInstance(), nullptr);
    bool gone = false;
    {
        CountingApp first;
        EXPECT_EQ(Application::getInstance(), &first);
        {
            CountingApp second;
            EXPECT_EQ(Application::getInstance(), &second);
        }
        EXPECT_EQ(Application::getInstance(), nullptr);
        (new Marker(gone))->autorelease();
    }
    EXPECT_TRUE(gone);
    EXPECT_EQ(Application::getInstance(), nullptr);
}

// The allocator step changes the whole process, so each case runs in a child of its own. A block
// far above glibc's default mmap threshold (128 KiB) but below the tuned one is mapped on its own
// (one more mmapped block) unless the tuning took place. A sanitizer's allocator stands in for
// glibc's.
#ifndef KAZE_TEST_SANITIZER_ALLOCATOR
namespace {

class LaunchFails : public Application
{
public:
    bool applicationDidFinishLaunching() override { return false; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

void runAndExitWithWhetherABlockWasMapped(bool tune)
{
    LaunchFails application;
    application.setTunesAllocatorForDrawing(tune);
    application.run();
    const size_t before = mallinfo2().hblks;
    void* volatile block = std::malloc(4 * 1024 * 1024);
    const bool mapped = mallinfo2().hblks > before;
    std::free(block);
    std::_Exit(mapped ? 1 : 0);
}

} // namespace

TEST(ApplicationStartUp, RunKeepsLargeBlocksOnTheHeapUnlessTurnedOff)
{
    // A fresh process each time: one forked from this one would inherit thresholds that an
    // earlier run() or glibc's own adjustments (after freeing a mapped block) had raised.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runAndExitWithWhetherABlockWasMapped(true), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(runAndExitWithWhetherABlockWasMapped(false), ::testing::ExitedWithCode(1), "");
}
#endif
