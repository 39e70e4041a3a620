#pragma once

#include "2d/Node.h"
#include "2d/TextureProtocol.h"
#include "base/Types.h"
#include "base/Value.h"
#include "math/Vec2.h"

#include <cstdint>
#include <string>

namespace kaze {

class FileReading;
class Image;
class ParticleBatchNode;
class Texture2D;

// One particle. Records live in one array owned by the system and are copied as bytes.
struct Particle
{
    Vec2 pos;      // relative to the emitter origin
    Vec2 startPos; // emitter position at birth
    Color4F color;
    Color4F deltaColor;
    float size = 0.0f;
    float deltaSize = 0.0f;
    float rotation = 0.0f; // degrees
    float deltaRotation = 0.0f;
    float timeToLive = 0.0f; // seconds
    uint32_t atlasIndex = 0;

    // Gravity mode.
    Vec2 dir;
    float radialAccel = 0.0f;
    float tangentialAccel = 0.0f;

    // Radius mode.
    float angle = 0.0f;            // radians
    float degreesPerSecond = 0.0f; // radians per second, despite the name
    float radius = 0.0f;
    float deltaRadius = 0.0f;
};

// A node that emits, moves, recolours, resizes and spins short-lived particles, configured from
// a particle-designer plist or through its setters. Subclasses draw the living particles: each
// update hands every one of them to updateQuadWithParticle, then calls postStep.
class ParticleSystem : public Node, public TextureProtocol
{
public:
    enum class Mode : int32_t
    {
        GRAVITY = 0,
        RADIUS = 1,
    };

    enum class PositionType : int32_t
    {
        FREE = 0,     // particles stay where they were born while the emitter moves
        RELATIVE = 1, // particles keep their offset from the emitter's position in the parent
        GROUPED = 2,  // particles move with the node
    };

    static constexpr float DURATION_INFINITY = -1.0f;
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1.0f;
    static constexpr float START_RADIUS_EQUAL_TO_END_RADIUS = -1.0f;

    // The most particles one system holds: every particle's four vertices must be reachable by
    // the 16-bit indices its quads are drawn with.
    static constexpr int32_t MAX_PARTICLES = 16384;
    // The longest embedded image a particle file may carry, in base64 characters.
    static constexpr size_t MAX_EMBEDDED_IMAGE_TEXT = 8 * 1024 * 1024;

    // ---- Configuration ------------------------------------------------------------------
    // Reads the plist found through the file utilities; textures named by it are looked for
    // beside it. False when the file cannot be read as a property list or makes no system. What
    // it refuses or leaves out (a texture name leading out of its folder, a count capped) is
    // said in one log line naming the file and why (the reading "ParticleSystem",
    // lastFileRefusal).
    bool initWithFile(const std::string& plistFile);
    // Reads a particle dictionary; `directory` (ending in "/", or empty) is where its texture
    // file is looked for. Refusals name the file it was read from, else "a particle dictionary".
    bool initWithDictionary(const ValueMap& dictionary, const std::string& directory);
    // The image of a particle file's "textureImageData": base64 text of a gzip- or
    // zlib-compressed image file. Null, refusing plistFile (when given) with the reason, for text
    // longer than MAX_EMBEDDED_IMAGE_TEXT or data that cannot be decoded, inflated or read. The
    // caller releases the image.
    static Image* decodeEmbeddedImage(const std::string& text, const std::string& plistFile = std::string());

    // ---- Running ------------------------------------------------------------------------
    // Ends emission; living particles run out.
    void stopSystem();
    // Restarts emission; every living particle dies at the next update.
    void resetSystem();
    bool isFull() const { return _particleCount == _totalParticles; }
    // Emits one particle; false when the system is full.
    bool addParticle();
    void initParticle(Particle* particle);

    // Hands a living particle and its position in the node's space to the drawing subclass.
    virtual void updateQuadWithParticle(Particle* particle, const Vec2& newPosition);
    // Runs after every update of a visible system that is not batched.
    virtual void postStep();
    virtual void updateWithNoTime();
    virtual bool isAutoRemoveOnFinish() const { return _isAutoRemoveOnFinish; }
    virtual void setAutoRemoveOnFinish(bool value) { _isAutoRemoveOnFinish = value; }

