/*
 * Tests the particle system's updates, its scheduling and its file reading through a subclass that
 * records each particle the update hands over, where a real system would draw it. Most tests read
 * a system from a small gravity-mode dictionary with a few keys overridden. They then step it by
 * exact times, or through the scheduler, and check counts, positions and fields against traced
 * numbers. SystemRef gives up the creating reference when its scope ends, so a system added to a
 * parent lives on through the parent's reference until the parent drops it. Scheduler-driven tests
 * enter the parent first, because adding a child to an entered parent schedules its update.
 */
#include "support/EngineContextFixture.h"

#include "2d/ParticleSystem.h"
#include "base/Scheduler.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "ParticleTestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using kaze::Node;
using kaze::Particle;
using kaze::ParticleSystem;
using kaze::Value;
using kaze::ValueMap;
using kaze::Vec2;
namespace files = kaze::imagefiles;
namespace fs = std::filesystem;

namespace {

using kaze::test::base64OfBytes;

// A system that draws nothing: it records what each update hands to its subclass.
class RecordingSystem : public ParticleSystem
{
public:
    // The returned system carries one reference that the caller must give up, through SystemRef or
    // an explicit release.
    static RecordingSystem* make() { return new RecordingSystem(); }

    // Stores a copy of the particle as it is at this call, so the recorded values stay fixed when
    // the pool is later changed or swapped.
    void updateQuadWithParticle(Particle* particle, const Vec2& newPosition) override
    {
        drawn.push_back({*particle, newPosition});
    }
    // Counts only updates that ran to their end; an update that ends with the node leaving its
    // parent adds nothing here.
    void postStep() override { ++postSteps; }

    // Runs one update and returns what it drew.
    std::vector<std::pair<Particle, Vec2>> step(float dt)
    {
        // Cleared first so the result holds this update's particles only, in the order the update
        // visited them.
        drawn.clear();
        update(dt);
        return drawn;
    }

    // Each entry pairs the particle with the position passed alongside it, which can differ from
    // the particle's own position once the node moves.
    std::vector<std::pair<Particle, Vec2>> drawn;
    int postSteps = 0;
};

// Owns one reference of the system for a test.
struct SystemRef
{
    // Takes over the reference from make without adding one.
    explicit SystemRef(RecordingSystem* s)
        : system(s)
    {
    }
    // Releases exactly once; if a parent still holds the system, it survives this.
    ~SystemRef() { system->release(); }
    // Copying is removed so that two holders never release the same reference.
    SystemRef(const SystemRef&) = delete;
    SystemRef& operator=(const SystemRef&) = delete;
    RecordingSystem* operator->() const { return system; }
    RecordingSystem* system;
};

// A gravity-mode file with no variance, no texture and no emission of its own worth speaking of.
ValueMap gravityFile()
{
    // Keys left out are read as their defaults. A duration of -1 emits forever, and a finish size
    // of -1 keeps the size constant. The emission rate works out to 100 / 2 = 50 per second.
    return ValueMap{
        {"maxParticles", Value(100)},         {"particleLifespan", Value(2.0f)}, {"duration", Value(-1.0f)},
        {"emitterType", Value(0)},            {"startParticleSize", Value(8.0f)},
        {"finishParticleSize", Value(-1.0f)}, {"startColorAlpha", Value(1.0f)}, {"finishColorAlpha", Value(1.0f)},
    };
}

} // namespace

class ParticleSystemTest : public EngineContextTest
{
protected:
    // A system read from the dictionary; the test fails when it cannot be.
    RecordingSystem* systemFrom(const ValueMap& dictionary)
    {
        RecordingSystem* system = RecordingSystem::make();
        // EXPECT rather than ASSERT, because a helper that returns a value cannot use ASSERT; the
        // system is returned even when reading fails.
        EXPECT_TRUE(system->initWithDictionary(dictionary, ""));
        return system;
    }

