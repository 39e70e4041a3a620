/*
 * Checks what layers compute and draw, in three groups. The colour and gradient tests read the
 * corner positions and corner colours a LayerColor or LayerGradient works out, and draw nothing.
 * The input tests make a retained scene the engine's running scene and enter it, then send
 * hand-built touch events through the fixture's dispatcher and count which handlers run. The pixel
 * tests visit a layer into the fixture's renderer and read back framebuffer pixels. The engine
 * fixture's window is 320 x 480, which the default-size expectations depend on.
 */
#include "2d/Layer.h"
#include "2d/Scene.h"
#include "base/AutoreleasePool.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "renderer/RendererFixture.h"
#include "support/EngineContextFixture.h"

#include <string>
#include <vector>

using namespace kaze;

// ---- Colour and gradient corners --------------------------------------------------------------

namespace {

// Compares the four corners in getSquareColors order, channel by channel. The default tolerance of
// 1e-3 covers float rounding of alphas such as 128/255 ≈ 0.502.
void expectCorners(const LayerColor& layer, const Color4F (&expected)[4], float tolerance = 1e-3f)
{
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Color4F& c = layer.getSquareColors()[i];
        EXPECT_NEAR(c.r, expected[i].r, tolerance);
        EXPECT_NEAR(c.g, expected[i].g, tolerance);
        EXPECT_NEAR(c.b, expected[i].b, tolerance);
        EXPECT_NEAR(c.a, expected[i].a, tolerance);
    }
}

} // namespace

// Colour layers made without GL: the programs they look up are built without a context, so
// the program caches go with the test and GL tests after it build their own.
class LayerColorTest : public EngineContextTest
{
protected:
    void TearDown() override
    {
        EngineContextTest::TearDown();
        GLProgramStateCache::destroyInstance();
        GLProgramCache::destroyInstance();
    }
};

TEST_F(LayerColorTest, CornersFollowSizeColourAndOpacity)
{
    // The vertex order is bottom left, bottom right, top left, top right, so a 100 x 50 layer puts
    // its far corner at index 3.
    LayerColor* layer = LayerColor::createWithColor(Color4B(255, 0, 0, 128), 100, 50);
    ASSERT_NE(layer, nullptr);
    const Vec2 corners[] = {Vec2(0, 0), Vec2(100, 0), Vec2(0, 50), Vec2(100, 50)};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(layer->getSquareVertices()[i], corners[i]) << i;
    // The alpha byte becomes a float fraction on every corner: 128 gives 128/255. The colour
    // channels stay at 1, 0, 0.
    const Color4F red(1, 0, 0, 128 / 255.0f);
    expectCorners(*layer, {red, red, red, red});
    EXPECT_EQ(layer->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);

    // setOpacity replaces only the alpha, 64/255 ≈ 0.251, and the red channel is untouched.
    layer->setOpacity(64);
    const Color4F faint(1, 0, 0, 64 / 255.0f);
    expectCorners(*layer, {faint, faint, faint, faint});

    // Resizing moves the far corners only, while the corner at the origin stays put.
    layer->setContentSize(Size(30, 40));
    EXPECT_EQ(layer->getSquareVertices()[3], Vec2(30, 40));
    EXPECT_EQ(layer->getSquareVertices()[0], Vec2(0, 0));

    // Without a size, the window's; the plain form is transparent black.
    EXPECT_TRUE(LayerColor::createWithColor(Color4B::WHITE)->getContentSize().equals(Size(320, 480)));
    LayerColor* plain = LayerColor::create();
    EXPECT_TRUE(plain->getContentSize().equals(Size(320, 480)));
    // An opacity of 0 is what makes the plain layer transparent despite its window size.
    EXPECT_EQ(plain->getDisplayedOpacity(), 0);
    // The game's spelling.
    EXPECT_TRUE(LayerColor::create(Color4B::RED, 7, 8)->getContentSize().equals(Size(7, 8)));
}

TEST(LayerColorWithoutEngineTest, CreatesNothingWhenItCannotInitialise)
{
    // No engine context: no window to size a layer by.
    ASSERT_EQ(EngineContext::current(), nullptr);
    EXPECT_EQ(Layer::create(), nullptr);
    EXPECT_EQ(LayerColor::create(), nullptr);
    EXPECT_EQ(LayerColor::createWithColor(Color4B::RED, 10, 10), nullptr);
    EXPECT_EQ(LayerColor::createWithColor(Color4B::RED), nullptr);
    EXPECT_EQ(LayerGradient::create(), nullptr);
    // Clearing the pool keeps anything these failed creations queued for release from outliving
    // the test.
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
}

