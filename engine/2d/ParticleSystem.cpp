/*
 * Loads, runs and holds the state of a particle emitter. initWithFile resolves the path and passes
 * the property list to initWithDictionary. That method sizes the particle array through
 * initWithTotalParticles and copies the emitter settings. Unless the system is batched, it then
 * loads a texture from a file or from an embedded base64 image. Each scheduled update emits
 * particles at _emissionRate, moves the living ones in gravity or radius mode, and removes dead
 * ones by moving the last record into their place, keeping atlas slots consistent.
 * updateQuadWithParticle and postStep are empty here; update calls the first for each living
 * particle and the second after the loop.
 */
#include "2d/ParticleSystem.h"

#include "2d/ParticleBatchNode.h"
#include "base/Base64.h"
#include "base/FileRefusal.h"
#include "base/Log.h"
#include "base/ScriptSupport.h"
#include "base/StringUtils.h"
#include "base/ZipUtils.h"
#include "base/internal/MallocBytes.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "platform/PathInsideFolder.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace kaze {

namespace {

constexpr float kParticleRadiansPerDegree = 0.017453292f;
constexpr float kDegreesPerRadian = 57.29578f;

// A number in [-1, 1] from the C library generator, so that a seeded run repeats.
float randomMinus1To1()
{
    // std::rand has one global state for the whole program, so any other caller of it also shifts
    // this sequence.
    return 2.0f * (static_cast<float>(std::rand()) * (1.0f / 2147483648.0f)) - 1.0f;
}

// Example: varied(10, 2) lies between 8 and 12.
float varied(float value, float variance)
{
    return value + variance * randomMinus1To1();
}

float clamp01(float v)
{
    return std::min(1.0f, std::max(0.0f, v));
}

const Value& lookUp(const ValueMap& dictionary, const char* key)
{
    // The result is a reference, so the fallback for a missing key is a function-local static that
    // outlives each call.
    static const Value none;
    auto it = dictionary.find(key);
    return it == dictionary.end() ? none : it->second;
}

float floatOf(const ValueMap& dictionary, const char* key)
{
    return lookUp(dictionary, key).asFloat();
}

int intOf(const ValueMap& dictionary, const char* key)
{
    return lookUp(dictionary, key).asInt();
}

// What the refusals of a particle file name it: the file, or the dictionary read from none.
std::string particleSource(const std::string& plistFile)
{
    return plistFile.empty() ? std::string("a particle dictionary") : plistFile;
}

std::string particleNumber(double value)
{
    char text[32];
    // %g keeps numbers in messages short, such as 1e+10 rather than a long fixed-point form.
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// "maxParticles": a count that is negative, not a number or beyond int32 refuses the file;
// one above the most a system holds is brought down to it. -1 stands for refused.
int32_t particleCountOf(const ValueMap& dictionary, FileReading& reading)
{
    const double count = lookUp(dictionary, "maxParticles").asDouble();
    // !(count >= 0.0) is true for NaN as well as for negatives, so a value that is not a number is
    // refused rather than read as some count.
    if (!(count >= 0.0) || count > static_cast<double>(std::numeric_limits<int32_t>::max())) {
        reading.refuse("refusing maxParticles " + particleNumber(count));
        return -1;
    }
    // Example: 3e9 is beyond int32 and refused, while a value between MAX_PARTICLES and the int32
    // limit is only capped, with a cut rather than a refusal.
    if (count > ParticleSystem::MAX_PARTICLES) {
        reading.cut("maxParticles " + particleNumber(count) + " capped at " + std::to_string(ParticleSystem::MAX_PARTICLES));
        return ParticleSystem::MAX_PARTICLES;
    }
    // A fractional count is truncated, so 12.7 gives 12.
    return static_cast<int32_t>(count);
}

} // namespace

// Runs a size check, then base64 decoding, then inflation, then image parsing. Each buffer goes to
// a MallocBytes as soon as it is produced, before any early return. On success the caller receives
// an image reference that it must release. On failure a refusal is logged and null is returned.
Image* ParticleSystem::decodeEmbeddedImage(const std::string& text, const std::string& plistFile)
{
    FileReading reading("ParticleSystem", particleSource(plistFile));
    // The length limit is checked before decoding, so oversized text is refused before any
    // decoding buffer is made.
    if (text.size() > ParticleSystem::MAX_EMBEDDED_IMAGE_TEXT) {
        reading.refuse("its embedded image of " + std::to_string(text.size()) + " characters is refused (at most "
                       + std::to_string(ParticleSystem::MAX_EMBEDDED_IMAGE_TEXT) + ")");
        return nullptr;
    }
    unsigned char* decoded = nullptr;
    const int decodedLength = base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                                           static_cast<unsigned int>(text.size()), &decoded);
    MallocBytes decodedOwner(decoded);
    if (decoded == nullptr || decodedLength <= 0) {
        reading.refuse("its embedded image is not base64");
        return nullptr;
    }
    unsigned char* inflated = nullptr;
    const ssize_t inflatedLength = ZipUtils::inflateMemory(decoded, decodedLength, &inflated);
    MallocBytes inflatedOwner(inflated);
    if (inflated == nullptr || inflatedLength <= 0) {
        reading.refuse("its embedded image cannot be inflated");
        return nullptr;
    }
    auto* image = new Image();
    if (!image->initWithImageData(inflated, inflatedLength)) {
        reading.refuse("its embedded image is refused: " + image->getRefusal());
        // The failed image is released here because no caller ever receives it.
        image->release();
        return nullptr;
    }
    return image;
}

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem()
{
    // _particles comes from calloc, so it is freed with free, not delete.
    std::free(_particles);
    _particles = nullptr;
    safeRelease(_texture);
}