    // ---- Gravity mode -------------------------------------------------------------------
    virtual const Vec2& getGravity() const { return _modeA.gravity; }
    virtual void setGravity(const Vec2& gravity) { _modeA.gravity = gravity; }
    virtual float getSpeed() const { return _modeA.speed; }
    virtual void setSpeed(float speed) { _modeA.speed = speed; }
    virtual float getSpeedVar() const { return _modeA.speedVar; }
    virtual void setSpeedVar(float speedVar) { _modeA.speedVar = speedVar; }
    virtual float getTangentialAccel() const { return _modeA.tangentialAccel; }
    virtual void setTangentialAccel(float t) { _modeA.tangentialAccel = t; }
    virtual float getTangentialAccelVar() const { return _modeA.tangentialAccelVar; }
    virtual void setTangentialAccelVar(float t) { _modeA.tangentialAccelVar = t; }
    virtual float getRadialAccel() const { return _modeA.radialAccel; }
    virtual void setRadialAccel(float t) { _modeA.radialAccel = t; }
    virtual float getRadialAccelVar() const { return _modeA.radialAccelVar; }
    virtual void setRadialAccelVar(float t) { _modeA.radialAccelVar = t; }
    virtual bool getRotationIsDir() const { return _modeA.rotationIsDir; }
    virtual void setRotationIsDir(bool t) { _modeA.rotationIsDir = t; }

    // ---- Radius mode --------------------------------------------------------------------
    virtual float getStartRadius() const { return _modeB.startRadius; }
    virtual void setStartRadius(float r) { _modeB.startRadius = r; }
    virtual float getStartRadiusVar() const { return _modeB.startRadiusVar; }
    virtual void setStartRadiusVar(float r) { _modeB.startRadiusVar = r; }
    virtual float getEndRadius() const { return _modeB.endRadius; }
    virtual void setEndRadius(float r) { _modeB.endRadius = r; }
    virtual float getEndRadiusVar() const { return _modeB.endRadiusVar; }
    virtual void setEndRadiusVar(float r) { _modeB.endRadiusVar = r; }
    virtual float getRotatePerSecond() const { return _modeB.rotatePerSecond; }
    virtual void setRotatePerSecond(float d) { _modeB.rotatePerSecond = d; }
    virtual float getRotatePerSecondVar() const { return _modeB.rotatePerSecondVar; }
    virtual void setRotatePerSecondVar(float d) { _modeB.rotatePerSecondVar = d; }

    // ---- State and drawing --------------------------------------------------------------
    virtual bool isActive() const { return _isActive; }
    virtual bool isBlendAdditive() const;
    virtual void setBlendAdditive(bool value);
    virtual ParticleBatchNode* getBatchNode() const { return _batchNode; }
    virtual void setBatchNode(ParticleBatchNode* batchNode);
    virtual int32_t getTotalParticles() const { return _totalParticles; }
    virtual void setTotalParticles(int32_t totalParticles);
    Texture2D* getTexture() const override { return _texture; }
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    // Allocates `count` zeroed particle records and restores the default state. False for a
    // count that is negative or above MAX_PARTICLES, or when memory runs out.
    virtual bool initWithTotalParticles(int32_t count);
    // Matches the blend function and colour premultiplication to the texture's alpha.
    virtual void updateBlendFunc();

    // ---- Node ---------------------------------------------------------------------------
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    void setRotation(float rotation) override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void setOpacityModifyRGB(bool value) override { _opacityModifyRGB = value; }
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }
    bool init() override { return initWithTotalParticles(150); }

