#pragma once

#include "base/Types.h"
#include "math/Mat4.h"
#include "renderer/RenderCommand.h"

#include <GLES2/gl2.h>

namespace kaze {

class GLProgram;
class TextureAtlas;

// Draws every quad of a texture atlas with one program, at the command's place in the frame.
class BatchCommand : public RenderCommand
{
public:
    BatchCommand();

    // Neither the program nor the atlas is retained.
    void init(float globalOrder, GLProgram* shader, const BlendFunc& blendType, TextureAtlas* textureAtlas,
              const Mat4& modelViewTransform);
    void execute();

    GLuint getTextureID() const { return _textureID; }

private:
    GLuint _textureID = 0;
    GLProgram* _shader = nullptr;
    BlendFunc _blendType = BlendFunc::DISABLE;
    TextureAtlas* _textureAtlas = nullptr;
    Mat4 _mv;
};

} // namespace kaze