    // A system with one particle flying along +x at `speed`, living 10 s, under `gravity`;
    // emission stopped so that only this particle moves.
    RecordingSystem* oneParticle(float speed, const Vec2& gravity, int yCoordFlipped = 1)
    {
        ValueMap file = gravityFile();
        // Ten seconds outlives every step in the tests that use this helper, so the particle never
        // dies mid-test.
        file["particleLifespan"] = Value(10.0f);
        file["speed"] = Value(speed);
        file["gravityx"] = Value(gravity.x);
        file["gravityy"] = Value(gravity.y);
        file["yCoordFlipped"] = Value(yCoordFlipped);
        RecordingSystem* system = systemFrom(file);
        // Stopped first so the timed emission adds nothing; addParticle still works on a stopped
        // system.
        system->stopSystem();
        EXPECT_TRUE(system->addParticle());
        return system;
    }
};

TEST_F(ParticleSystemTest, FirstParticleIsBornWhenTheCounterPassesOneOverTheRate)
{
    SystemRef system(systemFrom(gravityFile()));
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 50.0f); // 100 particles over a 2 s life
    EXPECT_TRUE(system->isActive());

    system->step(1.0f / 60);
    // The period is 1/50 = 0.02 s. After one step the counter holds 0.0167; after two it holds
    // 0.0333, which is one birth with 0.0133 left over.
    EXPECT_EQ(system->getParticleCount(), 0); // 1/60 s is less than 1/50
    system->step(1.0f / 60);
    EXPECT_EQ(system->getParticleCount(), 1);
    // A second at once: 50 more, the counter then holds less than one period.
    system->step(1.0f);
    // 1.0133 / 0.02 gives 50 whole periods. None has died yet, because about 1.03 s is less than
    // the 2 s life, so the index equals the count.
    EXPECT_EQ(system->getParticleCount(), 51);
    EXPECT_EQ(system->getParticleIdx(), 51);
    EXPECT_EQ(system->postSteps, 3);
}

TEST_F(ParticleSystemTest, FullSystemDoesNotBurstWhenRoomFreesUp)
{
    ValueMap file = gravityFile();
    file["maxParticles"] = Value(2);
    file["particleLifespan"] = Value(1.0f); // one birth every 0.5 s
    SystemRef system(systemFrom(file));
    ASSERT_TRUE(system->addParticle());
    ASSERT_TRUE(system->addParticle());
    // Rate 2/1 = 2 per second, a period of 0.5 s. While full, the counter does not grow, so the
    // 0.9 s here is not owed later.
    system->step(0.9f); // full: no time is owed
    system->step(0.2f); // still full when it starts; both die
    EXPECT_EQ(system->getParticleCount(), 0);
    // Only the 0.4 s counts, and 0.4 < 0.5; adding the next 0.2 makes 0.6, enough for one birth.
    system->step(0.4f); // 0.4 s owed is less than a period: 1.5 s would have been a burst of two
    EXPECT_EQ(system->getParticleCount(), 0);
    system->step(0.2f);
    EXPECT_EQ(system->getParticleCount(), 1);
}

TEST_F(ParticleSystemTest, FiniteDurationStopsEmissionOnTheFirstUpdatePastIt)
{
    ValueMap file = gravityFile();
    file["duration"] = Value(0.5f);
    SystemRef finite(systemFrom(file));
    finite->step(0.25f);
    finite->step(0.25f); // elapsed 0.5: not yet past
    EXPECT_TRUE(finite->isActive());
    finite->step(0.25f);
    // The stopping update leaves elapsed at 0.5 rather than 0.75.
    EXPECT_FALSE(finite->isActive());
    EXPECT_FLOAT_EQ(finite->getElapsed(), 0.5f);
    // About 25 births over 0.5 s at 50 per second; with a 2 s life, none dies before the total of
    // 1 s.
    const int32_t living = finite->getParticleCount();
    finite->step(0.25f);
    EXPECT_EQ(finite->getParticleCount(), living); // no more births; none has died yet

    SystemRef endless(systemFrom(gravityFile()));
    // 25 s of updates, far past any particle's life, yet a duration of -1 never stops emission.
    for (int i = 0; i < 100; ++i)
        endless->step(0.25f);
    EXPECT_TRUE(endless->isActive());
}

