#pragma once

#include "base/Types.h"
#include "math/Mat4.h"
#include "renderer/RenderCommand.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>
#include <sys/types.h>

namespace kaze {

class GLProgramState;

// Textured quads drawn with one texture, program state and blend function. Consecutive quad
// commands of one material are drawn together by a single draw call.
class QuadCommand : public RenderCommand
{
public:
    // A material id that is never merged with any other.
    static constexpr uint32_t MATERIAL_ID_DO_NOT_BATCH = 0;

    QuadCommand();

    // The quads are not copied: they must stay alive until the frame has been rendered. The
    // model-view is copied.
    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, const BlendFunc& blendType,
              V3F_C4B_T2F_Quad* quads, ssize_t quadCount, const Mat4& mv)
    {
        if (!_mvCopy)
            _mvCopy = std::make_unique<Mat4>();
        *_mvCopy = mv;
        initReferring(globalOrder, textureID, glProgramState, blendType, quads, quadCount, _mvCopy.get());
    }
    // As init, but the model-view is not copied either: like the quads, it must stay alive and
    // unchanged until the frame has been rendered (a node's own model-view matrix does). Inline:
    // every self-rendered sprite calls it every frame.
    void initReferring(float globalOrder, GLuint textureID, GLProgramState* glProgramState,
                       const BlendFunc& blendType, V3F_C4B_T2F_Quad* quads, ssize_t quadCount, const Mat4* mv)
    {
        _globalOrder = globalOrder;
        _quads = quads;
        _quadCount = quadCount;
        _mv = mv;
        // The id is recomputed only when one of its inputs changes; a program swapped inside the
        // same state keeps the old id.
        if (_textureID != textureID || _blendType.src != blendType.src || _blendType.dst != blendType.dst
            || _glProgramState != glProgramState) {
            _textureID = textureID;
            _blendType = blendType;
            _glProgramState = glProgramState;
            generateMaterialID();
        }
    }

    // Binds the texture, sets the blend function and applies the program state with the
    // command's model-view.
    void useMaterial() const;

    uint32_t getMaterialID() const { return _materialID; }
    GLuint getTextureID() const { return _textureID; }
    V3F_C4B_T2F_Quad* getQuads() const { return _quads; }
    ssize_t getQuadCount() const { return _quadCount; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    BlendFunc getBlendType() const { return _blendType; }
    const Mat4& getModelView() const { return *_mv; }

private:
    void generateMaterialID();

    uint32_t _materialID = 0;
    GLuint _textureID = 0;
    GLProgramState* _glProgramState = nullptr;
    BlendFunc _blendType = BlendFunc::DISABLE;
    V3F_C4B_T2F_Quad* _quads = nullptr;
    ssize_t _quadCount = 0;
    // What init last named: the command's own copy, or a matrix that outlives the frame.
    const Mat4* _mv = &Mat4::IDENTITY;
    // Made by the first init that copies.
    std::unique_ptr<Mat4> _mvCopy;
};

} // namespace kaze
