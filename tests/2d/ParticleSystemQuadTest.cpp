/*
 * Checks ParticleSystemQuad end to end. It covers how one particle becomes a quad's corners and
 * colours, how the index and quad buffers are sized and regrown, and how a loaded particle
 * dictionary picks its texture and blend function. It also covers how a system inside a
 * ParticleBatchNode writes into the batch's atlas, and how particle files are refused with one
 * logged line and a recorded refusal, whether their texture name leaves their folder or they
 * cannot be read at all. The fixture installs a fresh TextureCache in the engine and an empty
 * scratch folder for each test. particleFile supplies a one-particle dictionary that tests edit,
 * and writeFile stores it as a plist the loader reads back.
 */
#include "renderer/RendererFixture.h"

#include "2d/ParticleBatchNode.h"
#include "2d/ParticleSystemQuad.h"
#include "base/AutoreleasePool.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"
#include "ParticleTestFiles.h"
#include "support/LogCapture.h"
#include "base/FileRefusal.h"
#include "support/TestFiles.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

using kaze::Color4B;
using kaze::Color4F;
using kaze::Particle;
using kaze::ParticleSystem;
using kaze::ParticleSystemQuad;
using kaze::Value;
using kaze::ValueMap;
using kaze::Vec2;
using kaze::Vec3;
namespace files = kaze::imagefiles;
namespace fs = std::filesystem;

namespace {

using kaze::test::base64OfBytes;

// Builds a square PNG of one colour; only the RGB channels are passed on, so the colour's alpha is
// not used.
files::Bytes solidPng(int side, Color4B color)
{
    return kaze::test::solidPng(side, color.r, color.g, color.b);
}

// One particle of size 20 at (100, 100), white, living 10 s, emission left to the test.
ValueMap particleFile()
{
    // The start and finish colours are equal, so a particle stays white for its whole 10 s life,
    // and maxParticles 1 leaves room for exactly one quad.
    return ValueMap{
        {"maxParticles", Value(1)},          {"particleLifespan", Value(10.0f)},  {"duration", Value(-1.0f)},
        {"emitterType", Value(0)},           {"startParticleSize", Value(20.0f)}, {"finishParticleSize", Value(-1.0f)},
        {"startColorRed", Value(1.0f)},      {"startColorGreen", Value(1.0f)},    {"startColorBlue", Value(1.0f)},
        {"startColorAlpha", Value(1.0f)},    {"finishColorRed", Value(1.0f)},     {"finishColorGreen", Value(1.0f)},
        {"finishColorBlue", Value(1.0f)},    {"finishColorAlpha", Value(1.0f)},
        {"blendFuncSource", Value(1)},       {"blendFuncDestination", Value(0x0303)},
    };
}

struct Corners
{
    Vec2 bl, br, tr, tl;
};

Vec2 xy(const Vec3& v)
{
    return Vec2(v.x, v.y);
}

} // namespace

class ParticleSystemQuadTest : public RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        cache = new kaze::TextureCache();
        engine->textureCache = cache;
        // Each test starts from an empty scratch folder under the path named by KAZE_TEST_SCRATCH.
        dir = fs::path(std::getenv("KAZE_TEST_SCRATCH")) / "particle-quads";
        fs::remove_all(dir);
        fs::create_directories(dir);
    }

    void TearDown() override
    {
        // Draining the pool first destroys the test's autoreleased nodes before the cache they
        // used is detached and released.
        kaze::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        engine->textureCache = nullptr;
        cache->release();
        RendererTest::TearDown();
    }

    // Writes the dictionary as `name` under the test folder and returns its path.
    std::string writeFile(const std::string& name, const ValueMap& file)
    {
        const fs::path path = dir / name;
        fs::create_directories(path.parent_path());
        // A failed write fails the test, but the path is still returned so the row can go on.
        EXPECT_TRUE(kaze::FileUtils::getInstance()->writeToFile(file, path.string()));
        return path.string();
    }

    kaze::TextureCache* cache = nullptr;
    fs::path dir;
};

