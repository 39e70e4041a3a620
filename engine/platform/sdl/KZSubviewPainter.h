#pragma once

#include "base/Types.h"
#include "math/Rect.h"

#include <GLES2/gl2.h>

namespace kaze {

// Draws what lies over an EAGL view's GL content before the frame is presented: its subviews'
// pictures and the content itself moved by the view's shift. Rectangles are in the drawable's
// pixels, origin top-left. Everything between begin and end leaves the GL state as the engine
// had set it (program, textures, buffers, attributes, blending, tests, viewport, clear colour,
// unpack alignment); GL objects are made on first use with the view's context current and
// freed by the view's context going.
class KZSubviewPainter
{
public:
    KZSubviewPainter() = default;
    // Deletes the GL objects: the view's context must be current.
    ~KZSubviewPainter();
    KZSubviewPainter(const KZSubviewPainter&) = delete;
    KZSubviewPainter& operator=(const KZSubviewPainter&) = delete;

    // Drops the names of the GL objects without deleting them, for a context that is gone.
    void forgetGLObjects() { _program = _imageTexture = _whiteTexture = _contentTexture = 0; }

    // Saves the engine's GL state and prepares to paint over a drawable of the size; false
    // (nothing saved, nothing to end) when the painter's program cannot be made.
    bool begin(int width, int height);
    void end();

    // Redraws the content moved by (dx, dy) pixels (right and down positive), black where
    // nothing comes from. Nothing with a multisampled drawable, whose pixels cannot be copied.
    void shiftContent(float dx, float dy);
    // Draws an image of premultiplied RGBA pixels (rows top first) into the rectangle.
    void drawImage(const unsigned char* pixels, int width, int height, const Rect& rect);
    // Fills the rectangle with the colour.
    void fillRect(const Rect& rect, const Color4B& color);
    // Limits drawing to the rectangle; null: no limit.
    void setClip(const Rect* rect);

private:
    bool makeProgram();
    void drawQuad(GLuint texture, const Rect& rect, const float tint[4], bool flipV);

    GLuint _program = 0;
    GLint _tintLocation = -1;
    GLuint _imageTexture = 0;
    GLuint _whiteTexture = 0;
    GLuint _contentTexture = 0;
    int _width = 0;
    int _height = 0;

    // The engine's state, kept from begin to end.
    struct Attribute
    {
        GLint enabled, size, type, normalized, stride, buffer;
        void* pointer;
    };
    struct Saved
    {
        GLint program, activeTexture, texture, arrayBuffer, vertexArray, unpackAlignment;
        GLint blendSrcRGB, blendDstRGB, blendSrcAlpha, blendDstAlpha, blendEquationRGB, blendEquationAlpha;
        GLboolean blend, scissor, depth, stencil, cull;
        GLint scissorBox[4], viewport[4];
        GLfloat clearColor[4];
        Attribute attributes[2];
    };
    Saved _saved{};
};

} // namespace kaze