TEST_F(ParticleSystemTest, GravityMovesAParticleExactlyAtFixedSteps)
{
    struct Case
    {
        int yCoordFlipped;
        Vec2 expected[3];
    };
    // dir starts (10, 0); gravity (0, -10); steps of 0.5 s.
    const Case cases[] = {
        {1, {Vec2(5, -2.5f), Vec2(10, -7.5f), Vec2(15, -15)}},
        {-1, {Vec2(5, 2.5f), Vec2(10, 7.5f), Vec2(15, 15)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yCoordFlipped);
        SystemRef system(oneParticle(10.0f, Vec2(0, -10), c.yCoordFlipped));
        for (const Vec2& expected : c.expected) {
            const auto drawn = system->step(0.5f);
            ASSERT_EQ(drawn.size(), 1u);
            EXPECT_EQ(drawn[0].first.pos, expected);
            EXPECT_EQ(drawn[0].second, expected); // the emitter has not moved
        }
    }
}

TEST_F(ParticleSystemTest, RadialAndTangentialAccelerationFollowThePositionsDirection)
{
    ValueMap file = gravityFile();
    file["particleLifespan"] = Value(10.0f);
    file["radialAcceleration"] = Value(10.0f);
    file["tangentialAcceleration"] = Value(5.0f);
    // No speed or gravity keys, so dir starts at zero, and one 1 s step adds each acceleration
    // exactly once.
    SystemRef system(systemFrom(file));
    system->stopSystem();
    system->setSourcePosition(Vec2(3, 4)); // radial (0.6, 0.8), tangential (-0.8, 0.6)
    ASSERT_TRUE(system->addParticle());
    const auto drawn = system->step(1.0f);
    ASSERT_EQ(drawn.size(), 1u);
    // dir = 10 (0.6, 0.8) + 5 (-0.8, 0.6) = (2, 11); pos = (3, 4) + dir.
    EXPECT_NEAR(drawn[0].first.pos.x, 5.0f, 1e-5f);
    EXPECT_NEAR(drawn[0].first.pos.y, 15.0f, 1e-5f);
}

TEST_F(ParticleSystemTest, RadiusModeCirclesTheSource)
{
    ValueMap file = gravityFile();
    file["emitterType"] = Value(1);
    file["particleLifespan"] = Value(10.0f);
    file["maxRadius"] = Value(10.0f);
    file["minRadius"] = Value(-1.0f); // constant radius
    file["rotatePerSecond"] = Value(90.0f);
    SystemRef constant(systemFrom(file));
    EXPECT_EQ(constant->getEmitterMode(), ParticleSystem::Mode::RADIUS);
    constant->stopSystem();
    ASSERT_TRUE(constant->addParticle());
    // 90 degrees per second for 1 s, starting from an angle of zero.
    auto drawn = constant->step(1.0f); // a quarter turn: angle pi/2
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_NEAR(drawn[0].first.pos.x, 0.0f, 1e-4f);
    EXPECT_NEAR(drawn[0].first.pos.y, -10.0f, 1e-4f);
    EXPECT_FLOAT_EQ(drawn[0].first.radius, 10.0f);

    // Without "minRadiusVariance" the end radius is exact: 10 to 0 over 10 s.
    file["minRadius"] = Value(0.0f);
    file["maxRadiusVariance"] = Value(0.0f);
    SystemRef shrinking(systemFrom(file));
    EXPECT_EQ(shrinking->getEndRadiusVar(), 0.0f);
    shrinking->stopSystem();
    ASSERT_TRUE(shrinking->addParticle());
    // (0 - 10) / 10 s = -1 per second, so after 2 s the radius is 10 - 2 = 8.
    EXPECT_FLOAT_EQ(shrinking->getParticles()[0].deltaRadius, -1.0f);
    drawn = shrinking->step(2.0f);
    EXPECT_FLOAT_EQ(drawn[0].first.radius, 8.0f);
}

TEST_F(ParticleSystemTest, SizeColourAndSpinChangeOverTheLife)
{
    struct Case
    {
        float finishSize;
        float sizeAfterOneSecond;
    };
    // Size 8 over a 2 s life, observed at 1 s. A finish of -1 stays 8; 0 gives 8 - 8/2 = 4; 16
    // gives 8 + 8/2 = 12. Red goes 1 to 0 and rotation 0 to 90, so they reach 0.5 and 45 halfway.
    const Case cases[] = {{-1.0f, 8.0f}, {0.0f, 4.0f}, {16.0f, 12.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.finishSize);
        ValueMap file = gravityFile();
        file["finishParticleSize"] = Value(c.finishSize);
        file["startColorRed"] = Value(1.0f);
        file["finishColorRed"] = Value(0.0f);
        file["rotationStart"] = Value(0.0f);
        file["rotationEnd"] = Value(90.0f);
        SystemRef system(systemFrom(file));
        system->stopSystem();
        ASSERT_TRUE(system->addParticle());
        const auto drawn = system->step(1.0f); // half of the 2 s life
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_FLOAT_EQ(drawn[0].first.size, c.sizeAfterOneSecond);
        EXPECT_FLOAT_EQ(drawn[0].first.color.r, 0.5f);
        EXPECT_FLOAT_EQ(drawn[0].first.rotation, 45.0f);
    }
}

TEST_F(ParticleSystemTest, FreeParticlesStayInTheWorldRelativeOnesFollowThePositionGroupedOnesMoveWithTheNode)
{
    struct Case
    {
        ParticleSystem::PositionType type;
        Vec2 drawnAfterTheMove;
    };
    // The particle sits at (0, 0) of a node at (100, 50) when born; the node then moves by (30, 0).
    const Case cases[] = {
        {ParticleSystem::PositionType::FREE, Vec2(-30, 0)},
        {ParticleSystem::PositionType::RELATIVE, Vec2(-30, 0)},
        {ParticleSystem::PositionType::GROUPED, Vec2(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Node* parent = Node::create();
        parent->setPosition(Vec2(7, 9)); // FREE measures in the world, RELATIVE in the parent
        SystemRef system(oneParticle(0.0f, Vec2::ZERO));
        system->setPositionType(c.type);
        parent->addChild(system.system);
        system->setPosition(Vec2(100, 50));
        // Re-initialised after the node is placed, so the recorded birth position is (100, 50)
        // rather than wherever it was when oneParticle added the particle.
        system->initParticle(&system->getParticles()[0]);
        system->setPosition(Vec2(130, 50));
        const auto drawn = system->step(0.5f);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].second, c.drawnAfterTheMove);
        // The parent drops its reference here, before SystemRef releases the last one at the end
        // of the iteration.
        parent->removeAllChildren();
    }
}

TEST_F(ParticleSystemTest, ResetKillsTheLivingAtTheNextUpdateAndDeadOnesAreSwappedOut)
{
    SystemRef system(systemFrom(gravityFile()));
    system->step(0.5f);
    const int32_t living = system->getParticleCount();
    // Around 25 are born in 0.5 s at 50 per second.
    ASSERT_GT(living, 20);
    system->resetSystem();
    EXPECT_EQ(system->getParticleIdx(), living);
    EXPECT_TRUE(system->isActive());
    EXPECT_EQ(system->getElapsed(), 0.0f);
    // Even a zero-length update removes every particle that lived before the reset.
    EXPECT_TRUE(system->step(0.0f).empty());
    EXPECT_EQ(system->getParticleCount(), 0);

    // Lives 1, 3, 2: the first dies and the last takes its slot, then is drawn in the same update.
    system->stopSystem();
    // Each life overwrites the newest particle's lifetime right after its birth. After 1.5 s the
    // lives 1, 3 and 2 become -0.5 (dead), 1.5 and 0.5; 0.5 is drawn first because it moved into
    // slot 0.
    for (float life : {1.0f, 3.0f, 2.0f}) {
        ASSERT_TRUE(system->addParticle());
        system->getParticles()[system->getParticleCount() - 1].timeToLive = life;
    }
    const auto drawn = system->step(1.5f);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_FLOAT_EQ(drawn[0].first.timeToLive, 0.5f);
    EXPECT_FLOAT_EQ(drawn[1].first.timeToLive, 1.5f);
}

TEST_F(ParticleSystemTest, NegativeLifeDrawGivesAParticleThatDiesOnItsFirstUpdate)
{
    ValueMap file = gravityFile();
    file["particleLifespan"] = Value(-1.0f);
    SystemRef system(systemFrom(file));
    system->stopSystem();
    ASSERT_TRUE(system->addParticle());
    // A negative life is clamped to zero at birth, and a life of zero counts as dead even when no
    // time passes.
    EXPECT_EQ(system->getParticles()[0].timeToLive, 0.0f);
    EXPECT_TRUE(system->step(0.0f).empty());
    EXPECT_EQ(system->getParticleCount(), 0);
}

TEST_F(ParticleSystemTest, RunningSystemUpdatesEveryFrameAndRemovesItselfWhenDone)
{
    Node* parent = Node::create();
    parent->onEnter();
    ValueMap file = gravityFile();
    file["maxParticles"] = Value(8);
    file["duration"] = Value(0.125f);
    // 8 / 0.25 = 32 per second, so each 1/16 s frame owes exactly two births and no fraction is
    // carried over.
    file["particleLifespan"] = Value(0.25f); // 32 per second; steps of 1/16 s are exact
    SystemRef system(systemFrom(file));
    system->setAutoRemoveOnFinish(true);
    parent->addChild(system.system); // enters, and schedules its update

    int frames = 0;
    // The 100-frame cap ends the loop if the system never removes itself.
    while (system->getParent() != nullptr && frames < 100) {
        scheduler->update(0.0625f);
        ++frames;
    }
    EXPECT_EQ(system->getParent(), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 0);
    EXPECT_EQ(system->getParticleCount(), 0);
    // Emission stops in the third frame; the particles born then live four frames.
    EXPECT_EQ(frames, 6);
    // A sixth postStep here would show the update still running after removal.
    scheduler->update(0.0625f); // no longer scheduled: nothing runs on the detached system
    EXPECT_EQ(system->postSteps, 5); // the last update returned as the node left
    parent->onExit();
}

TEST_F(ParticleSystemTest, SystemHeldOnlyByItsParentGoesWhenItRemovesItself)
{
    Node* parent = Node::create();
    parent->onEnter();
    ValueMap file = gravityFile();
    file["duration"] = Value(0.0625f);
    file["particleLifespan"] = Value(0.125f);
    RecordingSystem* system = systemFrom(file);
    system->setAutoRemoveOnFinish(true);
    parent->addChild(system);
    // From here the local pointer must not be used, because the system may be freed inside its own
    // update.
    system->release(); // the parent's reference is the last
    for (int frame = 0; frame < 10; ++frame)
        scheduler->update(0.0625f); // under AddressSanitizer: no use of the freed system
    // Zero children shows the system removed itself within the ten frames.
    EXPECT_EQ(parent->getChildrenCount(), 0);
    parent->onExit();
}

TEST_F(ParticleSystemTest, ExitingStopsTheUpdates)
{
    Node* parent = Node::create();
    parent->onEnter();
    SystemRef system(systemFrom(gravityFile()));
    parent->addChild(system.system);
    scheduler->update(0.1f);
    // One scheduler tick runs exactly one full update.
    EXPECT_EQ(system->postSteps, 1);
    parent->onExit();
    scheduler->update(0.1f);
    EXPECT_EQ(system->postSteps, 1);
    // Drops the parent's reference before SystemRef gives up its own.
    parent->removeAllChildren();
}

// ---- Reading particle files -------------------------------------------------------------------

TEST_F(ParticleSystemTest, FileKeysReachTheirFields)
{
    // The file is written under the directory named by KAZE_TEST_SCRATCH.
    const fs::path dir = fs::path(std::getenv("KAZE_TEST_SCRATCH")) / "particle-keys";
    fs::create_directories(dir);
    ValueMap file = gravityFile();
    file["maxParticles"] = Value(30);
    file["angle"] = Value(90.0f);
    file["angleVariance"] = Value(10.0f);
    file["blendFuncSource"] = Value(770);
    file["blendFuncDestination"] = Value(1);
    file["sourcePositionx"] = Value(160.0f);
    file["sourcePositiony"] = Value(240.0f);
    file["sourcePositionVariancex"] = Value(4.0f);
    file["gravityy"] = Value(-50.0f);
    file["speed"] = Value(20.0f);
    file["rotationIsDir"] = Value(true);
    file["configName"] = Value("fire");
    const std::string path = (dir / "fire.plist").string();
    // The dictionary is written out and read back, so this covers the file path and not just the
    // dictionary path.
    ASSERT_TRUE(kaze::FileUtils::getInstance()->writeToFile(file, path));

    SystemRef system(RecordingSystem::make());
    ASSERT_TRUE(system->initWithFile(path));
    EXPECT_EQ(system->getPlistFile(), path);
    EXPECT_EQ(system->getConfigName(), "fire");
    EXPECT_EQ(system->getTotalParticles(), 30);
    // 30 particles over the 2 s life gives 15 per second.
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 15.0f);
    EXPECT_EQ(system->getAngle(), 90.0f);
    EXPECT_EQ(system->getAngleVar(), 10.0f);
    EXPECT_EQ(system->getBlendFunc(), kaze::BlendFunc::ADDITIVE);
    EXPECT_EQ(system->getPosition(), Vec2(160, 240)); // the node moves; the source stays at 0
    EXPECT_EQ(system->getSourcePosition(), Vec2::ZERO);
    // Only the x variance is in the file, so y stays zero.
    EXPECT_EQ(system->getPosVar(), Vec2(4, 0));
    EXPECT_EQ(system->getGravity(), Vec2(0, -50));
    EXPECT_EQ(system->getSpeed(), 20.0f);
    EXPECT_TRUE(system->getRotationIsDir());
    // With no yCoordFlipped key, 1 is read, and with no texture keys no texture is set.
    EXPECT_EQ(system->getYCoordFlipped(), 1);
    EXPECT_EQ(system->getTexture(), nullptr);
}