TEST_F(ParticleSystemQuadTest, QuadCornersTurnClockwiseWithTheParticle)
{
    struct Case
    {
        float rotation;
        Corners corners;
    };
    // Worked: size 10 gives a half side of 5 around (100, 50), so the unrotated quad spans x 95 to
    // 105 and y 45 to 55. Each 90° turn moves every corner one place clockwise, with bl taking
    // tl's place, tl taking tr's, and so on.
    const Case cases[] = {
        {0.0f, {Vec2(95, 45), Vec2(105, 45), Vec2(105, 55), Vec2(95, 55)}},
        {90.0f, {Vec2(95, 55), Vec2(95, 45), Vec2(105, 45), Vec2(105, 55)}},
        {180.0f, {Vec2(105, 55), Vec2(95, 55), Vec2(95, 45), Vec2(105, 45)}},
    };
    ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(1);
    ASSERT_NE(system, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        Particle p;
        p.size = 10.0f;
        p.rotation = c.rotation;
        p.color = Color4F(1, 1, 1, 1);
        // The same particle is reused for each row and written into quad 0 at the given position.
        system->updateQuadWithParticle(&p, Vec2(100, 50));
        const kaze::V3F_C4B_T2F_Quad& q = system->getQuads()[0];
        const std::pair<Vec2, Vec2> corners[] = {{xy(q.bl.vertices), c.corners.bl},
                                                 {xy(q.br.vertices), c.corners.br},
                                                 {xy(q.tr.vertices), c.corners.tr},
                                                 {xy(q.tl.vertices), c.corners.tl}};
        for (const auto& [got, expected] : corners) {
            EXPECT_NEAR(got.x, expected.x, 1e-4f);
            EXPECT_NEAR(got.y, expected.y, 1e-4f);
        }
        EXPECT_EQ(q.bl.vertices.z, 0.0f);
    }
}

TEST_F(ParticleSystemQuadTest, VertexColoursArePremultipliedOnlyWhenAsked)
{
    ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(1);
    ASSERT_NE(system, nullptr);
    Particle p;
    p.size = 4.0f;
    p.color = Color4F(1.0f, 0.5f, 0.0f, 0.5f);
    system->updateQuadWithParticle(&p, Vec2::ZERO);
    // Worked: alpha 0.5 and green 0.5 both become 127, truncated from 127.5. With opacityModifyRGB
    // each channel is first multiplied by alpha, so 255·0.5 gives 127 and 0.5·0.5·255 = 63.75
    // gives 63.
    EXPECT_EQ(system->getQuads()[0].tl.colors, Color4B(255, 127, 0, 127));
    system->setOpacityModifyRGB(true);
    system->updateQuadWithParticle(&p, Vec2::ZERO);
    for (const auto& vertex : {system->getQuads()[0].tl, system->getQuads()[0].bl, system->getQuads()[0].tr,
                               system->getQuads()[0].br})
        EXPECT_EQ(vertex.colors, Color4B(127, 63, 0, 127));
}

TEST_F(ParticleSystemQuadTest, IndicesCoverEveryQuadUpToTheLargestSystem)
{
    // A total above MAX_PARTICLES or a negative total makes no system.
    EXPECT_EQ(ParticleSystemQuad::createWithTotalParticles(ParticleSystem::MAX_PARTICLES + 1), nullptr);
    EXPECT_EQ(ParticleSystemQuad::createWithTotalParticles(-1), nullptr);
    ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(ParticleSystem::MAX_PARTICLES);
    ASSERT_NE(system, nullptr);
    // Worked: quad i uses vertices 4i to 4i+3 in the order 0, 1, 2, 3, 2, 1. The last of 16384
    // quads therefore starts at 4·16383 = 65532, and its indices reach 65535, the largest unsigned
    // short.
    const GLushort* last = system->getIndices() + 6 * (ParticleSystem::MAX_PARTICLES - 1);
    const GLushort expected[] = {65532, 65533, 65534, 65535, 65534, 65533};
    EXPECT_TRUE(std::equal(last, last + 6, expected));
    EXPECT_EQ(system->getDescription(), "<ParticleSystemQuad | Tag = -1, Total Particles = 16384>");
}

