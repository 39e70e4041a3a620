/*
 * Batches an atlas draw for the render queue: init captures the program, blend function, atlas and
 * model-view matrix; execute, run later in global order, applies them and draws every quad.
 */
#include "renderer/BatchCommand.h"

#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace kaze {

BatchCommand::BatchCommand()
{
    _type = Type::BATCH_COMMAND;
}

void BatchCommand::init(float globalOrder, GLProgram* shader, const BlendFunc& blendType,
                        TextureAtlas* textureAtlas, const Mat4& modelViewTransform)
{
    _globalOrder = globalOrder;
    _shader = shader;
    _blendType = blendType;
    _textureAtlas = textureAtlas;
    _mv = modelViewTransform;
    _textureID = 0;
    // The texture name is read now, not at execute; it stays 0 without an atlas or without a
    // texture, and execute then binds 0.
    if (_textureAtlas && _textureAtlas->getTexture())
        _textureID = _textureAtlas->getTexture()->getName();
}

void BatchCommand::execute()
{
    if (_shader) {
        _shader->use();
        _shader->setUniformsForBuiltins(_mv);
    }
    glStateBindTexture2D(_textureID);
    glStateBlendFunc(_blendType.src, _blendType.dst);
    if (_textureAtlas)
        _textureAtlas->drawQuads();
}

} // namespace kaze