TEST_F(LayerColorTest, GradientCornersAlongTheVector)
{
    LayerGradient* layer = LayerGradient::create();
    ASSERT_NE(layer, nullptr);
    // A 10 x 10 square keeps every corner either exactly at one end of the gradient or halfway
    // between them.
    layer->setContentSize(Size(10, 10));
    layer->setStartColor(Color3B::WHITE);
    layer->setEndColor(Color3B::BLACK);

    const Color4F white(1, 1, 1, 1);
    const Color4F black(0, 0, 0, 1);
    const Color4F grey(0.5f, 0.5f, 0.5f, 1);
    struct Case
    {
        Vec2 vector;
        Color4F corners[4]; // (0, 0), (w, 0), (0, h), (w, h)
    };
    // Only the direction of the vector counts: (0, -7) gives the same corners as (0, -1). (1, 0)
    // makes the left corners start white and the right corners end black. For (1, -1), the corners
    // off the diagonal land halfway, at 0.5 grey.
    const Case cases[] = {
        // Downwards (the default): the top has the start colour.
        {Vec2(0, -1), {black, black, white, white}},
        {Vec2(0, -7), {black, black, white, white}},
        {Vec2(1, 0), {white, black, white, black}},
        // Towards the bottom right: top left exactly start, bottom right exactly end.
        {Vec2(1, -1), {grey, black, white, grey}},
        // No direction: solid in the displayed colour.
        {Vec2(0, 0), {white, white, white, white}},
    };
    for (const Case& c : cases) {
        // Tags each failure with the vector of the case.
        SCOPED_TRACE(testing::Message() << c.vector.x << ", " << c.vector.y);
        layer->setVector(c.vector);
        expectCorners(*layer, c.corners);
    }

    // The layer's opacity scales both ends.
    layer->setVector(Vec2(0, -1));
    // 51 is 0.2 of 255, so both ends take alpha 0.2 while keeping their RGB.
    layer->setOpacity(51);
    const Color4F fadedWhite(1, 1, 1, 0.2f);
    const Color4F fadedBlack(0, 0, 0, 0.2f);
    expectCorners(*layer, {fadedBlack, fadedBlack, fadedWhite, fadedWhite});
}

// ---- Input ------------------------------------------------------------------------------------

namespace {

// Counts the calls of its touch handlers.
class CountingLayer : public Layer
{
public:
    // Runs init before autorelease, so the handlers below act on an initialised Layer.
    static CountingLayer* create()
    {
        auto* layer = new CountingLayer();
        layer->init();
        layer->autorelease();
        return layer;
    }
    // Counts the one-by-one begin, then returns the base Layer's answer, so claiming and
    // swallowing follow Layer's own rules.
    bool onTouchBegan(Touch* touch, Event* event) override
    {
        ++began;
        return Layer::onTouchBegan(touch, event);
    }
    // The all-at-once handler only counts, with no call to the base.
    void onTouchesBegan(const std::vector<Touch*>&, Event*) override { ++touchesBegan; }

    int began = 0;
    int touchesBegan = 0;
};

class LayerInputTest : public EngineContextTest
{
protected:
    void SetUp() override
    {
        EngineContextTest::SetUp();
        scene = Scene::create();
        scene->retain();
        engine->runningScene = scene;
        scene->onEnter();
        // The fixture owns this touch until TearDown releases it. It is finger 0 at (10, 10),
        // inside the full-window layers.
        touch = new Touch();
        touch->setTouchInfo(0, 10, 10);
    }
    void TearDown() override
    {
        // The scene exits before its release so that its children leave the running state first.
        scene->onExit();
        scene->release();
        touch->release();
        EngineContextTest::TearDown();
    }

    void send(EventTouch::EventCode code)
    {
        // The event lives on the stack because dispatchEvent handles it before returning.
        EventTouch event;
        event.setEventCode(code);
        event.setTouches({touch});
        dispatcher->dispatchEvent(&event);
    }

    // A one-by-one listener under every layer that counts the touches reaching it.
    int* listenBelow()
    {
        auto* listener = EventListenerTouchOneByOne::create();
        // Returns true to claim each touch, so it counts begins that no layer swallowed.
        listener->onTouchBegan = [this](Touch*, Event*) {
            ++below;
            return true;
        };
        // Fixed priority 1 puts this listener behind the layers' scene-graph listeners.
        dispatcher->addEventListenerWithFixedPriority(listener, 1);
        return &below;
    }

    Scene* scene = nullptr;
    Touch* touch = nullptr;
    int below = 0;
};

} // namespace

TEST_F(LayerInputTest, NewLayerFillsTheWindowAndHearsNothingUntilEnabled)
{
    CountingLayer* layer = CountingLayer::create();
    scene->addChild(layer);
    EXPECT_TRUE(layer->getContentSize().equals(Size(320, 480)));
    EXPECT_EQ(layer->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());

    // A new layer has touch disabled, so this BEGAN reaches no handler.
    send(EventTouch::EventCode::BEGAN);
    EXPECT_EQ(layer->touchesBegan, 0);

    // Enabling twice registers one listener.
    layer->setTouchEnabled(true);
    layer->setTouchEnabled(true);
    // With the default mode the all-at-once handler answers, and it runs once even after two
    // enables.
    send(EventTouch::EventCode::BEGAN);
    EXPECT_EQ(layer->touchesBegan, 1);

    layer->setTouchEnabled(false);
    send(EventTouch::EventCode::BEGAN);
    EXPECT_EQ(layer->touchesBegan, 1);
}

