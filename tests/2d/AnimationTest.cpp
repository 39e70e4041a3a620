/*
 * Tests the Animate action, Animation, AnimationCache and sprite frame lookup against a sprite cut
 * from a 4 x 1 texture. SetUp gives the engine a new event dispatcher, scheduler and action
 * manager, and TearDown detaches and releases them, so each test starts with its own services. A
 * listener on the frame-displayed event checks that the target is the sprite and appends each
 * frame's "index" user value to `announced`. `shown()` tells which of the four one-texel frames
 * the sprite now shows. Tests drive Animate either directly, through startWithTarget and update
 * with a time from 0 to 1, or through the action manager's ticks.
 */
#include "renderer/RendererFixture.h"

#include "2d/ActionManager.h"
#include "2d/Animate.h"
#include "2d/Animation.h"
#include "2d/AnimationCache.h"
#include "2d/EventDispatcher.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "base/AutoreleasePool.h"
#include "base/EventCustom.h"
#include "base/EventListenerCustom.h"
#include "base/Scheduler.h"
#include "renderer/Texture2D.h"
#include "support/LogCapture.h"

#include <cfloat>
#include <vector>

using kaze::Animate;
using kaze::Animation;
using kaze::AnimationCache;
using kaze::AnimationFrame;
using kaze::AnimationFrameDisplayedInfo;
using kaze::Rect;
using kaze::Size;
using kaze::Sprite;
using kaze::SpriteFrame;
using kaze::Value;
using kaze::ValueMap;
using kaze::Vec2;

// Sprites need GL for their programs; the fixture adds the services actions and events use.
class AnimationTest : public RendererTest
{
protected:
    // Runs the renderer fixture first, then puts the three services on the engine before the
    // texture, frames and sprite are created.
    void SetUp() override
    {
        RendererTest::SetUp();
        dispatcher = new kaze::EventDispatcher();
        dispatcher->setEnabled(true);
        scheduler = new kaze::Scheduler();
        actionManager = new kaze::ActionManager();
        engine->eventDispatcher = dispatcher;
        engine->scheduler = scheduler;
        engine->actionManager = actionManager;

        // The texel values are never checked; the tests compare which frame is shown, not colours.
        const kaze::Color4B pixels[16] = {};
        texture = new kaze::Texture2D();
        ASSERT_TRUE(texture->initWithData(pixels, sizeof pixels, kaze::PixelFormat::RGBA8888, 4, 1, Size(4, 1)));
        // The original frame spans the whole texture, 4 texels wide, so it matches none of the
        // one-texel frames and `shown()` returns -1 while it is displayed.
        original = frameAt(0, 4);
        for (int i = 0; i < 4; ++i)
            frames.push_back(frameAt(i, 1));
        sprite = Sprite::createWithSpriteFrame(original);
        ASSERT_NE(sprite, nullptr);
        // The handle is kept so TearDown can remove this listener before the dispatcher is
        // released.
        heard = dispatcher->addCustomEventListener(Animate::FRAME_DISPLAYED_EVENT, [this](kaze::EventCustom* event) {
            auto* info = static_cast<AnimationFrameDisplayedInfo*>(event->getUserData());
            EXPECT_EQ(info->target, sprite);
            announced.push_back(info->userInfo->at("index").asInt());
        });
    }

    void TearDown() override
    {
        dispatcher->removeEventListener(heard);
        // Autoreleased sprites, frames and actions are freed here, while the engine services and
        // the texture still exist.
        kaze::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        AnimationCache::destroyInstance();
        texture->release();
        // The engine drops its pointers before the services are released, so it is never left
        // holding freed objects.
        engine->eventDispatcher = nullptr;
        engine->scheduler = nullptr;
        engine->actionManager = nullptr;
        dispatcher->release();
        scheduler->release();
        actionManager->release();
        RendererTest::TearDown();
    }

