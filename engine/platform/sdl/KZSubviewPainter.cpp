/*
 * Paints over a view's GL content in four steps: `begin` saves the engine's GL state and sets up
 * its own, then `shiftContent`, `drawImage`, `fillRect` and `setClip` draw, then `end` puts the
 * saved state back. `begin` must succeed before any drawing call, and `end` must follow it. Every
 * draw goes through `drawQuad`, which maps a pixel rectangle with its origin at the top left onto
 * a two-triangle strip in clip space. The strip is textured with one of three lazily made textures
 * and multiplied by a tint. The program and textures are created on first use and kept until the
 * destructor.
 */
#include "platform/sdl/KZSubviewPainter.h"

#include "base/Log.h"

#include <GLES2/gl2ext.h>
#include <SDL.h>

#include <cstring>

namespace kaze {

namespace {

// Positions come in clip space, texture coordinates as they are; the tint multiplies.
const char* const kVertexShader = "attribute vec2 a_position;\n"
                                  "attribute vec2 a_texCoord;\n"
                                  "varying vec2 v_texCoord;\n"
                                  "void main() {\n"
                                  "    v_texCoord = a_texCoord;\n"
                                  "    gl_Position = vec4(a_position, 0.0, 1.0);\n"
                                  "}\n";
const char* const kFragmentShader = "precision mediump float;\n"
                                    "uniform sampler2D u_texture;\n"
                                    "uniform vec4 u_tint;\n"
                                    "varying vec2 v_texCoord;\n"
                                    "void main() {\n"
                                    "    gl_FragColor = texture2D(u_texture, v_texCoord) * u_tint;\n"
                                    "}\n";

// Returns the shader name, or 0 after deleting the shader when it fails to compile, so callers
// test only for 0.
GLuint compile(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Nearest filtering with no mipmaps and clamp-to-edge wrapping is what ES 2.0 requires before a
// texture whose sides are not powers of two, such as a 640 x 960 copy of the drawable, can be
// sampled. The new texture stays bound, and callers upload into it right away.
GLuint makeTexture()
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

using BindVertexArray = void (*)(GLuint);

// The vertex-array-object binding lives outside ES 2.0's core: null where it is missing.
BindVertexArray bindVertexArrayFunction()
{
    // The lookup runs once, on the first call, and needs a current context then. Every later call
    // returns the same pointer, or null when the extension string lacks the vertex-array-object
    // extension.
    static const BindVertexArray function = [] {
        const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        if (extensions == nullptr || std::strstr(extensions, "GL_OES_vertex_array_object") == nullptr)
            return BindVertexArray(nullptr);
        return reinterpret_cast<BindVertexArray>(SDL_GL_GetProcAddress("glBindVertexArrayOES"));
    }();
    return function;
}

} // namespace

KZSubviewPainter::~KZSubviewPainter()
{
    // A name of 0 marks a texture never made, or one dropped by `forgetGLObjects`, so only live
    // objects are deleted.
    const GLuint textures[] = {_imageTexture, _whiteTexture, _contentTexture};
    for (const GLuint texture : textures) {
        if (texture != 0)
            glDeleteTextures(1, &texture);
    }
    if (_program != 0)
        glDeleteProgram(_program);
}

bool KZSubviewPainter::makeProgram()
{
    // The program is kept once linked, so every later `begin` skips this work.
    if (_program != 0)
        return true;
    const GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (vertex == 0 || fragment == 0) {
        // Deleting shader 0 is ignored by GL, so one cleanup covers either shader failing.
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        log("KZSubviewPainter: the painter's shaders do not compile");
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // The attribute indexes are fixed before linking because `begin`, `end` and `drawQuad` use 0
    // and 1 directly and never query them.
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_texCoord");
    glLinkProgram(program);
    // The attached shaders are only flagged here, and GL frees them together with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        glDeleteProgram(program);
        log("KZSubviewPainter: the painter's program does not link");
        return false;
    }
    _program = program;
    _tintLocation = glGetUniformLocation(program, "u_tint");
    const GLint textureLocation = glGetUniformLocation(program, "u_texture");
    GLint current = 0;
    // `glUniform1i` acts on the program in use, so the sampler is pointed at unit 0 under this
    // program, and then the caller's program is put back.
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    glUseProgram(program);
    glUniform1i(textureLocation, 0);
    glUseProgram(static_cast<GLuint>(current));
    return true;
}

bool KZSubviewPainter::begin(int width, int height)
{
    if (!makeProgram())
        return false;
    _width = width;
    _height = height;

    Saved& s = _saved;
    // Every value that `begin` is about to change is read first, so that `end` can restore it.
    glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
    // Unit 0 is made active before the texture binding is read, so the saved binding is unit 0's,
    // the only unit the painter binds into.
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &s.arrayBuffer);
    s.vertexArray = 0;
    if (BindVertexArray bind = bindVertexArrayFunction()) {
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING_OES, &s.vertexArray);
        // Binding vertex array 0 makes the attribute reads below and the painter's pointers use
        // the default vertex array, leaving the engine's vertex array object untouched.
        bind(0);
    }
    for (GLuint i = 0; i < 2; ++i) {
        Attribute& a = s.attributes[i];
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &a.enabled);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_SIZE, &a.size);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_TYPE, &a.type);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &a.normalized);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &a.stride);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &a.buffer);
        glGetVertexAttribPointerv(i, GL_VERTEX_ATTRIB_ARRAY_POINTER, &a.pointer);
    }
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &s.unpackAlignment);
    s.blend = glIsEnabled(GL_BLEND);
    glGetIntegerv(GL_BLEND_SRC_RGB, &s.blendSrcRGB);
    glGetIntegerv(GL_BLEND_DST_RGB, &s.blendDstRGB);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &s.blendSrcAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &s.blendDstAlpha);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &s.blendEquationRGB);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &s.blendEquationAlpha);
    s.scissor = glIsEnabled(GL_SCISSOR_TEST);
    s.depth = glIsEnabled(GL_DEPTH_TEST);
    s.stencil = glIsEnabled(GL_STENCIL_TEST);
    s.cull = glIsEnabled(GL_CULL_FACE);
    glGetIntegerv(GL_SCISSOR_BOX, s.scissorBox);
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clearColor);

    glUseProgram(_program);
    // With no array buffer bound, the pointers `drawQuad` passes are client memory addresses and
    // not buffer offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    // An alignment of 1 lets rows of any width upload tightly packed, e.g. a 3-pixel-wide RGBA row
    // of 12 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // The source is added unscaled because it is premultiplied, which is what `fillRect` and
    // `drawImage` feed in.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    // The viewport spans the whole drawable, matching the clip-space mapping in `drawQuad`.
    glViewport(0, 0, width, height);
    return true;
}

