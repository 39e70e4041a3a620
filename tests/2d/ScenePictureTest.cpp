// Whole frames of sprites and labels compared pixel for pixel: with a picture stored from a
// known-good build, and with the same labels drawn one frame-render at a time. These guard the
// fast paths of the drawing pipeline (transforms, quad commands, batching): any of them that
// places, tints or orders a quad differently changes the picture.
//
// The stored picture is rewritten, instead of compared, when KAZE_WRITE_PICTURES is set. Only
// colour is compared and stored: the image decoder premultiplies what is not opaque.
#include "SpriteFixture.h"

#include "2d/Label.h"
#include "platform/Image.h"
#include "platform/freetype/KZFont.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

using kaze::Color3B;
using kaze::Color4B;
using kaze::Label;
using kaze::Mat4;
using kaze::Node;
using kaze::Rect;
using kaze::Sprite;
using kaze::Vec2;
using kaze::Vec3;

namespace {

const std::filesystem::path kPictures = std::filesystem::path(__FILE__).parent_path() / "pictures";

std::string dejaVuSans()
{
    std::string path;
    int index = 0;
    EXPECT_TRUE(kaze::KZFont::installedFontFile("DejaVu Sans", path, index));
    return path;
}

// The RGBA rows, top row first, of a stored picture; empty when it cannot be read.
std::vector<uint8_t> storedPicture(const std::filesystem::path& path, int width, int height)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    kaze::Image image;
    if (bytes.empty() || !image.initWithImageData(bytes.data(), static_cast<ssize_t>(bytes.size()))
        || image.getWidth() != width || image.getHeight() != height
        || image.getDataLen() != static_cast<ssize_t>(width) * height * 4)
        return {};
    return std::vector<uint8_t>(image.getData(), image.getData() + image.getDataLen());
}

// The frame's RGBA rows made opaque.
std::vector<uint8_t> opaque(std::vector<uint8_t> rows)
{
    for (size_t i = 3; i < rows.size(); i += 4)
        rows[i] = 255;
    return rows;
}

void writePicture(const std::filesystem::path& path, int width, int height, const std::vector<uint8_t>& rows)
{
    std::filesystem::create_directories(path.parent_path());
    const kaze::imagefiles::Bytes png =
        kaze::imagefiles::encodePng(width, height, opaque(rows), kaze::imagefiles::PngOptions());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                static_cast<std::streamsize>(png.size()));
}

// How many pixels differ, and the first of them, for the failure message; empty when they are
// the same, or when no more than `tolerated` pixels differ, by one level in a channel at most.
std::string differences(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected, int width,
                        size_t tolerated = 0)
{
    if (actual.size() != expected.size())
        return "sizes differ";
    size_t count = 0;
    int largest = 0;
    std::string first;
    for (size_t i = 0; i < actual.size(); i += 4) {
        if (std::equal(&actual[i], &actual[i] + 4, &expected[i]))
            continue;
        for (size_t c = i; c < i + 4; ++c)
            largest = std::max(largest, std::abs(int(actual[c]) - int(expected[c])));
        if (count++ == 0) {
            const size_t pixel = i / 4;
            first = " first at (" + std::to_string(pixel % size_t(width)) + ", " + std::to_string(pixel / size_t(width))
                    + " from the top)";
        }
    }
    return count == 0 || (count <= tolerated && largest <= 1) ? ""
                      : std::to_string(count) + " pixels differ, by up to " + std::to_string(largest) + " in a channel,"
                            + first;
}

} // namespace

class ScenePictureTest : public SpriteTest
{
protected:
    void TearDown() override
    {
        kaze::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        SpriteTest::TearDown();
    }

    kaze::Texture2D* sharpTexture(const std::string& file)
    {
        kaze::Texture2D* texture = cache->addImage(file);
        sharp(texture);
        return texture;
    }

    // Labels are placed on the processor and then projected, where they were once placed by one
    // combined matrix: the last bit of a letter's corner may differ, which can move a filtered
    // texel by one level in a few pixels of a turned letter. Anything misplaced or mistinted
    // changes many pixels by far more.
    static constexpr size_t kToleratedPixels = 16;