// ---- Configuration ----------------------------------------------------------------------------

bool ParticleSystem::initWithFile(const std::string& plistFile)
{
    FileUtils* files = FileUtils::getInstance();
    // _plistFile is set first so that every later refusal, and the cache key of an embedded
    // texture, uses the resolved path.
    _plistFile = files->fullPathForFilename(plistFile);
    FileReading reading("ParticleSystem", particleSource(_plistFile));
    // The property list's own reading of the file hands its refusal to this one.
    const ValueMap dictionary = files->getValueMapFromFile(_plistFile);
    if (dictionary.empty())
        return reading.refuse("its dictionary is empty");
    // The texture folder comes from the name as passed in, not from the resolved _plistFile.
    return initWithDictionary(dictionary, folderOfPath(plistFile));
}

bool ParticleSystem::initWithDictionary(const ValueMap& dictionary, const std::string& directory)
{
    FileReading reading("ParticleSystem", particleSource(_plistFile));
    const int32_t count = particleCountOf(dictionary, reading);
    if (count < 0)
        return false;
    // initWithTotalParticles resets the blend function, emitter mode and position type. It must
    // therefore run before the dictionary values below are copied, or it would overwrite them.
    if (!initWithTotalParticles(count))
        return reading.refuse("its " + std::to_string(count) + " particles cannot be made");

    _configName = lookUp(dictionary, "configName").asString();
    _angle = floatOf(dictionary, "angle");
    _angleVar = floatOf(dictionary, "angleVariance");
    _duration = floatOf(dictionary, "duration");
    // Files of the second designer version write the factors as reals.
    _blendFunc.src = static_cast<uint32_t>(_configName.empty() ? intOf(dictionary, "blendFuncSource")
                                                               : static_cast<int>(floatOf(dictionary, "blendFuncSource")));
    _blendFunc.dst = static_cast<uint32_t>(intOf(dictionary, "blendFuncDestination"));

    _startColor = Color4F(floatOf(dictionary, "startColorRed"), floatOf(dictionary, "startColorGreen"),
                          floatOf(dictionary, "startColorBlue"), floatOf(dictionary, "startColorAlpha"));
    _startColorVar = Color4F(floatOf(dictionary, "startColorVarianceRed"), floatOf(dictionary, "startColorVarianceGreen"),
                             floatOf(dictionary, "startColorVarianceBlue"), floatOf(dictionary, "startColorVarianceAlpha"));
    _endColor = Color4F(floatOf(dictionary, "finishColorRed"), floatOf(dictionary, "finishColorGreen"),
                        floatOf(dictionary, "finishColorBlue"), floatOf(dictionary, "finishColorAlpha"));
    _endColorVar = Color4F(floatOf(dictionary, "finishColorVarianceRed"), floatOf(dictionary, "finishColorVarianceGreen"),
                           floatOf(dictionary, "finishColorVarianceBlue"), floatOf(dictionary, "finishColorVarianceAlpha"));

    _startSize = floatOf(dictionary, "startParticleSize");
    _startSizeVar = floatOf(dictionary, "startParticleSizeVariance");
    _endSize = floatOf(dictionary, "finishParticleSize");
    _endSizeVar = floatOf(dictionary, "finishParticleSizeVariance");

    setPosition(Vec2(floatOf(dictionary, "sourcePositionx"), floatOf(dictionary, "sourcePositiony")));
    _posVar = Vec2(floatOf(dictionary, "sourcePositionVariancex"), floatOf(dictionary, "sourcePositionVariancey"));

    _startSpin = floatOf(dictionary, "rotationStart");
    _startSpinVar = floatOf(dictionary, "rotationStartVariance");
    _endSpin = floatOf(dictionary, "rotationEnd");
    _endSpinVar = floatOf(dictionary, "rotationEndVariance");

    // emitterType decides whether _modeA or _modeB is filled. The other block is left untouched.
    const int mode = intOf(dictionary, "emitterType");
    if (mode == static_cast<int>(Mode::GRAVITY)) {
        _emitterMode = Mode::GRAVITY;
        _modeA.gravity = Vec2(floatOf(dictionary, "gravityx"), floatOf(dictionary, "gravityy"));
        _modeA.speed = floatOf(dictionary, "speed");
        _modeA.speedVar = floatOf(dictionary, "speedVariance");
        _modeA.radialAccel = floatOf(dictionary, "radialAcceleration");
        _modeA.radialAccelVar = floatOf(dictionary, "radialAccelVariance");
        _modeA.tangentialAccel = floatOf(dictionary, "tangentialAcceleration");
        _modeA.tangentialAccelVar = floatOf(dictionary, "tangentialAccelVariance");
        _modeA.rotationIsDir = lookUp(dictionary, "rotationIsDir").asBool();
    } else if (mode == static_cast<int>(Mode::RADIUS)) {
        _emitterMode = Mode::RADIUS;
        // Files of the second designer version store whole numbers here.
        const bool whole = !_configName.empty();
        // Only the three main radius values switch to whole numbers; their variances are always
        // read as reals.
        _modeB.startRadius = whole ? static_cast<float>(intOf(dictionary, "maxRadius")) : floatOf(dictionary, "maxRadius");
        _modeB.startRadiusVar = floatOf(dictionary, "maxRadiusVariance");
        _modeB.endRadius = whole ? static_cast<float>(intOf(dictionary, "minRadius")) : floatOf(dictionary, "minRadius");
        _modeB.endRadiusVar = floatOf(dictionary, "minRadiusVariance");
        _modeB.rotatePerSecond =
            whole ? static_cast<float>(intOf(dictionary, "rotatePerSecond")) : floatOf(dictionary, "rotatePerSecond");
        _modeB.rotatePerSecondVar = floatOf(dictionary, "rotatePerSecondVariance");
    } else {
        return reading.refuse("unknown emitterType " + std::to_string(mode));
    }

    _life = floatOf(dictionary, "particleLifespan");
    _lifeVar = floatOf(dictionary, "particleLifespanVariance");
    // The rate spreads the whole pool over one lifespan. For example, 100 particles with a life of
    // 2 give 50 per second, so new particles arrive about as fast as old ones die.
    _emissionRate = static_cast<float>(_totalParticles) / _life;

    // A batched system returns here, so it loads no texture of its own and leaves
    // _opacityModifyRGB and _yCoordFlipped as they were.
    if (_batchNode)
        return true;

    _opacityModifyRGB = false;
    if (!initTextureFromDictionary(dictionary, directory, reading))
        return false;

    auto flipped = dictionary.find("yCoordFlipped");
    // A missing key gives 1, which leaves vertical motion as it is in update; -1 mirrors it.
    _yCoordFlipped = flipped == dictionary.end() ? 1 : flipped->second.asInt();
    return true;
}