TEST_F(ParticleSystemQuadTest, GrowingTheTotalReallocatesAndRestarts)
{
    ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(10);
    ASSERT_NE(system, nullptr);
    const files::Bytes png = solidPng(4, Color4B::WHITE);
    kaze::test::writeFileBytes(dir / "white.png", std::string(png.begin(), png.end()));
    kaze::Texture2D* texture = cache->addImage((dir / "white.png").string());
    ASSERT_NE(texture, nullptr);
    // Rect (0, 0, 2, 4) on a 4-pixel-wide texture covers u from 0 to 0.5.
    system->setTextureWithRect(texture, kaze::Rect(0, 0, 2, 4)); // the left half
    system->setTotalParticles(20);
    EXPECT_EQ(system->getTotalParticles(), 20);
    // Worked: quad 19 starts at vertex 4·19 = 76.
    const GLushort* last = system->getIndices() + 6 * 19;
    const GLushort expected[] = {76, 77, 78, 79, 78, 77};
    EXPECT_TRUE(std::equal(last, last + 6, expected));
    // Grown, the whole texture again.
    EXPECT_EQ(system->getQuads()[19].br.texCoords.u, 1.0f);
    EXPECT_EQ(system->getQuads()[19].br.texCoords.v, 1.0f);
    EXPECT_EQ(system->getQuads()[19].tl.texCoords.u, 0.0f);
    EXPECT_EQ(system->getQuads()[19].tl.texCoords.v, 0.0f);

    system->setTextureWithRect(texture, kaze::Rect(0, 0, 2, 4));
    system->setTotalParticles(5); // below what is allocated: the rect stays
    EXPECT_EQ(system->getTotalParticles(), 5);
    EXPECT_EQ(system->getQuads()[0].br.texCoords.u, 0.5f);
    EXPECT_TRUE(system->isActive());
}

TEST_F(ParticleSystemQuadTest, LivingParticlesAreDrawnAndNothingIsDrawnWithoutThem)
{
    const files::Bytes png = solidPng(2, Color4B::RED);
    kaze::test::writeFileBytes(dir / "spark.png", std::string(png.begin(), png.end()));
    ValueMap file = particleFile();
    file["textureFileName"] = Value("spark.png");
    ParticleSystemQuad* system = ParticleSystemQuad::create(writeFile("spark.plist", file));
    ASSERT_NE(system, nullptr);
    ASSERT_NE(system->getTexture(), nullptr);
    EXPECT_EQ(system->getTexture()->getPixelsWide(), 2);
    // The blend function follows the texture's alpha.
    if (system->getTexture()->hasPremultipliedAlpha()) {
        EXPECT_EQ(system->getBlendFunc(), kaze::BlendFunc::ALPHA_PREMULTIPLIED);
        EXPECT_TRUE(system->isOpacityModifyRGB());
    } else {
        EXPECT_EQ(system->getBlendFunc(), kaze::BlendFunc::ALPHA_NON_PREMULTIPLIED);
        EXPECT_FALSE(system->isOpacityModifyRGB());
    }
    system->setSourcePosition(Vec2(100, 100));
    // Stopped, the system emits nothing on update, so only addParticle below creates a particle.
    system->stopSystem();

    system->update(0.1f);
    system->draw(renderer.get(), kaze::Mat4::IDENTITY, 0);
    renderer->render();
    // With no live particle the draw adds nothing, so the cleared frame stays black at the
    // emitter.
    EXPECT_EQ(pixel(100, 100), Color4B(0, 0, 0, 255));

    ASSERT_TRUE(system->addParticle());
    system->update(0.1f);
    EXPECT_EQ(system->getParticleIdx(), 1);
    system->draw(renderer.get(), kaze::Mat4::IDENTITY, 0);
    renderer->render();
    // Worked: size 20 centred at (100, 100) covers 90 to 110, so (108, 108) is inside and red
    // while (112, 112) is outside and black.
    EXPECT_EQ(pixel(100, 100), Color4B(255, 0, 0, 255));
    EXPECT_EQ(pixel(108, 108), Color4B(255, 0, 0, 255));
    EXPECT_EQ(pixel(112, 112), Color4B(0, 0, 0, 255));
}