    // Compares the frame with the stored picture, or stores it.
    void expectPicture(const std::string& name)
    {
        const std::vector<uint8_t> actual = framePixels();
        const std::filesystem::path path = kPictures / (name + ".png");
        if (std::getenv("KAZE_WRITE_PICTURES")) {
            writePicture(path, kWidth, kHeight, actual);
            return;
        }
        const std::vector<uint8_t> expected = storedPicture(path, kWidth, kHeight);
        ASSERT_FALSE(expected.empty()) << "no picture at " << path;
        const std::string diff = differences(opaque(actual), expected, kWidth, kToleratedPixels);
        if (!diff.empty())
            writePicture(dir / (name + "-actual.png"), kWidth, kHeight, actual);
        EXPECT_EQ(diff, "") << "the frame (written to " << (dir / (name + "-actual.png")) << ") is not " << path;
    }
};

// Every way a quad can be placed: translated only (whole and fractional points), rotated,
// scaled, skewed, flipped, turned in 3-D, with an extra transform, nested in a turned and
// scaled parent and in a sprite, inside a batch node, tinted and translucent, ordered by global
// z; and labels beside, over and inside them. The scene is drawn first in other poses, then
// moved into the pictured one, so that transforms computed for the old poses must not linger.
TEST_F(ScenePictureTest, MixedSceneMatchesItsPicture)
{
    kaze::Texture2D* nine = sharpTexture("nine.png");
    kaze::Texture2D* four = sharpTexture("four.png");
    ASSERT_NE(nine, nullptr);
    ASSERT_NE(four, nullptr);
    const std::string font = dejaVuSans();

    Node* root = Node::create();
    auto sprite = [&](Node* parent, kaze::Texture2D* texture, Vec2 position) {
        Sprite* s = Sprite::createWithTexture(texture);
        s->setPosition(position);
        parent->addChild(s);
        return s;
    };
    auto label = [&](Node* parent, const std::string& text, float size, Vec2 position) {
        Label* l = Label::createWithTTF(text, font, size);
        l->setPosition(position);
        parent->addChild(l);
        return l;
    };

    // Translated only, the anchor at the origin or the centre, whole and fractional points.
    std::vector<Sprite*> plain;
    for (int i = 0; i < 6; ++i) {
        Sprite* s = sprite(root, i % 2 ? nine : four, Vec2(20.0f + 45.0f * float(i), 450.5f - float(i) * 0.25f));
        s->setScale(i % 2 ? 1.0f : 8.0f);
        if (i >= 4)
            s->setAnchorPoint(Vec2::ZERO);
        plain.push_back(s);
    }
    Sprite* rotated = sprite(root, nine, Vec2(40, 380));
    Sprite* scaled = sprite(root, four, Vec2(110, 380));
    Sprite* skewed = sprite(root, nine, Vec2(180, 380));
    Sprite* flipped = sprite(root, four, Vec2(250, 380));
    Sprite* turned3D = sprite(root, nine, Vec2(40, 320));
    Sprite* extra = sprite(root, nine, Vec2(110, 320));
    Sprite* ignoring = sprite(root, four, Vec2(180, 300));
    Sprite* tinted = sprite(root, nine, Vec2(250, 320));

    Node* group = Node::create();
    root->addChild(group);
    Sprite* inGroup = sprite(group, nine, Vec2(0, 0));
    Sprite* turnedInGroup = sprite(group, four, Vec2(40, 10));
    Sprite* parentSprite = sprite(group, nine, Vec2(-40, 30));
    Sprite* childSprite = sprite(parentSprite, four, Vec2(30, 30));
    Sprite* grandchild = sprite(childSprite, nine, Vec2(4, -2));
    Label* groupLabel = label(group, "group", 14, Vec2(0, -35));

    kaze::SpriteBatchNode* batch = kaze::SpriteBatchNode::createWithTexture(nine);
    root->addChild(batch);
    Sprite* batched = sprite(batch, nine, Vec2(60, 60));
    Sprite* batchedChild = sprite(batched, nine, Vec2(35, 5));

    Label* over = label(root, "Over the sprites", 20, Vec2(150, 395));
    Label* red = label(root, "red text", 18, Vec2(240, 260));
    Label* behind = label(root, "behind", 40, Vec2(110, 340));
    std::vector<Label*> rows;
    for (int i = 0; i < 4; ++i)
        rows.push_back(label(root, "row " + std::to_string(i) + " of labels", 16, Vec2(90, 20.0f + 18.0f * float(i))));

    // Other poses first.
    rotated->setRotation(10);
    scaled->setScaleXY(2, 2);
    skewed->setRotation(45);
    group->setRotation(-30);
    group->setPosition(Vec2(10, 10));
    childSprite->setRotation(90);
    batched->setRotation(20);
    for (Sprite* s : plain)
        s->setRotation(33);
    over->setScale(2);
    drawFrame(root);
    Mat4 shear;
    shear.m[4] = 0.3f;

    // The pictured poses.
    for (Sprite* s : plain)
        s->setRotation(0);
    rotated->setRotation(30);
    scaled->setScaleXY(3.5f, -5.25f);
    skewed->setRotation(0);
    skewed->setSkewX(25);
    skewed->setSkewY(-10);
    flipped->setFlippedX(true);
    flipped->setScale(6);
    turned3D->setRotation3D(Vec3(50, 30, 10));
    extra->setAdditionalTransform(&shear);
    ignoring->setIgnoreAnchorPointForPosition(true);
    ignoring->setScale(5);
    tinted->setColor(Color3B(255, 128, 0));
    tinted->setOpacity(140);
    tinted->setScale(1.5f);
    tinted->setGlobalZOrder(-1); // under everything queued at 0
    group->setPosition(Vec2(210, 170));
    group->setRotation(15);
    group->setScaleXY(1.25f, 0.8f);
    inGroup->setScale(0.5f);
    turnedInGroup->setRotation(-60);
    turnedInGroup->setScale(4);
    childSprite->setRotation(45);
    childSprite->setScale(3);
    grandchild->setScale(0.25f);
    groupLabel->setRotation(-15);
    batch->setPosition(Vec2(20, 100));
    batched->setRotation(-25);
    batched->setScale(1.5f);
    batchedChild->setRotation(90);
    over->setScale(1);
    over->setRotation(-8);
    red->setTextColor(Color4B(255, 40, 40, 255));
    behind->setOpacity(90);
    behind->setGlobalZOrder(-2);
    rows[1]->setScale(1.5f);
    rows[2]->setSkewX(20);
    rows[3]->setTextColor(Color4B(40, 255, 120, 200));
    drawFrame(root);
    expectPicture("mixed-scene");

    // A second frame with nothing changed draws the same picture from what the first cached.
    drawFrame(root);
    expectPicture("mixed-scene");
}