// Tries the named texture first and falls back to the embedded image. If there is no usable name
// and no embedded image, the system is left without a texture and the call still succeeds.
bool ParticleSystem::initTextureFromDictionary(const ValueMap& dictionary, const std::string& directory,
                                               FileReading& reading)
{
    // Beside a file, a name with folders of its own keeps only its last part (designer tools
    // write where the image was on their machine); without a folder to be beside, it must stay
    // inside the search paths.
    std::string textureName = lookUp(dictionary, "textureFileName").asString();
    // Example: "art/img/spark.png" read beside "fx/" becomes "fx/spark.png". With no folder, the
    // whole name is kept and must pass fileNameRefusal.
    const size_t slash = textureName.rfind('/');
    if (slash != std::string::npos && !directory.empty())
        textureName = textureName.substr(slash + 1);
    const std::string nameRefusal = fileNameRefusal(textureName);
    if (!nameRefusal.empty()) {
        // A refused name is only cut. Loading then falls through to the embedded image instead of
        // failing the whole file.
        reading.cut(nameRefusal);
        textureName.clear();
    } else if (!textureName.empty()) {
        textureName = directory + textureName;
    }

    const auto embedded = dictionary.find("textureImageData");
    // An entry whose text is empty counts as having no embedded image.
    const bool hasEmbedded = embedded != dictionary.end() && !embedded->second.asString().empty();
    if (!textureName.empty()) {
        TextureCache* cache = engineTextureCache("ParticleSystem");
        if (cache == nullptr)
            return reading.refuse("there is no texture cache to load its texture into");
        FileUtils* files = FileUtils::getInstance();
        // A texture file that is not there gives way to the embedded image, without a word.
        if (!hasEmbedded || files->isFileExist(textureName)) {
            // The popup setting is saved and restored around the load, so muting it here does not
            // carry over to later file reads.
            const bool notify = files->isPopupNotify();
            files->setPopupNotify(false);
            Texture2D* texture = cache->addImage(textureName);
            files->setPopupNotify(notify);
            if (texture) {
                setTexture(texture);
                return true;
            }
        }
    }

    // A named texture that failed to load, with no image embedded, still counts as success.
    if (!hasEmbedded)
        return true;
    const std::string text = embedded->second.asString();
    Image* image = decodeEmbeddedImage(text, _plistFile);
    if (image == nullptr)
        return false;
    // Every file's embedded image is its own: the name alone may be empty, or the same in two
    // files. A dictionary read from no file keeps its texture to itself.
    Texture2D* texture = nullptr;
    if (!_plistFile.empty()) {
        TextureCache* cache = engineTextureCache("ParticleSystem");
        if (cache == nullptr) {
            image->release();
            return reading.refuse("there is no texture cache to load its embedded image into");
        }
        texture = cache->addImage(image, _plistFile + "#" + textureName);
    } else {
        // With no file there is no cache key, so the texture is built directly. It is autoreleased
        // on success, so the retain in setTexture is what keeps it alive.
        texture = new Texture2D();
        if (texture->initWithImage(image))
            texture->autorelease();
        else
            safeRelease(texture);
    }
    // The image reference from decodeEmbeddedImage is dropped whatever the upload result.
    image->release();
    if (texture == nullptr)
        return reading.refuse("its embedded image cannot be uploaded");
    setTexture(texture);
    return true;
}

