/*
 * Tests the interpolation curves and the property modifiers built on them, which drive a sound
 * source's gain, pan and pitch, the engine's master gain and a long audio source's volume, plus
 * the group that passes mute and enable changes on to interrupt targets. modify(t) takes the
 * elapsed fraction: at t of 1 or beyond the end value is applied and, with
 * setStopTargetWhenComplete, the target stopped, or for long audio paused. Objects from create()
 * are not released by hand; clearPool empties the current autorelease pool within the test. The
 * fixture loads one tone into slot 0 and retains a source for it.
 */
#include "AudioFixtures.h"

#include "audio/KSAudioInterruptTargetGroup.h"
#include "audio/KSFloatInterpolator.h"
#include "audio/KSLongAudioSource.h"
#include "audio/KSLongAudioSourceFader.h"
#include "audio/KSPropertyModifier.h"
#include "audio/KSSoundEngine.h"
#include "audio/KSSoundEngineFader.h"
#include "audio/KSSoundSource.h"
#include "audio/KSSoundSourceFader.h"
#include "audio/KSSoundSourcePanner.h"
#include "audio/KSSoundSourcePitchBender.h"
#include "audio/openal/KSAudioPlayer.h"
#include "base/AutoreleasePool.h"

#include <gtest/gtest.h>

#include <AL/al.h>

#include <cmath>

using namespace kaze;
using namespace audiotest;

namespace {

// Empties the current autorelease pool; TearDown calls it before dropping its source, so the
// modifiers' references to the source go first.
void clearPool()
{
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
}

} // namespace

TEST(KSFloatInterpolator, CurvesGiveTheExpectedValues)
{
    struct Case
    {
        int type;
        float start;
        float end;
        float t;
        float expected;
    };
    // The S-curve values are 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625, and from 1 to
    // 0 it is 1 - 0.15625 = 0.84375. Type 9, none of the named curves, gives 0 before the end and
    // the end value at it.
    const Case cases[] = {
        {kKSInterpolationLinear, 0, 1, 0.25f, 0.25f},
        {kKSInterpolationLinear, 2, 4, 0.5f, 3.0f},
        {kKSInterpolationSCurve, 0, 1, 0.25f, 0.15625f},
        {kKSInterpolationSCurve, 0, 1, 0.5f, 0.5f},
        {kKSInterpolationSCurve, 1, 0, 0.25f, 0.84375f},
        {kKSInterpolationExponential, 0, 1, 0.0f, 0.0f},
        {kKSInterpolationExponential, 0, 1, 0.5f, 0.03025f},
        {kKSInterpolationExponential, 0.2f, 1, 0.0f, 0.2f},
        {kKSInterpolationExponential, 1, 0, 0.5f, 0.03125f},
        {kKSInterpolationExponential, 1, 0, 0.0f, 1.0f},
        // At or past the end every curve gives the end value, whatever its type.
        {kKSInterpolationLinear, 0, 1, 1.0f, 1.0f},
        {kKSInterpolationExponential, 0, 1, 1.0f, 1.0f},
        {kKSInterpolationSCurve, 0, 0.6f, 3.0f, 0.6f},
        {9, 0, 0.6f, 1.0f, 0.6f},
        {9, 0.5f, 0.6f, 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " " << c.start << "->" << c.end << " t=" << c.t);
        // Not released here; clearPool at the end empties the pool.
        KSFloatInterpolator* interpolator = KSFloatInterpolator::create(c.type, c.start, c.end);
        EXPECT_NEAR(interpolator->interpolate(c.t), c.expected, 1e-6);
    }
    clearPool();
}

class PropertyModifierTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine = new KSSoundEngine();
        engine->init();
        const auto samples = tone(8000, 1, 8000);
        // 8000 16-bit mono samples take 16000 bytes.
        ASSERT_TRUE(engine->loadBufferFromData(0, samples.data(), AL_FORMAT_MONO16, 16000, 8000));
        source = engine->soundSourceForSound(0, 0);
        ASSERT_NE(source, nullptr);
        // Retained so the source survives the clearPool calls; TearDown drops this reference after
        // the pool.
        source->retain();
    }
    void TearDown() override
    {
        clearPool();
        source->release();
        engine->release();
    }
    KSSoundEngine* engine = nullptr;
    KSSoundSource* source = nullptr;
};