    // Builds an unrotated frame one texel high, starting at column x and `width` texels wide, with
    // zero offset and an original size equal to its rect.
    SpriteFrame* frameAt(int x, int width)
    {
        return SpriteFrame::createWithTexture(texture, Rect(static_cast<float>(x), 0, static_cast<float>(width), 1),
                                              false, Vec2::ZERO, Size(static_cast<float>(width), 1));
    }

    // The four one-unit frames, each announcing its index, at 0.1 s a unit.
    Animation* fourFrames(uint32_t loops)
    {
        // Each frame gets one delay unit, so a loop lasts 4 x 0.1 = 0.4 s and the whole animation
        // 0.4 s times the loop count.
        kaze::Vector<AnimationFrame*> list;
        for (int i = 0; i < 4; ++i)
            list.pushBack(AnimationFrame::create(frames[i], 1.0f, ValueMap{{"index", Value(i)}}));
        return Animation::create(list, 0.1f, loops);
    }

    // The index of the frame the sprite shows, or -1 for none of the four.
    int shown() const
    {
        // The four frames cover distinct columns, so at most one of them can match.
        for (size_t i = 0; i < frames.size(); ++i) {
            if (sprite->isFrameDisplayed(frames[i]))
                return static_cast<int>(i);
        }
        return -1;
    }

    kaze::EventDispatcher* dispatcher = nullptr;
    kaze::Scheduler* scheduler = nullptr;
    kaze::ActionManager* actionManager = nullptr;
    kaze::EventListenerCustom* heard = nullptr;
    kaze::Texture2D* texture = nullptr;
    SpriteFrame* original = nullptr;
    std::vector<SpriteFrame*> frames;
    Sprite* sprite = nullptr;
    // Filled by the listener; tests clear it before each step they check.
    std::vector<int> announced;
};

// Split times are each frame's starting units divided by the total units; duration is total units
// x delay per unit x loops.
TEST_F(AnimationTest, SplitTimesAndDurationFollowTheDelayUnits)
{
    Animate* even = Animate::create(fourFrames(1));
    EXPECT_EQ(even->getSplitTimes(), (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f}));
    EXPECT_FLOAT_EQ(even->getDuration(), 0.4f);
    // Three loops: 4 x 0.1 x 3 = 1.2 s.
    EXPECT_FLOAT_EQ(Animate::create(fourFrames(3))->getDuration(), 1.2f);

    kaze::Vector<AnimationFrame*> uneven;
    uneven.pushBack(AnimationFrame::create(frames[0], 1.0f, ValueMap()));
    uneven.pushBack(AnimationFrame::create(frames[1], 3.0f, ValueMap()));
    uneven.pushBack(AnimationFrame::create(frames[2], 4.0f, ValueMap()));
    // Units 1, 3 and 4 total 8, so the frames start at 0/8, 1/8 = 0.125 and 4/8 = 0.5.
    EXPECT_EQ(Animate::create(Animation::create(uneven, 0.5f, 1))->getSplitTimes(),
              (std::vector<float>{0.0f, 0.125f, 0.5f}));

    // A default Animation has one loop, and each frame added with addSpriteFrame takes one unit.
    Animation* built = Animation::create();
    EXPECT_EQ(built->getLoops(), 1u);
    for (SpriteFrame* frame : frames)
        built->addSpriteFrame(frame);
    built->setDelayPerUnit(0.25f);
    EXPECT_FLOAT_EQ(built->getTotalDelayUnits(), 4.0f);
    // 4 units x 0.25 s x 1 loop = 1.0 s.
    EXPECT_FLOAT_EQ(Animate::create(built)->getDuration(), 1.0f);
    built->setLoops(0);
    // With zero loops the duration is FLT_EPSILON rather than 0.
    EXPECT_FLOAT_EQ(Animate::create(built)->getDuration(), FLT_EPSILON);
}