void KZSubviewPainter::end()
{
    const Saved& s = _saved;
    glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    glScissor(s.scissorBox[0], s.scissorBox[1], s.scissorBox[2], s.scissorBox[3]);
    glClearColor(s.clearColor[0], s.clearColor[1], s.clearColor[2], s.clearColor[3]);
    const auto setEnabled = [](GLenum capability, GLboolean on) { on ? glEnable(capability) : glDisable(capability); };
    setEnabled(GL_BLEND, s.blend);
    setEnabled(GL_SCISSOR_TEST, s.scissor);
    setEnabled(GL_DEPTH_TEST, s.depth);
    setEnabled(GL_STENCIL_TEST, s.stencil);
    setEnabled(GL_CULL_FACE, s.cull);
    glBlendFuncSeparate(s.blendSrcRGB, s.blendDstRGB, s.blendSrcAlpha, s.blendDstAlpha);
    glBlendEquationSeparate(s.blendEquationRGB, s.blendEquationAlpha);
    glPixelStorei(GL_UNPACK_ALIGNMENT, s.unpackAlignment);
    for (GLuint i = 0; i < 2; ++i) {
        const Attribute& a = s.attributes[i];
        // `glVertexAttribPointer` records whichever array buffer is bound at the time of the call,
        // so each attribute's own buffer is bound before its pointer is restored.
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(a.buffer));
        glVertexAttribPointer(i, a.size, static_cast<GLenum>(a.type), static_cast<GLboolean>(a.normalized), a.stride,
                              a.pointer);
        a.enabled ? glEnableVertexAttribArray(i) : glDisableVertexAttribArray(i);
    }
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(s.arrayBuffer));
    // The engine's vertex array object is rebound only after the default array's attributes are
    // restored, since those calls went to whatever array was bound.
    if (BindVertexArray bind = bindVertexArrayFunction())
        bind(static_cast<GLuint>(s.vertexArray));
    // Unit 0 is still active here, so the saved texture goes back to unit 0 before the engine's
    // active unit is restored.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(s.texture));
    glActiveTexture(static_cast<GLenum>(s.activeTexture));
    glUseProgram(static_cast<GLuint>(s.program));
}