TEST_F(ParticleSystemQuadTest, EmbeddedImagesOfDifferentFilesGetTheirOwnTextures)
{
    // Both a real texture name and an empty one are tried, and the cache is emptied each round so
    // that textures from the first round cannot answer the second.
    for (const char* name : {"spark.png", ""}) {
        SCOPED_TRACE(name);
        cache->removeAllTextures();
        ValueMap red = particleFile();
        red["textureFileName"] = Value(name);
        // The embedded image is built as base64 of gzipped PNG bytes; the two dictionaries differ
        // only in that image.
        red["textureImageData"] = Value(base64OfBytes(files::gzip(solidPng(2, Color4B::RED))));
        ValueMap blue = red;
        blue["textureImageData"] = Value(base64OfBytes(files::gzip(solidPng(4, Color4B::BLUE))));

        // Both files carry the same file name and texture name in different folders, so getting
        // two textures shows the texture is tied to the particle file.
        const std::string redPath = writeFile("red/fire.plist", red);
        ParticleSystemQuad* first = ParticleSystemQuad::create(redPath);
        ParticleSystemQuad* second = ParticleSystemQuad::create(writeFile("blue/fire.plist", blue));
        ParticleSystemQuad* again = ParticleSystemQuad::create(redPath);
        ASSERT_TRUE(first && second && again);
        ASSERT_TRUE(first->getTexture() && second->getTexture());
        EXPECT_NE(first->getTexture(), second->getTexture());
        EXPECT_EQ(first->getTexture()->getPixelsWide(), 2);
        EXPECT_EQ(second->getTexture()->getPixelsWide(), 4);
        EXPECT_EQ(again->getTexture(), first->getTexture()); // one file, one texture
    }
}

TEST_F(ParticleSystemQuadTest, DictionaryOfNoFileKeepsItsEmbeddedTextureOutOfTheCache)
{
    ValueMap file = particleFile();
    file["textureImageData"] = Value(base64OfBytes(files::gzip(solidPng(2, Color4B::GREEN))));
    auto* system = ParticleSystemQuad::createWithTotalParticles(1);
    ASSERT_NE(system, nullptr);
    // A dictionary read from no file keeps its texture out of the cache.
    ASSERT_TRUE(system->initWithDictionary(file, ""));
    ASSERT_NE(system->getTexture(), nullptr);
    EXPECT_EQ(system->getTexture()->getPixelsWide(), 2);
    EXPECT_EQ(cache->getCachedTextureInfo().find("#"), std::string::npos);
}