TEST_F(PropertyModifierTest, FaderDrivesTheGainAndStopsTheSourceAtTheEnd)
{
    KSSoundSourceFader* fader = KSSoundSourceFader::create(source, kKSInterpolationLinear, 1.0f, 0.0f);
    EXPECT_EQ(source->getReferenceCount(), 3u) << "the modifier retains its target";
    fader->setStopTargetWhenComplete(true);
    ASSERT_TRUE(source->play());
    // Linear from 1 to 0 at 0.25 gives 0.75.
    fader->modify(0.25f);
    EXPECT_FLOAT_EQ(source->gain(), 0.75f);
    EXPECT_FLOAT_EQ(fader->_getTargetProperty(), 0.75f);
    EXPECT_TRUE(source->isPlaying());
    fader->modify(1.0f);
    EXPECT_FLOAT_EQ(source->gain(), 0.0f);
    EXPECT_FALSE(source->isPlaying());

    // Without the flag the target keeps playing at the end value.
    fader->setStopTargetWhenComplete(false);
    fader->setEndValue(0.4f);
    ASSERT_TRUE(source->play());
    // t of 2 is past the end, so the new end value of 0.4 is applied as is.
    fader->modify(2.0f);
    EXPECT_FLOAT_EQ(source->gain(), 0.4f);
    EXPECT_TRUE(source->isPlaying());
    // The fader accepts only KSSoundSource targets.
    EXPECT_EQ(fader->_allowableType(), typeid(KSSoundSource));
}

TEST_F(PropertyModifierTest, PannerAndPitchBenderFollowTheirCurves)
{
    KSSoundSourcePanner* panner = KSSoundSourcePanner::create(source, kKSInterpolationSCurve, -1.0f, 1.0f);
    panner->modify(0.25f);
    // The S-curve at 0.25 is 0.15625 of the way, so -1 + 2 × 0.15625 = -0.6875.
    EXPECT_NEAR(source->pan(), -1.0f + 2.0f * 0.15625f, 1e-6);
    panner->setStartValue(0.0f);
    panner->setInterpolationType(kKSInterpolationLinear);
    EXPECT_EQ(panner->interpolationType(), kKSInterpolationLinear);
    panner->modify(0.5f);
    EXPECT_FLOAT_EQ(source->pan(), 0.5f);

    KSSoundSourcePitchBender* bender = KSSoundSourcePitchBender::create(source, kKSInterpolationExponential, 1.0f, 2.0f);
    bender->modify(0.5f);
    // The exponential curve at 0.5 gives 0.03025 of the way from 1 to 2.
    EXPECT_NEAR(source->pitch(), 1.03025f, 1e-6);
    bender->setStopTargetWhenComplete(true);
    ASSERT_TRUE(source->play());
    bender->modify(1.0f);
    EXPECT_FLOAT_EQ(source->pitch(), 2.0f);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(PropertyModifierTest, EngineFaderStopsEverySoundAtTheEnd)
{
    const ALuint playing = engine->playSound(0, 0, 1, 0, 1, false);
    KSSoundEngineFader* fader = KSSoundEngineFader::create(engine, kKSInterpolationLinear, 0.0f, 0.8f);
    fader->modify(0.5f);
    // Linear from 0 to 0.8 at 0.5 gives 0.4.
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.4f);
    fader->setStopTargetWhenComplete(true);
    fader->modify(1.0f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.8f);
    ALint state = 0;
    // The source's state is read straight from OpenAL, not through the engine.
    alGetSourcei(playing, AL_SOURCE_STATE, &state);
    EXPECT_NE(state, AL_PLAYING);
}