// Allocates zeroed particle records and resets the run state to its defaults. calloc is asked for
// at least one record, so a count of 0 still gives a non-null pointer and is not mistaken for
// running out of memory.
bool ParticleSystem::initWithTotalParticles(int32_t count)
{
    if (count < 0 || count > MAX_PARTICLES) {
        log("ParticleSystem: %d particles refused (0 to %d)", static_cast<int>(count), static_cast<int>(MAX_PARTICLES));
        return false;
    }
    _totalParticles = count;
    std::free(_particles);
    _particles = static_cast<Particle*>(std::calloc(static_cast<size_t>(std::max<int32_t>(count, 1)), sizeof(Particle)));
    if (_particles == nullptr) {
        log("ParticleSystem: not enough memory for %d particles", static_cast<int>(count));
        // The old array was already freed, so both counts drop to zero to match the missing
        // storage.
        _allocatedParticles = 0;
        _totalParticles = 0;
        return false;
    }
    _allocatedParticles = count;
    // When batched, particle i draws into atlas slot _atlasIndex + i.
    if (_batchNode) {
        for (int32_t i = 0; i < _totalParticles; ++i)
            _particles[i].atlasIndex = static_cast<uint32_t>(i);
    }
    _isActive = true;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    _positionType = PositionType::FREE;
    _emitterMode = Mode::GRAVITY;
    _isAutoRemoveOnFinish = false;
    _transformSystemDirty = false;
    return true;
}

