/*
 * Tests for accelerometer delivery. The fixture points a ScopedPlatformDirector at the test's
 * event dispatcher and registers a listener that records every Acceleration it hears. Tests then
 * inject samples through the shared KZAccelerometerDispatcher's motion manager and check what
 * arrived, depending on whether Device has the accelerometer enabled. Separate tests call the
 * static orientation rotation and sensor-reading conversion directly, and check that
 * Device::getDPI keeps its first value.
 */
#include "base/Acceleration.h"
#include "base/EventListenerAcceleration.h"
#include "platform/Device.h"
#include "platform/sdl/KZAccelerometerDispatcher.h"
#include "platform/sdl/KZScreen.h"

#include "support/EngineContextFixture.h"
#include "support/ScopedPlatformDirector.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kaze;

namespace {

// Samples reach the listeners of the test's dispatcher through a stand-in Director.
class AccelerometerEvents : public EngineContextTest
{
protected:
    void SetUp() override
    {
        EngineContextTest::SetUp();
        // This is set before the listener is registered and before any test body runs, so every
        // injection in a test goes to this dispatcher.
        director.dispatcher = dispatcher;
        dispatcher->addEventListenerWithFixedPriority(EventListenerAcceleration::create([this](Acceleration* a, Event*) {
            // Each sample is copied into heard. The optional per-test hook then runs, which lets a
            // test act while a sample is being delivered.
            heard.push_back(*a);
            if (onSample)
                onSample();
        }),
                                                      1);
    }

    void TearDown() override
    {
        // The enabled flag lives in Device, not in the fixture, so it is switched off here and the
        // next test starts disabled.
        Device::setAccelerometerEnabled(false);
        EngineContextTest::TearDown();
    }

    static void inject(double x, double y, double z, double timestamp)
    {
        KZAccelerometerData data;
        data.x = x;
        data.y = y;
        data.z = z;
        data.timestamp = timestamp;
        KZAccelerometerDispatcher::sharedAccelerometerDispather()->getMotionManager()->injectSample(data);
    }

    ScopedPlatformDirector director;
    std::vector<Acceleration> heard;
    std::function<void()> onSample;
};

} // namespace

TEST_F(AccelerometerEvents, InjectedSamplesReachTheListenersOnlyWhileEnabled)
{
    // The accelerometer is not yet enabled, so this sample is dropped.
    inject(1, 1, 1, 1);
    EXPECT_TRUE(heard.empty());

    Device::setAccelerometerEnabled(true);
    Device::setAccelerometerInterval(0.5f);
    inject(0.1, 0.2, -0.9, 12.5);
    inject(0.3, -0.4, 0.5, 12.6); // injected samples are not thinned by the interval
    // Both samples arrive, although they are 0.1 s apart and the interval is 0.5 s.
    ASSERT_EQ(heard.size(), 2u);
    // The interface is upright portrait: samples go out as measured.
    EXPECT_DOUBLE_EQ(heard[0].x, 0.1);
    EXPECT_DOUBLE_EQ(heard[0].y, 0.2);
    EXPECT_DOUBLE_EQ(heard[0].z, -0.9);
    EXPECT_DOUBLE_EQ(heard[0].timestamp, 12.5);
    EXPECT_DOUBLE_EQ(heard[1].y, -0.4);

    Device::setAccelerometerEnabled(false);
    inject(1, 1, 1, 13);
    // After disabling again, the count stays at the two earlier samples.
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(AccelerometerEvents, AFailedReadingGoesOutAsZeros)
{
    Device::setAccelerometerEnabled(true);
    inject(0.5, 0.5, 0.5, 3);
    // A null reading is still delivered, as a sample whose fields are all zero.
    KZAccelerometerDispatcher::sharedAccelerometerDispather()->accelerometer(nullptr);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].x, 0);
    EXPECT_EQ(heard[1].y, 0);
    EXPECT_EQ(heard[1].z, 0);
    EXPECT_EQ(heard[1].timestamp, 0);
}

TEST_F(AccelerometerEvents, AListenerMaySwitchTheAccelerometerOff)
{
    Device::setAccelerometerEnabled(true);
    // The hook turns the accelerometer off while the first sample is being delivered, so the
    // second injection is dropped.
    onSample = [] { Device::setAccelerometerEnabled(false); };
    inject(0.1, 0.1, 0.1, 1);
    inject(0.2, 0.2, 0.2, 2);
    EXPECT_EQ(heard.size(), 1u);
}

TEST(Accelerometer, RotatesSamplesIntoTheInterfacesFrame)
{
    struct Case
    {
        KZInterfaceOrientation orientation;
        double x, y;
        bool known;
    };
    // Starting from (0.1, 0.2): upside down negates both, landscape right gives (-y, x), and
    // landscape left gives (y, -x). An unknown orientation returns false and leaves the values as
    // they were.
    const Case cases[] = {
        {KZInterfaceOrientation::PORTRAIT, 0.1, 0.2, true},
        {KZInterfaceOrientation::PORTRAIT_UPSIDE_DOWN, -0.1, -0.2, true},
        {KZInterfaceOrientation::LANDSCAPE_RIGHT, -0.2, 0.1, true},
        {KZInterfaceOrientation::LANDSCAPE_LEFT, 0.2, -0.1, true},
        {KZInterfaceOrientation::UNKNOWN, 0.1, 0.2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.orientation));
        double x = 0.1, y = 0.2;
        EXPECT_EQ(KZAccelerometerDispatcher::rotateToInterface(x, y, c.orientation), c.known);
        EXPECT_DOUBLE_EQ(x, c.x);
        EXPECT_DOUBLE_EQ(y, c.y);
    }
}

TEST(Accelerometer, SensorReadingsBecomeGravityInG)
{
    // Held upright, SDL reads +1 g along y (away from the earth); the device frame reads -1.
    const float upright[3] = {0.0f, float(SDL_STANDARD_GRAVITY), 0.0f};
    // Dividing by SDL_STANDARD_GRAVITY and flipping the sign turns +g on y into -1. The timestamp
    // passes through unchanged.
    const KZAccelerometerData data = KZMotionManager::fromSensorReading(upright, 4.25);
    EXPECT_DOUBLE_EQ(data.x, 0.0);
    EXPECT_NEAR(data.y, -1.0, 1e-6);
    EXPECT_DOUBLE_EQ(data.z, 0.0);
    EXPECT_DOUBLE_EQ(data.timestamp, 4.25);

    const float faceUp[3] = {0.0f, 0.0f, float(SDL_STANDARD_GRAVITY) / 2};
    EXPECT_NEAR(KZMotionManager::fromSensorReading(faceUp, 0).z, -0.5, 1e-6);
}

TEST(Device, DPIIsThePhonesDensityTimesTheScreenScaleKeptFromTheFirstCall)
{
    const float scale = KZScreen::getScale();
    const Size bounds = KZScreen::getBounds();
    const int dpi = Device::getDPI();
    // The expected DPI is 163 times the screen scale, truncated to int.
    EXPECT_EQ(dpi, int(scale * 163));
    // A different scale set afterwards does not change the DPI; the original scale is put back for
    // later tests.
    KZScreen::setMainScreen(bounds, scale + 1);
    EXPECT_EQ(Device::getDPI(), dpi);
    KZScreen::setMainScreen(bounds, scale);
}