TEST_F(AnimationTest, UpdatesShowEveryFramePassedInOrderAndRestartEachLoop)
{
    // t is the time given to update, `announced` the indices expected from that update alone, and
    // `shown` the frame index expected afterwards.
    struct Step
    {
        float t;
        std::vector<int> announced;
        int shown;
    };
    // Three loops of four frames: a loop is a third of the whole, a frame a twelfth.
    const std::vector<std::vector<Step>> runs = {
        {
            {0.0f, {0}, 0},
            {0.2f, {1, 2}, 2},    // 0.6 of the first loop
            {0.4f, {0}, 0},       // 0.2 of the second loop: the list starts again
            {1.0f, {1, 2, 3}, 3}, // the end shows what remains of the last loop
        },
        {
            {0.0f, {0}, 0},
            {0.75f, {0, 1}, 1}, // 0.25 of the third loop: two loops on, one counted
            {0.8f, {0, 1}, 1},  // so the next update of the same loop starts it again
            {1.0f, {2, 3}, 3},
        },
    };
    // Each run uses a new Animate, so loop counting starts again from zero.
    for (size_t run = 0; run < runs.size(); ++run) {
        Animate* animate = Animate::create(fourFrames(3));
        animate->startWithTarget(sprite);
        for (const Step& step : runs[run]) {
            SCOPED_TRACE(testing::Message() << "run " << run << " t " << step.t);
            // Cleared so that each step compares only the events of its own update.
            announced.clear();
            animate->update(step.t);
            EXPECT_EQ(announced, step.announced);
            EXPECT_EQ(shown(), step.shown);
        }
    }
}

// addSpriteFrame gives frames empty user info, so no index reaches the listener.
TEST_F(AnimationTest, FramesWithoutUserDataAnnounceNothing)
{
    Animation* animation = Animation::create();
    animation->addSpriteFrame(frames[1]);
    animation->addSpriteFrame(frames[2]);
    animation->setDelayPerUnit(0.1f);
    Animate* animate = Animate::create(animation);
    animate->startWithTarget(sprite);
    animate->update(1.0f);
    EXPECT_TRUE(announced.empty());
    // update(1.0) ends on the last frame; that frame is frames[2], hence index 2.
    EXPECT_EQ(shown(), 2);
}

TEST_F(AnimationTest, StoppingPutsBackTheFrameShownBeforeOnlyWhenAsked)
{
    for (bool restore : {true, false}) {
        SCOPED_TRACE(restore);
        sprite->setSpriteFrame(original);
        Animation* animation = fourFrames(1);
        animation->setRestoreOriginalFrame(restore);
        Animate* animate = Animate::create(animation);
        animate->startWithTarget(sprite);
        // 0.6 of one loop passes the splits 0, 0.25 and 0.5, so frame 2 is shown.
        animate->update(0.6f);
        EXPECT_EQ(shown(), 2);
        animate->stop();
        EXPECT_EQ(sprite->isFrameDisplayed(original), restore);
        // After restoring, the sprite shows the 4-texel original, which `shown()` reports as -1.
        EXPECT_EQ(shown(), restore ? -1 : 2);
    }
}

