/*
 * Builds and draws the batch node. create allocates the node, runs initWithTexture to make the
 * texture atlas, and autoreleases the node on success. Particle systems write their quads straight
 * into that atlas. disableParticle blanks the slot of a particle that died, and draw sends every
 * atlas quad to the renderer as one quad command each frame. The node owns the atlas and releases
 * it in its destructor.
 */
#include "2d/ParticleBatchNode.h"

#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

#include <new>

namespace kaze {

ParticleBatchNode* ParticleBatchNode::create(Texture2D* texture, ssize_t capacity)
{
    // A failed nothrow new gives null instead of throwing. The delete below does nothing on null,
    // and otherwise frees a node whose init failed.
    auto* node = new (std::nothrow) ParticleBatchNode();
    if (node && node->initWithTexture(texture, capacity)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

ParticleBatchNode::~ParticleBatchNode()
{
    safeRelease(_textureAtlas);
}

bool ParticleBatchNode::initWithTexture(Texture2D* texture, ssize_t capacity)
{
    if (texture == nullptr || capacity < 0)
        return false;
    _textureAtlas = new TextureAtlas();
    if (!_textureAtlas->initWithTexture(texture, capacity))
        return false;
    // Filling the atlas to capacity at once makes every index below capacity a valid slot for
    // disableParticle and draw.
    _textureAtlas->increaseTotalQuadsWith(capacity);
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    return true;
}

Texture2D* ParticleBatchNode::getTexture() const
{
    return _textureAtlas->getTexture();
}

void ParticleBatchNode::disableParticle(ssize_t atlasIndex)
{
    if (atlasIndex < 0 || atlasIndex >= _textureAtlas->getTotalQuads())
        return;
    V3F_C4B_T2F_Quad& quad = _textureAtlas->getQuads()[atlasIndex];
    quad.tl.vertices.x = quad.tl.vertices.y = 0.0f;
    quad.bl.vertices.x = quad.bl.vertices.y = 0.0f;
    quad.tr.vertices.x = quad.tr.vertices.y = 0.0f;
    quad.br.vertices.x = quad.br.vertices.y = 0.0f;
}

void ParticleBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/)
{
    // An empty atlas or a missing renderer issues no command. The single _quadCommand member is
    // re-initialised on each draw.
    const ssize_t count = _textureAtlas->getTotalQuads();
    if (renderer == nullptr || count == 0)
        return;
    _quadCommand.init(_globalZOrder, getTexture()->getName(), getGLProgramState(), _blendFunc,
                      _textureAtlas->getQuads(), count, transform);
    renderer->addCommand(&_quadCommand);
}

} // namespace kaze