    // ---- Plain accessors ----------------------------------------------------------------
    const std::string& getPlistFile() const { return _plistFile; }
    const std::string& getConfigName() const { return _configName; }
    int32_t getParticleCount() const { return _particleCount; }
    // After an update: the number of particles handed to the subclass.
    int32_t getParticleIdx() const { return _particleIdx; }
    const Particle* getParticles() const { return _particles; }
    Particle* getParticles() { return _particles; }
    float getElapsed() const { return _elapsed; }
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }
    const Vec2& getSourcePosition() const { return _sourcePosition; }
    void setSourcePosition(const Vec2& position) { _sourcePosition = position; }
    const Vec2& getPosVar() const { return _posVar; }
    void setPosVar(const Vec2& posVar) { _posVar = posVar; }
    float getLife() const { return _life; }
    void setLife(float life) { _life = life; }
    float getLifeVar() const { return _lifeVar; }
    void setLifeVar(float lifeVar) { _lifeVar = lifeVar; }
    float getAngle() const { return _angle; }
    void setAngle(float angle) { _angle = angle; }
    float getAngleVar() const { return _angleVar; }
    void setAngleVar(float angleVar) { _angleVar = angleVar; }
    Mode getEmitterMode() const { return _emitterMode; }
    void setEmitterMode(Mode mode) { _emitterMode = mode; }
    float getStartSize() const { return _startSize; }
    void setStartSize(float size) { _startSize = size; }
    float getStartSizeVar() const { return _startSizeVar; }
    void setStartSizeVar(float size) { _startSizeVar = size; }
    float getEndSize() const { return _endSize; }
    void setEndSize(float size) { _endSize = size; }
    float getEndSizeVar() const { return _endSizeVar; }
    void setEndSizeVar(float size) { _endSizeVar = size; }
    const Color4F& getStartColor() const { return _startColor; }
    void setStartColor(const Color4F& color) { _startColor = color; }
    const Color4F& getStartColorVar() const { return _startColorVar; }
    void setStartColorVar(const Color4F& color) { _startColorVar = color; }
    const Color4F& getEndColor() const { return _endColor; }
    void setEndColor(const Color4F& color) { _endColor = color; }
    const Color4F& getEndColorVar() const { return _endColorVar; }
    void setEndColorVar(const Color4F& color) { _endColorVar = color; }
    float getStartSpin() const { return _startSpin; }
    void setStartSpin(float spin) { _startSpin = spin; }
    float getStartSpinVar() const { return _startSpinVar; }
    void setStartSpinVar(float spin) { _startSpinVar = spin; }
    float getEndSpin() const { return _endSpin; }
    void setEndSpin(float spin) { _endSpin = spin; }
    float getEndSpinVar() const { return _endSpinVar; }
    void setEndSpinVar(float spin) { _endSpinVar = spin; }
    float getEmissionRate() const { return _emissionRate; }
    void setEmissionRate(float rate) { _emissionRate = rate; }
    int32_t getYCoordFlipped() const { return _yCoordFlipped; }
    PositionType getPositionType() const { return _positionType; }
    void setPositionType(PositionType type) { _positionType = type; }
    int32_t getAtlasIndex() const { return _atlasIndex; }
    void setAtlasIndex(int32_t index) { _atlasIndex = index; }

protected:
    ParticleSystem();
    ~ParticleSystem() override;

    // Reads the particle file's texture: a file beside it, else the embedded image. False only
    // for embedded data that cannot be decoded or read as an image.
    bool initTextureFromDictionary(const ValueMap& dictionary, const std::string& directory, FileReading& reading);

    bool _isAutoRemoveOnFinish = false;
    std::string _plistFile;
    float _elapsed = 0.0f;

    struct ModeA
    {
        Vec2 gravity;
        float speed = 0.0f;
        float speedVar = 0.0f;
        float tangentialAccel = 0.0f;
        float tangentialAccelVar = 0.0f;
        float radialAccel = 0.0f;
        float radialAccelVar = 0.0f;
        bool rotationIsDir = false;
    } _modeA;

    struct ModeB
    {
        float startRadius = 0.0f;
        float startRadiusVar = 0.0f;
        float endRadius = 0.0f;
        float endRadiusVar = 0.0f;
        float rotatePerSecond = 0.0f;
        float rotatePerSecondVar = 0.0f;
    } _modeB;

    Particle* _particles = nullptr;
    std::string _configName;
    float _emitCounter = 0.0f;
    int32_t _particleIdx = 0;
    ParticleBatchNode* _batchNode = nullptr; // weak
    int32_t _atlasIndex = 0;
    bool _transformSystemDirty = false;
    int32_t _allocatedParticles = 0;
    bool _isActive = true;
    int32_t _particleCount = 0;
    float _duration = 0.0f;
    Vec2 _sourcePosition;
    Vec2 _posVar;
    float _life = 0.0f;
    float _lifeVar = 0.0f;
    float _angle = 0.0f;
    float _angleVar = 0.0f;
    Mode _emitterMode = Mode::GRAVITY;
    float _startSize = 0.0f;
    float _startSizeVar = 0.0f;
    float _endSize = 0.0f;
    float _endSizeVar = 0.0f;
    Color4F _startColor{0, 0, 0, 0};
    Color4F _startColorVar{0, 0, 0, 0};
    Color4F _endColor{0, 0, 0, 0};
    Color4F _endColorVar{0, 0, 0, 0};
    float _startSpin = 0.0f;
    float _startSpinVar = 0.0f;
    float _endSpin = 0.0f;
    float _endSpinVar = 0.0f;
    float _emissionRate = 0.0f;
    int32_t _totalParticles = 0;
    Texture2D* _texture = nullptr; // retained
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool _opacityModifyRGB = false;
    int32_t _yCoordFlipped = 1;
    PositionType _positionType = PositionType::FREE;
};

} // namespace kaze