// Ten ticks of 0.1 s cover the 0.4 s duration; the manager then stops the finished action, and
// that stop restores the original frame.
TEST_F(AnimationTest, FinishedAnimationPutsBackTheFrameWhenItsManagerStopsIt)
{
    sprite->onEnter(); // actions run on running nodes only
    Animation* animation = fourFrames(1);
    animation->setRestoreOriginalFrame(true);
    sprite->runAction(Animate::create(animation));
    for (int i = 0; i < 10; ++i)
        actionManager->update(0.1f);
    EXPECT_EQ(announced, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(sprite->isFrameDisplayed(original));
    sprite->onExit();
}

// Without restore set, the last frame stays shown, and the finished action is removed from the
// manager.
TEST_F(AnimationTest, RunningToTheEndShowsTheLastFrame)
{
    sprite->onEnter();
    sprite->runAction(Animate::create(fourFrames(1)));
    for (int i = 0; i < 10; ++i)
        actionManager->update(0.1f);
    EXPECT_EQ(announced, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(shown(), 3);
    EXPECT_EQ(actionManager->getNumberOfRunningActionsInTarget(sprite), 0);
    sprite->onExit();
}

// reverse lists the frames from last to first as new AnimationFrame objects that keep each frame's
// sprite rect and user info, along with the loop count and restore flag.
TEST_F(AnimationTest, ReverseAndCloneCopyTheAnimation)
{
    Animation* animation = fourFrames(2);
    animation->setRestoreOriginalFrame(true);
    Animate* reversed = Animate::create(animation)->reverse();
    const auto& list = reversed->getAnimation()->getFrames();
    ASSERT_EQ(list.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(list.at(i), animation->getFrames().at(3 - i)); // clones
        EXPECT_EQ(list.at(i)->getUserInfo().at("index").asInt(), 3 - i);
        EXPECT_TRUE(list.at(i)->getSpriteFrame()->getRect().equals(frames[3 - i]->getRect()));
    }
    EXPECT_EQ(reversed->getAnimation()->getLoops(), 2u);
    EXPECT_TRUE(reversed->getAnimation()->getRestoreOriginalFrame());

    // clone makes a new Animation that shares the same AnimationFrame objects; its duration is 4 x
    // 0.1 x 2 loops = 0.8 s.
    Animate* copy = Animate::create(animation)->clone();
    EXPECT_NE(copy->getAnimation(), animation);
    EXPECT_EQ(copy->getAnimation()->getFrames().at(0), animation->getFrames().at(0)); // the same frames
    EXPECT_TRUE(copy->getAnimation()->getRestoreOriginalFrame());
    EXPECT_FLOAT_EQ(copy->getDuration(), 0.8f);
}

// The cache is a single instance; removing a name makes lookups of it return null again.
TEST_F(AnimationTest, CacheFindsAnimationsByName)
{
    AnimationCache* cache = AnimationCache::getInstance();
    EXPECT_EQ(cache, AnimationCache::getInstance());
    EXPECT_EQ(cache->getAnimation("walk"), nullptr);
    Animation* walk = fourFrames(1);
    cache->addAnimation(walk, "walk");
    EXPECT_EQ(cache->getAnimation("walk"), walk);
    cache->removeAnimation("walk");
    EXPECT_EQ(cache->getAnimation("walk"), nullptr);
    AnimationCache::destroyInstance();
    AnimationCache::destroyInstance(); // nothing left to destroy
}

TEST_F(AnimationTest, SpritesShowAFrameOfACachedAnimationByNameAndIndex)
{
    AnimationCache::getInstance()->addAnimation(fourFrames(1), "walk");
    sprite->setDisplayFrameWithAnimationName("walk", 2);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames[2]));
    // Showing a one-texel frame sets the content size to that frame's 1 x 1.
    EXPECT_TRUE(sprite->getContentSize().equals(Size(1, 1)));

    // A name or index the cache does not know is logged and leaves the frame shown.
    struct Case { const char* name; ssize_t index; const char* logged; };
    const Case refused[] = {
        {"run", 0, "no animation named run"},
        {"walk", 4, "animation walk has no frame 4"},
        {"walk", -1, "animation walk has no frame -1"},
    };
    for (const Case& c : refused) {
        // The capture is made inside the loop, so each case checks only its own log line.
        LogCapture log;
        sprite->setDisplayFrameWithAnimationName(c.name, c.index);
        EXPECT_TRUE(sprite->isFrameDisplayed(frames[2])) << c.name << " " << c.index;
        EXPECT_TRUE(log.contains(c.logged)) << c.logged;
    }

    // A valid name and index still work after the refused calls.
    sprite->setDisplayFrameWithAnimationName("walk", 0);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames[0]));
}