TEST_F(ParticleSystemQuadTest, BatchedSystemWritesIntoTheBatchAtlasAndHidesDeadParticles)
{
    const files::Bytes png = solidPng(2, Color4B::WHITE);
    kaze::test::writeFileBytes(dir / "white.png", std::string(png.begin(), png.end()));
    kaze::Texture2D* texture = cache->addImage((dir / "white.png").string());
    ASSERT_NE(texture, nullptr);
    kaze::ParticleBatchNode* batch = kaze::ParticleBatchNode::create(texture, 6);
    ASSERT_NE(batch, nullptr);

    ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(2);
    ASSERT_NE(system, nullptr);
    system->setTexture(texture);
    system->setStartSize(2.0f);
    system->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    system->setLife(1.0f);
    system->setPosition(Vec2(50, 60));
    // Atlas index 3 with two particles claims slots 3 and 4 of the batch's six-quad atlas.
    system->setAtlasIndex(3);
    system->setBatchNode(batch);
    EXPECT_EQ(system->getQuads(), nullptr); // its quads now live in the batch
    const kaze::V3F_C4B_T2F_Quad* atlas = batch->getTextureAtlas()->getQuads();
    EXPECT_EQ(atlas[4].br.texCoords.u, 1.0f); // copied over with the system's texture coordinates

    system->stopSystem();
    ASSERT_TRUE(system->addParticle());
    ASSERT_TRUE(system->addParticle());
    // Worked: the first particle is given 0.25 s. It is still alive after 0.125 s and gone after a
    // further 0.25 s, while the second keeps its 1 s life.
    system->getParticles()[0].timeToLive = 0.25f;
    system->update(0.125f);
    // The batch draws without the node's transform: the node's position is added.
    EXPECT_EQ(xy(atlas[3].bl.vertices), Vec2(49, 59));
    EXPECT_EQ(xy(atlas[4].tr.vertices), Vec2(51, 61));

    system->update(0.25f); // the first particle dies: its slot is hidden, the second keeps its own
    EXPECT_EQ(system->getParticleCount(), 1);
    // The dead particle's slot has all four corners collapsed to the origin.
    for (const Vec3& corner : {atlas[3].bl.vertices, atlas[3].br.vertices, atlas[3].tl.vertices, atlas[3].tr.vertices})
        EXPECT_EQ(xy(corner), Vec2::ZERO);
    EXPECT_EQ(xy(atlas[4].bl.vertices), Vec2(49, 59));
    EXPECT_EQ(xy(atlas[4].tr.vertices), Vec2(51, 61));

    ASSERT_TRUE(system->addParticle()); // born into the freed slot
    system->update(0.125f);
    EXPECT_EQ(xy(atlas[3].bl.vertices), Vec2(49, 59));
    EXPECT_EQ(xy(atlas[4].bl.vertices), Vec2(49, 59));
    // The two live particles hold different atlas slots.
    EXPECT_NE(system->getParticles()[0].atlasIndex, system->getParticles()[1].atlasIndex);

    system->setBatchNode(nullptr); // back to quads of its own over the batch's texture
    ASSERT_NE(system->getQuads(), nullptr);
    EXPECT_EQ(system->getTexture(), texture);
}

// Whatever a particle file names as its texture, no image outside its folder is opened for it.
// Beside a folder, a name with folders of its own keeps only its last part, as designer tools'
// files need; a file found straight in the search paths keeps its name, inside them.
TEST_F(ParticleSystemQuadTest, TextureNamesStayInsideTheFilesFolder)
{
    // The search paths are replaced by the scratch res folder so that create can find plists by
    // name; the old paths are put back at the end.
    kaze::FileUtils* files = kaze::FileUtils::getInstance();
    const std::vector<std::string> searchPaths = files->getSearchPaths();
    files->setSearchPaths({(dir / "res").string() + "/"});
    fs::create_directories(dir / "res" / "sub");
    fs::create_directories(dir / "res" / "sparks");
    const files::Bytes two = solidPng(2, Color4B::WHITE);
    kaze::test::writeFileBytes(dir / "res" / "spark.png", std::string(two.begin(), two.end()));
    const files::Bytes four = solidPng(4, Color4B::WHITE);
    kaze::test::writeFileBytes(dir / "res" / "sparks" / "outside.png", std::string(four.begin(), four.end()));
    const files::Bytes eight = solidPng(8, Color4B::RED);
    const std::string outside = (dir / "outside.png").string();
    kaze::test::writeFileBytes(outside, std::string(eight.begin(), eight.end()));
    // Worked: fire.plist sits straight in res, so '../outside.png' would leave res and is refused.
    // sparks/fire.plist keeps only outside.png from either '../outside.png' or the absolute path,
    // and finds the 4-pixel image beside it. 'sub/../spark.png' resolves inside res and loads.
    const struct
    {
        const char* plist;
        std::string texture;
        int width; // of the texture taken, 0 for none
        bool refused;
    } cases[] = {
        {"fire.plist", "spark.png", 2, false},
        {"fire.plist", "sub/../spark.png", 2, false},
        {"fire.plist", "../outside.png", 0, true},
        {"fire.plist", "sub/../../outside.png", 0, true},
        {"fire.plist", "../../../../etc/passwd", 0, true},
        {"fire.plist", outside, 0, true},
        {"sparks/fire.plist", "../outside.png", 4, false},
        {"sparks/fire.plist", outside, 4, false},
        {"sparks/fire.plist", "..", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.plist) + " naming " + c.texture);
        ValueMap file = particleFile();
        file["textureFileName"] = Value(c.texture);
        const std::string path = writeFile(std::string("res/") + c.plist, file);
        LogCapture log;
        // Created by plist name, so the lookup goes through the search paths set above.
        ParticleSystemQuad* system = ParticleSystemQuad::create(c.plist);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->getTexture() ? system->getTexture()->getPixelsWide() : 0, c.width);
        // The system is made without the texture: the name is left out, said once, and the
        // reason stays for the caller.
        EXPECT_EQ(log.count("ParticleSystem: " + path + ": the file name '"), c.refused ? 1u : 0u) << log.text();
        EXPECT_EQ(log.count(path), c.refused ? 1u : 0u) << log.text();
        if (c.refused) {
            // The refusal record names the plist's full path and a reason that starts with the
            // same words as the log line.
            EXPECT_EQ(kaze::lastFileRefusal().file, path);
            EXPECT_EQ(kaze::lastFileRefusal().reason.rfind("the file name '", 0), 0u);
        }
        // The 8-pixel image outside the folder must never reach the cache, whatever the row.
        EXPECT_EQ(cache->getTextureForKey(outside), nullptr);
    }
    files->setSearchPaths(searchPaths);
}