TEST_F(PropertyModifierTest, LongAudioSourceFaderPausesAtTheEnd)
{
    const std::string path = writeTone("fade.wav", kWav16, 1, 22050, 22050 * 2);
    KSLongAudioSource* music = KSLongAudioSource::create();
    music->load(path);
    music->play();
    KSLongAudioSourceFader* fader = KSLongAudioSourceFader::create(music, kKSInterpolationLinear, 1.0f, 0.0f);
    fader->setStopTargetWhenComplete(true);
    fader->modify(0.5f);
    EXPECT_FLOAT_EQ(music->volume(), 0.5f);
    // The volume reaches the underlying KSAudioPlayer too.
    EXPECT_FLOAT_EQ(music->audioSourcePlayer()->volume(), 0.5f);
    fader->modify(1.0f);
    EXPECT_FLOAT_EQ(music->volume(), 0.0f);
    EXPECT_FALSE(music->isPlaying());
    // For long audio the end stops it by pausing it.
    EXPECT_TRUE(music->paused());
}

// A modifier given a target of another kind changes nothing rather than misusing it.
TEST_F(PropertyModifierTest, TargetsOfAnotherKindAreLeftAlone)
{
    // A plain KSPropertyModifier reads 0 and writes nothing, so the source keeps its gain of 1.
    KSPropertyModifier* plain = KSPropertyModifier::create(source, kKSInterpolationLinear, 0.0f, 1.0f);
    plain->modify(0.5f);
    EXPECT_FLOAT_EQ(plain->_getTargetProperty(), 0.0f);
    EXPECT_FLOAT_EQ(source->gain(), 1.0f);

    // Made with new and given the engine, a target of the wrong kind; it is released by hand since
    // create() was not used.
    auto* fader = new KSSoundSourceFader();
    fader->init(engine, kKSInterpolationLinear, 0.0f, 0.2f);
    fader->setStopTargetWhenComplete(true);
    fader->modify(1.0f);
    EXPECT_FLOAT_EQ(fader->_getTargetProperty(), 0.0f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 1.0f);
    fader->release();
}

namespace {

// Counts the changes it is given.
class InterruptProbe : public Ref, public KSAudioInterruptProtocol
{
public:
    // Counts every setter call, even with an unchanged value, so the test sees how often the group
    // passed a change on.
    bool mute() override { return _mute; }
    void setMute(bool value) override
    {
        _mute = value;
        ++muteCalls;
    }
    bool enabled() override { return _enabled; }
    void setEnabled(bool value) override
    {
        _enabled = value;
        ++enableCalls;
    }
    int muteCalls = 0;
    int enableCalls = 0;

private:
    bool _mute = false;
    bool _enabled = true;
};

} // namespace

TEST(KSAudioInterruptTargetGroup, PassesChangesOnOnceAndTellsNewcomersTheCurrentState)
{
    KSAudioInterruptTargetGroup* group = KSAudioInterruptTargetGroup::create();
    auto* first = new InterruptProbe();
    group->addAudioInterruptTarget(first);
    // The group holds its own reference.
    EXPECT_EQ(first->getReferenceCount(), 2u);

    group->setMute(true);
    // The repeated setMute(true) is not passed on, which is why muteCalls is 2.
    group->setMute(true);
    EXPECT_TRUE(first->mute());
    EXPECT_EQ(first->muteCalls, 2) << "one on joining, one for the change";

    auto* second = new InterruptProbe();
    group->setEnabled(false);
    // A newcomer is given the current state: muted and disabled.
    group->addAudioInterruptTarget(second);
    EXPECT_TRUE(second->mute());
    EXPECT_FALSE(second->enabled());
    EXPECT_FALSE(first->enabled());

    group->removeAudioInterruptTarget(first);
    // Removal lets the group's reference go.
    EXPECT_EQ(first->getReferenceCount(), 1u);
    group->setMute(false);
    EXPECT_TRUE(first->mute()) << "a removed target hears nothing more";
    EXPECT_FALSE(second->mute());
    EXPECT_EQ(group->targetCount(), 1u);

    first->release();
    // Emptying the pool frees the group, which releases second, leaving only the test's reference.
    clearPool(); // the group goes and lets its remaining target go
    EXPECT_EQ(second->getReferenceCount(), 1u);
    second->release();
}
