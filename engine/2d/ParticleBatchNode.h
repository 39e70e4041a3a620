#pragma once

#include "2d/Node.h"
#include "renderer/QuadCommand.h"

#include <sys/types.h>

namespace kaze {

class Texture2D;
class TextureAtlas;

// Draws the quads of particle systems that share one texture from one texture atlas, with one
// command. A system joins through ParticleSystem::setBatchNode with its atlasIndex set to its
// first slot; the atlas must hold that slot and the system's whole total.
class ParticleBatchNode : public Node
{
public:
    // An atlas over the texture (retained) with room for capacity quads, all in use; null when
    // the texture is null or the atlas cannot be allocated.
    static ParticleBatchNode* create(Texture2D* texture, ssize_t capacity);

    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    Texture2D* getTexture() const;
    // Hides the quad of a dead particle: the x and y of its four vertices become 0.
    void disableParticle(ssize_t atlasIndex);

    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    ParticleBatchNode() = default;
    ~ParticleBatchNode() override;
    bool initWithTexture(Texture2D* texture, ssize_t capacity);

    TextureAtlas* _textureAtlas = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    QuadCommand _quadCommand;
};

} // namespace kaze