// A particle file that cannot be read makes no system, and its refusal is one line naming the
// file and why, kept for the caller: a file missing or damaged, an embedded image past its cap
// or not an image, an emitter of no known kind.
TEST_F(ParticleSystemQuadTest, FilesThatCannotBeUsedAreRefusedNamingThem)
{
    ValueMap tooLarge = particleFile();
    // The text is four characters over the cap, so the expected message reports the cap plus 4.
    tooLarge["textureImageData"] = Value(std::string(ParticleSystem::MAX_EMBEDDED_IMAGE_TEXT + 4, 'A'));
    ValueMap notAnImage = particleFile();
    const std::string noise = "not an image";
    notAnImage["textureImageData"] = Value(base64OfBytes(files::gzip(files::Bytes(noise.begin(), noise.end()))));
    ValueMap unknownKind = particleFile();
    unknownKind["emitterType"] = Value(3);
    const std::string broken = (dir / "broken.plist").string();
    // A plist that breaks off inside its dict, so it is not well-formed XML.
    kaze::test::writeFileBytes(broken, "<plist><dict><key>maxParticles</key>");
    const struct
    {
        std::string path;
        const char* said;
    } cases[] = {
        {(dir / "missing.plist").string(), " is refused: there is no such file"},
        {broken, " is refused: it is not well-formed XML"},
        {writeFile("large.plist", tooLarge), " is refused: its embedded image of 8388612 characters is refused (at most 8388608)"},
        {writeFile("noimage.plist", notAnImage),
         " is refused: its embedded image is refused: it is neither an image of a kind the engine reads nor a whole "
         "TGA image"},
        {writeFile("unknown.plist", unknownKind), " is refused: unknown emitterType 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        LogCapture log;
        // A refused file makes no system, logs exactly one line naming it, and records the reader,
        // the file and a reason.
        EXPECT_EQ(ParticleSystemQuad::create(c.path), nullptr);
        EXPECT_EQ(log.count("ParticleSystem: " + c.path + c.said), 1u) << log.text();
        EXPECT_EQ(log.count(c.path), 1u) << log.text();
        EXPECT_EQ(kaze::lastFileRefusal().reader, "ParticleSystem");
        EXPECT_EQ(kaze::lastFileRefusal().file, c.path);
        // The recorded reason must be what the log line says after ' is refused: ', checked on its
        // first 20 characters.
        EXPECT_EQ(std::string(c.said).find(" is refused: " + kaze::lastFileRefusal().reason.substr(0, 20)), 0u)
            << kaze::lastFileRefusal().reason;
    }
}
