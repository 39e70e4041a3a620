#pragma once

#include "base/Types.h"
#include "math/Mat4.h"
#include "math/Vec4.h"
#include "renderer/RenderCommand.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <sys/types.h>

namespace kaze {

class GLProgramState;

// An indexed mesh drawn from its own buffers with its own render state (face culling, depth
// test and writes). Consecutive mesh commands of one material share the state set-up.
class MeshCommand : public RenderCommand
{
public:
    MeshCommand();
    ~MeshCommand() override;

    // Whatever issues the command fills these before queueing it.
    GLuint textureID = 0;
    GLProgramState* glProgramState = nullptr;
    BlendFunc blendType = BlendFunc::DISABLE;
    // Sent as "u_color".
    Vec4 displayColor;
    // Rows of vec4 sent as "u_matrixPalette" when set.
    float* matrixPalette = nullptr;
    int matrixPaletteSize = 0;
    uint32_t materialID = 0;
    GLuint vao = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLenum primitive = GL_TRIANGLES;
    GLenum indexFormat = GL_UNSIGNED_SHORT;
    ssize_t indexCount = 0;
    bool cullFaceEnabled = false;
    GLenum cullFace = GL_BACK;
    bool depthTestEnabled = false;
    bool depthWriteEnabled = false;
    Mat4 mv;

    void setGlobalOrder(float globalOrder) { _globalOrder = globalOrder; }
    uint32_t getMaterialID() const { return materialID; }

    // Render state, texture, blend function and vertex arrays of the material.
    void preBatchDraw();
    // Uniforms and the draw call.
    void batchDraw();
    // Puts the render state back.
    void postBatchDraw();

    void releaseVAO();

private:
    void applyRenderState();
    void restoreRenderState();
    void buildVAO();
};

} // namespace kaze