TEST_F(ParticleSystemTest, FilesThatCannotMakeASystemAreRefused)
{
    struct Case
    {
        const char* what;
        const char* key;
        Value value;
        bool accepted;
        int32_t total;
    };
    // Out-of-range or unreadable values fail the read, while a non-numeric count is accepted and
    // read as 0. Counts above MAX_PARTICLES are capped rather than refused, and an empty embedded
    // image is treated as no image.
    const Case cases[] = {
        {"unknown emitter", "emitterType", Value(2), false, 0},
        {"negative count", "maxParticles", Value(-1), false, 0},
        {"count beyond int32", "maxParticles", Value(1e12), false, 0},
        {"count not a number", "maxParticles", Value("many"), true, 0},
        {"huge count is capped", "maxParticles", Value(2000000000), true, ParticleSystem::MAX_PARTICLES},
        {"largest count", "maxParticles", Value(ParticleSystem::MAX_PARTICLES), true, ParticleSystem::MAX_PARTICLES},
        {"no particles", "maxParticles", Value(0), true, 0},
        {"bad embedded image", "textureImageData", Value("bm90IGFuIGltYWdl"), false, 0},
        {"empty embedded image", "textureImageData", Value(""), true, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ValueMap file = gravityFile();
        file[c.key] = c.value;
        SystemRef system(RecordingSystem::make());
        EXPECT_EQ(system->initWithDictionary(file, ""), c.accepted);
        // The count is checked only for accepted files.
        if (c.accepted) {
            EXPECT_EQ(system->getTotalParticles(), c.total);
        }
    }
}

TEST_F(ParticleSystemTest, OversizedEmbeddedImageIsRefusedBeforeDecoding)
{
    // A valid image behind line breaks, which base64 skips: only its length is wrong.
    const std::string image = base64OfBytes(files::gzip(kaze::test::solidPng(2, 255, 255, 255)));
    // The gzip-compressed PNG decodes through this path, so a failure below can only come from the
    // length.
    kaze::Image* decoded = ParticleSystem::decodeEmbeddedImage(image);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->getWidth(), 2);
    // The decoded image carries a reference that the caller gives up.
    decoded->release();

    const std::string padded = std::string(ParticleSystem::MAX_EMBEDDED_IMAGE_TEXT, '\n') + image;
    // MAX_EMBEDDED_IMAGE_TEXT newlines alone reach the limit, so the text is refused before any
    // decoding, even though the bytes it would yield are unchanged.
    EXPECT_EQ(ParticleSystem::decodeEmbeddedImage(padded), nullptr);
    ValueMap file = gravityFile();
    file["textureImageData"] = Value(padded);
    SystemRef system(RecordingSystem::make());
    EXPECT_FALSE(system->initWithDictionary(file, ""));
}

TEST_F(ParticleSystemTest, TotalBeyondWhatIsAllocatedIsRefusedByTheBaseSystem)
{
    SystemRef system(systemFrom(gravityFile()));
    // The pool was sized for 100 when read from the file, so a larger total is ignored and the
    // total stays 100. A smaller one is taken as given.
    system->setTotalParticles(1000);
    EXPECT_EQ(system->getTotalParticles(), 100);
    system->setTotalParticles(10);
    EXPECT_EQ(system->getTotalParticles(), 10);
}