void KZSubviewPainter::drawQuad(GLuint texture, const Rect& rect, const float tint[4], bool flipV)
{
    // Pixels from the top left into clip space.
    const float left = rect.getMinX() / float(_width) * 2 - 1;
    // e.g. with `_width` 640, a rect from x 0 to 320 gives left -1 and right 0. With `_height`
    // 960, y 0 to 480 gives top 1 and bottom 0.
    const float right = rect.getMaxX() / float(_width) * 2 - 1;
    const float top = 1 - rect.getMinY() / float(_height) * 2;
    const float bottom = 1 - rect.getMaxY() / float(_height) * 2;
    const float positions[] = {left, top, left, bottom, right, top, right, bottom};
    // Images have their first row at v = 0; copied content has its bottom row there.
    const float v0 = flipV ? 1.0f : 0.0f;
    const float v1 = flipV ? 0.0f : 1.0f;
    // The vertex order top-left, bottom-left, top-right, bottom-right makes the strip two
    // triangles covering the rect.
    const float texCoords[] = {0, v0, 0, v1, 1, v0, 1, v1};
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform4fv(_tintLocation, 1, tint);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void KZSubviewPainter::shiftContent(float dx, float dy)
{
    GLint sampleBuffers = 0;
    // Copying pixels out of a multisampled framebuffer fails, so the shift is skipped there.
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    if (sampleBuffers != 0)
        return;
    if (_contentTexture == 0)
        _contentTexture = makeTexture();
    glBindTexture(GL_TEXTURE_2D, _contentTexture);
    // The copy has the framebuffer's bottom row at v = 0, so it is drawn back with `flipV` set.
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, _width, _height, 0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const float opaque[] = {1, 1, 1, 1};
    // Blending is off for this draw so the copy replaces the black clear instead of mixing with
    // it. For example, a `dx` of 10 leaves the leftmost 10 pixel columns black.
    glDisable(GL_BLEND);
    drawQuad(_contentTexture, Rect(dx, dy, float(_width), float(_height)), opaque, true);
    glEnable(GL_BLEND);
}

void KZSubviewPainter::drawImage(const unsigned char* pixels, int width, int height, const Rect& rect)
{
    if (_imageTexture == 0)
        _imageTexture = makeTexture();
    glBindTexture(GL_TEXTURE_2D, _imageTexture);
    // The single image texture is reuploaded on every call, so each call may use an image of a
    // different size.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    const float opaque[] = {1, 1, 1, 1};
    drawQuad(_imageTexture, rect, opaque, false);
}

void KZSubviewPainter::fillRect(const Rect& rect, const Color4B& color)
{
    if (_whiteTexture == 0) {
        _whiteTexture = makeTexture();
        const unsigned char white[4] = {255, 255, 255, 255};
        // A 1 x 1 white texel times the tint gives a solid fill of the tint's colour.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    }
    // Premultiplied, as the blending expects.
    const float alpha = color.a / 255.0f;
    // e.g. a colour of (255, 0, 0, 128) gives an alpha of about 0.502 and a tint of (0.502, 0, 0,
    // 0.502).
    const float tint[] = {color.r / 255.0f * alpha, color.g / 255.0f * alpha, color.b / 255.0f * alpha, alpha};
    drawQuad(_whiteTexture, rect, tint, false);
}

void KZSubviewPainter::setClip(const Rect* rect)
{
    if (rect == nullptr) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // GL's scissor box counts rows from the bottom.
    glEnable(GL_SCISSOR_TEST);
    // e.g. with `_height` 960 and a rect at y 100 of height 200, the box starts 960 - 300 = 660
    // rows up.
    glScissor(static_cast<GLint>(rect->getMinX()), static_cast<GLint>(float(_height) - rect->getMaxY()),
              static_cast<GLsizei>(rect->size.width), static_cast<GLsizei>(rect->size.height));
}

} // namespace kaze