TEST_F(LayerInputTest, OneByOneClaimsAndSwallowsUnlessToldNotTo)
{
    listenBelow();
    struct Case
    {
        const char* name;
        bool swallowBeforeEnabling; // setSwallowsTouches before or after enabling
        bool swallows;
        int expectedBelow;
    };
    const Case cases[] = {
        {"swallowing by default", true, true, 0},
        {"let through, set before enabling", true, false, 1},
        {"let through, set on an enabled layer", false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, since the listener below outlives the layers.
        below = 0;
        CountingLayer* layer = CountingLayer::create();
        scene->addChild(layer);
        if (c.swallowBeforeEnabling)
            layer->setSwallowsTouches(c.swallows);
        layer->setTouchEnabled(true);
        // Switching mode on an enabled layer replaces the all-at-once listener.
        layer->setTouchMode(Layer::TouchMode::ONE_BY_ONE);
        if (!c.swallowBeforeEnabling)
            layer->setSwallowsTouches(c.swallows);

        send(EventTouch::EventCode::BEGAN);
        // ENDED finishes the claimed touch, so the next case begins with no touch in progress.
        send(EventTouch::EventCode::ENDED);
        EXPECT_EQ(layer->began, 1);
        EXPECT_EQ(layer->touchesBegan, 0);
        // A swallowing layer that claimed the begin hides it from the listener below, which then
        // counts 0. With swallowing off, the listener counts 1.
        EXPECT_EQ(below, c.expectedBelow);
        // Removed so that each case has a single layer in the scene.
        layer->removeFromParent();
    }
}

TEST_F(LayerInputTest, LayerOutsideTheRunningSceneHearsNothing)
{
    CountingLayer* layer = CountingLayer::create();
    layer->setTouchEnabled(true);
    // The listener registered while the layer was off the running scene, and still no handler runs
    // until the layer is added.
    send(EventTouch::EventCode::BEGAN);
    EXPECT_EQ(layer->touchesBegan, 0);
    scene->addChild(layer);
    send(EventTouch::EventCode::BEGAN);
    EXPECT_EQ(layer->touchesBegan, 1);
}

// ---- Pixels -----------------------------------------------------------------------------------

namespace {

class LayerDrawTest : public RendererTest
{
protected:
    void TearDown() override
    {
        // Frees the test's autoreleased layers before the renderer fixture tears down.
        AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        RendererTest::TearDown();
    }

    void drawFrame(Node* node)
    {
        // The identity parent transform and the dirty flag make the node build its transform in
        // this very frame, then render draws what the visit queued.
        node->visit(renderer.get(), Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
        renderer->render();
    }
};

// Compares RGB only. The alpha the framebuffer holds is not checked.
void expectPixel(Color4B actual, Color4B expected, int tolerance = 2)
{
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
}

} // namespace

TEST_F(LayerDrawTest, ColourLayerFillsItsRectangleBlendedByItsOpacity)
{
    // At (10, 20) and 100 x 50, the layer covers x 10 to 110 and y 20 to 70. The samples sit just
    // inside two opposite corners and one pixel outside three edges.
    LayerColor* layer = LayerColor::createWithColor(Color4B(255, 0, 0, 255), 100, 50);
    layer->setPosition(Vec2(10, 20));
    drawFrame(layer);
    expectPixel(pixel(11, 21), Color4B(255, 0, 0, 255));
    expectPixel(pixel(108, 68), Color4B(255, 0, 0, 255));
    expectPixel(pixel(9, 40), Color4B::BLACK);
    expectPixel(pixel(111, 40), Color4B::BLACK);
    expectPixel(pixel(50, 71), Color4B::BLACK);
    // The whole rectangle is one quad: a single batch of 4 vertices.
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    EXPECT_EQ(renderer->getDrawnVertices(), 4);

    // Half opacity over black, blended by source alpha: half red.
    glClear(GL_COLOR_BUFFER_BIT);
    layer->setOpacity(128);
    drawFrame(layer);
    // Source-alpha blending over black gives 255 × 128/255 = 128 red.
    expectPixel(pixel(50, 40), Color4B(128, 0, 0, 255));
}

TEST_F(LayerDrawTest, GradientRunsFromTopToBottomAndAZeroVectorIsSolid)
{
    LayerGradient* layer = LayerGradient::create();
    layer->setContentSize(Size(100, 100));
    layer->setStartColor(Color3B(255, 255, 255));
    layer->setEndColor(Color3B(0, 0, 255));
    drawFrame(layer);
    // The default vector runs downwards: row 99 at the top has the start white, row 0 has the end
    // blue, and the middle is about halfway. The tolerance of 4 allows for interpolation.
    expectPixel(pixel(50, 99), Color4B(255, 255, 255, 255), 4);
    expectPixel(pixel(50, 50), Color4B(128, 128, 255, 255), 4);
    expectPixel(pixel(50, 0), Color4B(0, 0, 255, 255), 4);

    glClear(GL_COLOR_BUFFER_BIT);
    layer->setVector(Vec2::ZERO);
    // With a zero vector the whole layer takes the start colour, white, at every sampled row.
    drawFrame(layer);
    for (int y : {0, 50, 99})
        expectPixel(pixel(50, y), Color4B::WHITE);
}