// ---- Running ----------------------------------------------------------------------------------

void ParticleSystem::stopSystem()
{
    _isActive = false;
    // Setting _elapsed to _duration makes the duration check in update treat the run as over.
    // Particles still alive keep moving until they die.
    _elapsed = _duration;
    _emitCounter = 0.0f;
}

void ParticleSystem::resetSystem()
{
    _isActive = true;
    _elapsed = 0.0f;
    // Particles are only marked as expired here. The next update removes them, hiding their atlas
    // slots.
    for (_particleIdx = 0; _particleIdx < _particleCount; ++_particleIdx)
        _particles[_particleIdx].timeToLive = 0.0f;
}

bool ParticleSystem::addParticle()
{
    if (isFull())
        return false;
    // The new particle takes the record just after the living range, so the living ones always
    // stay packed at the front.
    initParticle(&_particles[_particleCount]);
    ++_particleCount;
    return true;
}

void ParticleSystem::initParticle(Particle* particle)
{
    // Each property is its value plus or minus its variance. Per-second deltas are (end − start) /
    // life, so a particle reaches its end values as its life runs out. Example: size 20 to 10 over
    // a life of 2 gives deltaSize −5 per second.
    particle->timeToLive = std::max(0.0f, varied(_life, _lifeVar));

    particle->pos.x = varied(_sourcePosition.x, _posVar.x);
    particle->pos.y = varied(_sourcePosition.y, _posVar.y);

    Color4F start;
    start.r = clamp01(varied(_startColor.r, _startColorVar.r));
    start.g = clamp01(varied(_startColor.g, _startColorVar.g));
    start.b = clamp01(varied(_startColor.b, _startColorVar.b));
    start.a = clamp01(varied(_startColor.a, _startColorVar.a));
    Color4F end;
    end.r = clamp01(varied(_endColor.r, _endColorVar.r));
    end.g = clamp01(varied(_endColor.g, _endColorVar.g));
    end.b = clamp01(varied(_endColor.b, _endColorVar.b));
    end.a = clamp01(varied(_endColor.a, _endColorVar.a));
    const float life = particle->timeToLive;
    particle->color = start;
    particle->deltaColor = Color4F((end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                                   (end.a - start.a) / life);

    const float startSize = std::max(0.0f, varied(_startSize, _startSizeVar));
    particle->size = startSize;
    // The sentinel keeps the size constant instead of drawing a random end size.
    if (_endSize == START_SIZE_EQUAL_TO_END_SIZE) {
        particle->deltaSize = 0.0f;
    } else {
        const float endSize = std::max(0.0f, varied(_endSize, _endSizeVar));
        particle->deltaSize = (endSize - startSize) / life;
    }

    const float startSpin = varied(_startSpin, _startSpinVar);
    const float endSpin = varied(_endSpin, _endSpinVar);
    particle->rotation = startSpin;
    particle->deltaRotation = (endSpin - startSpin) / life;

    // startPos records where the emitter was at birth; update subtracts any later movement for
    // FREE and RELATIVE. GROUPED leaves startPos unset.
    if (_positionType == PositionType::FREE)
        particle->startPos = convertToWorldSpace(Vec2::ZERO);
    else if (_positionType == PositionType::RELATIVE)
        particle->startPos = _position;

    const float direction = varied(_angle, _angleVar) * kParticleRadiansPerDegree;

    if (_emitterMode == Mode::GRAVITY) {
        const Vec2 unit(std::cos(direction), std::sin(direction));
        particle->dir = unit * varied(_modeA.speed, _modeA.speedVar);
        particle->radialAccel = varied(_modeA.radialAccel, _modeA.radialAccelVar);
        particle->tangentialAccel = varied(_modeA.tangentialAccel, _modeA.tangentialAccelVar);
        if (_modeA.rotationIsDir)
            particle->rotation = std::atan2(particle->dir.y, particle->dir.x) * -kDegreesPerRadian;
    } else {
        const float startRadius = varied(_modeB.startRadius, _modeB.startRadiusVar);
        const float endRadius = varied(_modeB.endRadius, _modeB.endRadiusVar);
        particle->radius = startRadius;
        particle->deltaRadius =
            _modeB.endRadius == START_RADIUS_EQUAL_TO_END_RADIUS ? 0.0f : (endRadius - startRadius) / life;
        particle->angle = direction;
        // After this conversion the field holds radians per second, the same unit as angle, which
        // update adds it to.
        particle->degreesPerSecond = varied(_modeB.rotatePerSecond, _modeB.rotatePerSecondVar) * kParticleRadiansPerDegree;
    }
}

void ParticleSystem::update(float dt)
{
    // Emission comes before stepping, so particles born this frame also move by dt in the loop
    // below.
    if (_isActive && _emissionRate != 0.0f) {
        // rate is seconds per particle. Example: with 50 per second, rate is 0.02, and dt 0.05
        // from a counter of 0 emits two particles (0.05 and 0.03 both exceed 0.02), leaving 0.01.
        const float rate = 1.0f / _emissionRate;
        // A full system owes nothing: no burst follows when room frees up.
        if (_particleCount < _totalParticles) {
            _emitCounter += dt;
            while (_particleCount < _totalParticles && _emitCounter > rate) {
                addParticle();
                _emitCounter -= rate;
            }
        }
        _elapsed += dt;
        // DURATION_INFINITY keeps the emitter running with no end.
        if (_duration != DURATION_INFINITY && _duration < _elapsed)
            stopSystem();
    }

    _particleIdx = 0;
    Vec2 currentPosition;
    if (_positionType == PositionType::FREE)
        currentPosition = convertToWorldSpace(Vec2::ZERO);
    else if (_positionType == PositionType::RELATIVE)
        currentPosition = _position;

    const float flip = static_cast<float>(_yCoordFlipped);
    while (_particleIdx < _particleCount) {
        Particle* p = &_particles[_particleIdx];
        p->timeToLive -= dt;

        if (p->timeToLive > 0.0f) {
            if (_emitterMode == Mode::GRAVITY) {
                Vec2 radial;
                // A particle at the origin has no radial direction, so radial stays zero instead
                // of normalising a zero vector.
                if (p->pos.x != 0.0f || p->pos.y != 0.0f)
                    radial = p->pos.getNormalized();
                const Vec2 tangential(-radial.y, radial.x);
                p->dir += (radial * p->radialAccel + tangential * p->tangentialAccel + _modeA.gravity) * dt;
                // The flag mirrors vertical motion only, as it does in radius mode.
                p->pos.x += p->dir.x * dt;
                p->pos.y += p->dir.y * dt * flip;
            } else {
                p->angle += p->degreesPerSecond * dt;
                p->radius += p->deltaRadius * dt;
                p->pos.x = -std::cos(p->angle) * p->radius;
                p->pos.y = -std::sin(p->angle) * p->radius * flip;
            }
            p->color.r += p->deltaColor.r * dt;
            p->color.g += p->deltaColor.g * dt;
            p->color.b += p->deltaColor.b * dt;
            p->color.a += p->deltaColor.a * dt;
            p->size = std::max(0.0f, p->size + p->deltaSize * dt);
            p->rotation += p->deltaRotation * dt;

            Vec2 newPosition = p->pos;
            // Example: in FREE mode, if the emitter has moved 30 to the right since the particle's
            // birth, the particle is drawn 30 to the left in local space, so it stays where it was
            // emitted in the world.
            if (_positionType != PositionType::GROUPED)
                newPosition = p->pos - (currentPosition - p->startPos);
            // A batch draws without this node's transform.
            if (_batchNode)
                newPosition += _position;
            updateQuadWithParticle(p, newPosition);
            ++_particleIdx;
        } else {
            // The dead particle is replaced by the last one and _particleIdx does not advance, so
            // the moved particle is stepped in this same pass.
            const int32_t last = _particleCount - 1;
            const uint32_t deadAtlasIndex = p->atlasIndex;
            if (_particleIdx != last)
                *p = _particles[last];
            if (_batchNode) {
                // The moved particle keeps drawing into its own slot; the dead one's slot is
                // hidden and goes to the record left free at the end, the next to be born.
                // Every living particle thus owns one slot and no slot shows a stale quad.
                _batchNode->disableParticle(static_cast<ssize_t>(_atlasIndex) + deadAtlasIndex);
                _particles[last].atlasIndex = deadAtlasIndex;
            }
            --_particleCount;
            if (_particleCount == 0 && _isAutoRemoveOnFinish) {
                unscheduleUpdate();
                // The parent may hold the last reference: nothing of this node is touched after.
                if (_parent)
                    _parent->removeChild(this, true);
                return;
            }
        }
    }
    // The flag set by the scale and rotation setters is cleared only after every particle has been
    // placed.
    _transformSystemDirty = false;

    // postStep runs only for visible systems that are not batched.
    if (_visible && !_batchNode)
        postStep();
}

void ParticleSystem::updateWithNoTime()
{
    update(0.0f);
}

void ParticleSystem::updateQuadWithParticle(Particle* /*particle*/, const Vec2& /*newPosition*/) {}

void ParticleSystem::postStep() {}

// ---- State and drawing ------------------------------------------------------------------------

void ParticleSystem::setTexture(Texture2D* texture)
{
    // Setting the same texture again is ignored, so updateBlendFunc does not rerun for it.
    if (_texture == texture)
        return;
    safeAssign(_texture, texture);
    updateBlendFunc();
}

// Only the premultiplied default is adjusted. A premultiplied texture turns _opacityModifyRGB on;
// any other texture switches to non-premultiplied blending. Custom functions stay as set.
void ParticleSystem::updateBlendFunc()
{
    if (_texture == nullptr)
        return;
    _opacityModifyRGB = false;
    if (_blendFunc == BlendFunc::ALPHA_PREMULTIPLIED) {
        if (_texture->hasPremultipliedAlpha())
            _opacityModifyRGB = true;
        else
            _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    }
}

void ParticleSystem::setBlendFunc(const BlendFunc& blendFunc)
{
    if (_blendFunc != blendFunc) {
        _blendFunc = blendFunc;
        updateBlendFunc();
    }
}

bool ParticleSystem::isBlendAdditive() const
{
    return _blendFunc == BlendFunc::ADDITIVE;
}

// Unlike setBlendFunc, this skips updateBlendFunc, so _opacityModifyRGB keeps its current value.
void ParticleSystem::setBlendAdditive(bool additive)
{
    if (additive)
        _blendFunc = BlendFunc::ADDITIVE;
    else if (_texture && !_texture->hasPremultipliedAlpha())
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    else
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
}

void ParticleSystem::setBatchNode(ParticleBatchNode* batchNode)
{
    if (_batchNode == batchNode)
        return;
    _batchNode = batchNode;
    if (batchNode) {
        // Joining a batch hands out slots 0 to total − 1 in order. Leaving one keeps the old
        // indexes.
        for (int32_t i = 0; i < _totalParticles; ++i)
            _particles[i].atlasIndex = static_cast<uint32_t>(i);
    }
}

// Changes only how many records may be used; a value above the allocated count is refused and
// logged.
void ParticleSystem::setTotalParticles(int32_t totalParticles)
{
    // Only the drawing subclasses grow the arrays.
    if (totalParticles < 0 || totalParticles > _allocatedParticles) {
        log("ParticleSystem: %d particles refused (0 to %d allocated)", static_cast<int>(totalParticles),
            static_cast<int>(_allocatedParticles));
        return;
    }
    _totalParticles = totalParticles;
}

// ---- Node -------------------------------------------------------------------------------------

void ParticleSystem::setScaleX(float scaleX)
{
    // Each scale and rotation setter marks the system dirty; update clears the flag at the end of
    // a step.
    _transformSystemDirty = true;
    Node::setScaleX(scaleX);
}

void ParticleSystem::setScaleY(float scaleY)
{
    _transformSystemDirty = true;
    Node::setScaleY(scaleY);
}

void ParticleSystem::setScale(float scale)
{
    _transformSystemDirty = true;
    Node::setScale(scale);
}

void ParticleSystem::setRotation(float rotation)
{
    _transformSystemDirty = true;
    Node::setRotation(rotation);
}

void ParticleSystem::onEnter()
{
    if (_scriptType == kScriptTypeJavascript && ScriptEngineManager::sendNodeEventUnlessFromScript(this, kNodeOnEnter))
        return;
    Node::onEnter();
    // After the actions, so that a moved emitter emits from where it now is.
    scheduleUpdateWithPriority(1);
}

void ParticleSystem::onExit()
{
    // The update is unscheduled before the base exit runs.
    unscheduleUpdate();
    Node::onExit();
}

} // namespace kaze
