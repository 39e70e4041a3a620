#pragma once

#include "2d/ParticleSystem.h"
#include "math/Rect.h"
#include "renderer/QuadCommand.h"

#include <GLES2/gl2.h>

#include <string>

namespace kaze {

// The particle system that draws every living particle as one textured, coloured, rotated
// square. Each update writes the quads of the living particles from the front of its own quad
// array, and draw queues one quad command over them.
class ParticleSystemQuad : public ParticleSystem
{
public:
    // A system of 150 particles, configured through its setters.
    static ParticleSystemQuad* create();
    // A system configured from the plist; null when it cannot be read.
    static ParticleSystemQuad* create(const std::string& plistFile);
    static ParticleSystemQuad* createWithTotalParticles(int32_t count);

    // Shows the rectangle (in points) of the texture on every particle.
    void setTextureWithRect(Texture2D* texture, const Rect& rect);
    // The whole texture; it must not be null.
    void setTexture(Texture2D* texture) override;

    bool initWithTotalParticles(int32_t count) override;
    void updateQuadWithParticle(Particle* particle, const Vec2& newPosition) override;
    void postStep() override;
    // Below the allocated count only the total changes; above it every array grows (nothing
    // changes when one cannot). Either way the system restarts.
    void setTotalParticles(int32_t totalParticles) override;
    void setBatchNode(ParticleBatchNode* batchNode) override;

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    std::string getDescription() const override;

    // The system's own quads (none while batched); the first getParticleIdx() are drawn.
    const V3F_C4B_T2F_Quad* getQuads() const { return _quads; }
    const GLushort* getIndices() const { return _indices; }

protected:
    ParticleSystemQuad() = default;
    ~ParticleSystemQuad() override;

    // Fresh zeroed quads and indices for the total; false (and neither kept) without memory.
    bool allocMemory();
    void initIndices();
    void initTexCoordsWithRect(const Rect& pointRect);
    // The vertex array object (where supported) and the two buffers, filled from the arrays.
    void setupBuffers();
    void deleteBuffers();

    V3F_C4B_T2F_Quad* _quads = nullptr;
    GLushort* _indices = nullptr;
    GLuint _VAOname = 0;
    GLuint _buffersVBO[2] = {0, 0};
    QuadCommand _quadCommand;
};

} // namespace kaze