// Labels of one font drawn together must look as they do drawn one by one: each label here is
// rendered on its own (a frame-render per label, nothing cleared between), then all of them in
// one render. Labels sharing a font and a colour take one or two draw calls; a change of colour
// between labels must keep each label's colour.
TEST_F(ScenePictureTest, LabelsDrawnTogetherLookAsDrawnOneByOne)
{
    const std::string font = dejaVuSans();
    struct Case
    {
        const char* name;
        std::vector<Color4B> colours; // cycled through the labels
        ssize_t maxDrawCalls;
    };
    const Case cases[] = {
        {"one colour", {Color4B::WHITE}, 2},
        {"one tint", {Color4B(250, 200, 20, 255)}, 2},
        {"two colours", {Color4B::WHITE, Color4B(255, 0, 0, 180)}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* root = Node::create();
        root->retain();
        for (int i = 0; i < 100; ++i) {
            std::string text;
            for (int k = 0; k < 20; ++k)
                text += char(0x21 + (i * 7 + k * 3) % 94);
            Label* l = Label::createWithTTF(text, font, 18);
            l->setTextColor(c.colours[size_t(i) % c.colours.size()]);
            l->setPosition(Vec2(40.0f + float(i % 3) * 90.0f, 8.0f + float(i) * 4.7f));
            if (i % 10 == 3)
                l->setRotation(12);
            root->addChild(l);
        }

        glClear(GL_COLOR_BUFFER_BIT);
        for (Node* child : root->getChildren()) {
            child->visit(renderer.get(), Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
            renderer->render();
        }
        const std::vector<uint8_t> oneByOne = framePixels();

        drawFrame(root);
        EXPECT_LE(renderer->getDrawnBatches(), c.maxDrawCalls);
        EXPECT_EQ(differences(framePixels(), oneByOne, kWidth), "");
        root->release();
        kaze::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
}
