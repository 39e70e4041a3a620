/*
 * Draws one indexed mesh in three steps the renderer calls in order. preBatchDraw sets render
 * state, texture, blend and vertex input, batchDraw sends uniforms and draws, and postBatchDraw
 * puts the state back. When vertex array objects are supported, the vertex input is recorded once
 * into the command's own VAO; otherwise buffers and attributes are bound on every preBatchDraw. A
 * following mesh command of the same material skips pre and post and only calls batchDraw.
 */
#include "renderer/MeshCommand.h"

#include "renderer/internal/DirectorBridge.h"
#include "renderer/GLExtensions.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace kaze {

MeshCommand::MeshCommand()
{
    _type = Type::MESH_COMMAND;
}

MeshCommand::~MeshCommand()
{
    releaseVAO();
}

void MeshCommand::applyRenderState()
{
    if (cullFaceEnabled) {
        glEnable(GL_CULL_FACE);
        glCullFace(cullFace);
    }
    if (depthTestEnabled)
        glEnable(GL_DEPTH_TEST);
    if (depthWriteEnabled)
        glDepthMask(GL_TRUE);
}

void MeshCommand::restoreRenderState()
{
    // Only states this command turned on are undone, leaving culling and depth test off and depth
    // writes off.
    if (cullFaceEnabled)
        glDisable(GL_CULL_FACE);
    if (depthTestEnabled)
        glDisable(GL_DEPTH_TEST);
    if (depthWriteEnabled)
        glDepthMask(GL_FALSE);
}

void MeshCommand::preBatchDraw()
{
    applyRenderState();
    glStateBindTexture2D(textureID);
    glStateBlendFunc(blendType.src, blendType.dst);

    // The VAO is built on first use and kept until releaseVAO or destruction, so later changes to
    // vertexBuffer or indexBuffer are not seen by it.
    if (glext::supportsVertexArrays() && vao == 0)
        buildVAO();
    if (vao != 0) {
        glStateBindVAO(vao);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        if (glProgramState)
            glProgramState->applyAttributes(true);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    }
}

void MeshCommand::buildVAO()
{
    releaseVAO();
    glext::genVertexArrays(1, &vao);
    glStateBindVAO(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    const uint32_t flags = glProgramState ? glProgramState->getVertexAttribsFlags() : 0;
    // Bit n of the flags enables array n inside the bound VAO, where the enabled arrays are
    // recorded.
    for (GLuint i = 0; i < 32; ++i) {
        if (flags & (1u << i))
            glEnableVertexAttribArray(i);
    }
    if (glProgramState)
        glProgramState->applyAttributes(false);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    // The VAO is unbound before the buffers, since unbinding GL_ELEMENT_ARRAY_BUFFER while it is
    // bound would clear the index buffer it recorded.
    glStateBindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void MeshCommand::releaseVAO()
{
    if (vao != 0) {
        glext::deleteVertexArrays(1, &vao);
        vao = 0;
        // Binding 0 through the cache keeps it from holding the deleted id.
        glStateBindVAO(0);
    }
}

void MeshCommand::batchDraw()
{
    if (glProgramState) {
        glProgramState->setUniformVec4("u_color", displayColor);
        if (matrixPaletteSize != 0 && matrixPalette) {
            // The state is shared and outlives this command: the function keeps the palette's
            // address and size, not the command.
            const float* palette = matrixPalette;
            const GLsizei rows = matrixPaletteSize;
            glProgramState->setUniformCallback("u_matrixPalette", [palette, rows](GLProgram*, Uniform* uniform) {
                if (uniform)
                    glUniform4fv(uniform->location, rows, palette);
            });
        }
        glProgramState->applyGLProgram(mv);
        glProgramState->applyUniforms();
    }

    // Indices are read from offset 0 of the bound index buffer; indexCount is added to the
    // renderer's drawn vertices.
    glDrawElements(primitive, static_cast<GLsizei>(indexCount), indexFormat, nullptr);
    if (Renderer* renderer = directorBridge::renderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(indexCount);
    }
}

void MeshCommand::postBatchDraw()
{
    restoreRenderState();
    if (vao != 0) {
        glStateBindVAO(0);
    } else {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
}

} // namespace kaze
