/*
 * Holds the GLSL source of the built-in shaders as string constants, most of them raw string
 * literals that the head macros join by adjacent-literal concatenation. The #ifdef GL_ES lines
 * inside the strings are read by the GLSL compiler, not by C++, so precision qualifiers appear
 * only on OpenGL ES. Names starting with KZ_ are not declared here; they come from the header that
 * GLProgram prepends. Each vertex shader hands colour and texture coordinates to its fragment
 * shader through varyings, whose names must match between the two.
 */
#include "renderer/shaders/Shaders.h"

namespace kaze {
namespace shaders {

// The pieces many shaders begin with.
#define PTC_VERTEX_HEAD \
    "\n" \
    "attribute vec4 a_position;\n" \
    "attribute vec2 a_texCoord;\n" \
    "attribute vec4 a_color;\n" \
    "\n" \
    "#ifdef GL_ES\n" \
    "varying lowp vec4 v_fragmentColor;\n" \
    "varying mediump vec2 v_texCoord;\n" \
    "#else\n" \
    "varying vec4 v_fragmentColor;\n" \
    "varying vec2 v_texCoord;\n" \
    "#endif\n"
// GLSL ES fragment shaders have no default float precision, so this sets lowp and lets later
// varyings and locals go without a qualifier.
#define LOWP_FRAGMENT_HEAD \
    "\n" \
    "#ifdef GL_ES\n" \
    "precision lowp float;\n" \
    "#endif\n"
// Declares the two varyings that PTC_VERTEX_HEAD writes, under the lowp default set just before.
#define PTC_FRAGMENT_HEAD \
    LOWP_FRAGMENT_HEAD \
    "\n" \
    "varying vec4 v_fragmentColor;\n" \
    "varying vec2 v_texCoord;\n"

// ---- Vertex shaders -------------------------------------------------------------------------

// Position, texture coordinates and colour through the full model-view-projection.
const char* const positionTextureColorVert = PTC_VERTEX_HEAD R"(
void main()
{
    gl_Position = KZ_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// The same for vertices already in world coordinates (the quad batch): projection only.
const char* const positionTextureColorNoMVPVert = PTC_VERTEX_HEAD R"(
void main()
{
    gl_Position = KZ_PMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// Colour per vertex and no texture; its v_fragmentColor matches positionColorFrag.
const char* const positionColorVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;

#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
#else
varying vec4 v_fragmentColor;
#endif

void main()
{
    gl_Position = KZ_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

// Texture coordinates only; the matching fragment side samples KZ_Texture0 with no colour.
const char* const positionTextureVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

#ifdef GL_ES
varying mediump vec2 v_texCoord;
#else
varying vec2 v_texCoord;
#endif

void main()
{
    gl_Position = KZ_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

// One colour for every vertex, from a uniform; also sizes points.
const char* const positionUColorVert = R"(
attribute vec4 a_position;
uniform vec4 u_color;
uniform float u_pointSize;

#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
#else
varying vec4 v_fragmentColor;
#endif

void main()
{
    gl_Position = KZ_MVPMatrix * a_position;
    gl_PointSize = u_pointSize;
    v_fragmentColor = u_color;
}
)";

// Discs: the texture coordinates run over the unit square around the centre and the colour
// is premultiplied here. a_texcoord is deliberately not one of the pre-bound names.
const char* const positionColorLengthTextureVert = R"(
#ifdef GL_ES
attribute mediump vec4 a_position;
attribute mediump vec2 a_texcoord;
attribute mediump vec4 a_color;

varying mediump vec4 v_color;
varying mediump vec2 v_texcoord;
#else
attribute vec4 a_position;
attribute vec2 a_texcoord;
attribute vec4 a_color;

varying vec4 v_color;
varying vec2 v_texcoord;
#endif

void main()
{
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
    v_texcoord = a_texcoord;
    gl_Position = KZ_MVPMatrix * a_position;
}
)";

// Flips the vertical texture coordinate, so 0.25 arrives at the fragment stage as 0.75; the
// skinned shader below does the same.
const char* const position3DVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

varying vec2 TextureCoordOut;

void main()
{
    gl_Position = KZ_MVPMatrix * a_position;
    TextureCoordOut = a_texCoord;
    TextureCoordOut.y = 1.0 - TextureCoordOut.y;
}
)";

// Skinned meshes: up to four joints per vertex, three palette rows per joint.
const char* const skinPosition3DVert = R"(
attribute vec3 a_position;
attribute vec4 a_blendWeight;
attribute vec4 a_blendIndex;
attribute vec2 a_texCoord;

const int SKINNING_JOINT_COUNT = 60;
uniform vec4 u_matrixPalette[SKINNING_JOINT_COUNT * 3];

varying vec2 TextureCoordOut;

vec4 getPosition()
{
    vec4 matrixPalette1 = vec4(0.0);
    vec4 matrixPalette2 = vec4(0.0);
    vec4 matrixPalette3 = vec4(0.0);
    // The first joint always counts; the others only with a positive weight.
    for (int i = 0; i < 4; ++i) {
        float blendWeight = a_blendWeight[i];
        if (i == 0 || blendWeight > 0.0) {
            int matrixIndex = int(a_blendIndex[i]) * 3;
            matrixPalette1 += u_matrixPalette[matrixIndex] * blendWeight;
            matrixPalette2 += u_matrixPalette[matrixIndex + 1] * blendWeight;
            matrixPalette3 += u_matrixPalette[matrixIndex + 2] * blendWeight;
        }
    }

    vec4 p = vec4(a_position, 1.0);
    vec4 skinned;
    skinned.x = dot(p, matrixPalette1);
    skinned.y = dot(p, matrixPalette2);
    skinned.z = dot(p, matrixPalette3);
    skinned.w = 1.0;
    return skinned;
}

void main()
{
    gl_Position = KZ_MVPMatrix * getPosition();
    TextureCoordOut = a_texCoord;
    TextureCoordOut.y = 1.0 - TextureCoordOut.y;
}
)";

// ---- Fragment shaders -----------------------------------------------------------------------

const char* const positionTextureColorFrag = PTC_FRAGMENT_HEAD R"(
void main()
{
    gl_FragColor = v_fragmentColor * texture2D(KZ_Texture0, v_texCoord);
}
)";

// Drops fragments whose texture alpha is at or below KZ_alpha_value (stencils of clipping).
const char* const positionTextureColorAlphaTestFrag = PTC_FRAGMENT_HEAD R"(
uniform float KZ_alpha_value;

void main()
{
    vec4 texColor = texture2D(KZ_Texture0, v_texCoord);
    if (texColor.a <= KZ_alpha_value)
        discard;
    gl_FragColor = texColor * v_fragmentColor;
}
)";

// Passes the interpolated vertex colour straight out; both positionColorVert and
// positionUColorVert write the v_fragmentColor it reads.
const char* const positionColorFrag = LOWP_FRAGMENT_HEAD R"(
varying vec4 v_fragmentColor;

void main()
{
    gl_FragColor = v_fragmentColor;
}
)";

// Texture colour alone, with no vertex colour applied.
const char* const positionTextureFrag = LOWP_FRAGMENT_HEAD R"(
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = texture2D(KZ_Texture0, v_texCoord);
}
)";

// The texture tinted by one uniform colour shared by every fragment.
const char* const positionTextureUColorFrag = LOWP_FRAGMENT_HEAD R"(
uniform vec4 u_color;
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = texture2D(KZ_Texture0, v_texCoord) * u_color;
}
)";

// The texture supplies coverage only (alpha textures of glyphs).
const char* const positionTextureA8ColorFrag = PTC_FRAGMENT_HEAD R"(
void main()
{
    gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * texture2D(KZ_Texture0, v_texCoord).a);
}
)";

// Full colour inside the unit circle of texture coordinates, transparent outside.
const char* const positionColorLengthTextureFrag = R"(
#ifdef GL_ES
varying mediump vec4 v_color;
varying mediump vec2 v_texcoord;
#else
varying vec4 v_color;
varying vec2 v_texcoord;
#endif

void main()
{
    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));
}
)";

// The texture's alpha holds a distance value with the glyph edge at 0.5. smoothstep ramps coverage
// from 0 at 0.46 to 1 at 0.54, so exactly 0.5 gives half coverage. That coverage is then scaled by
// the text colour's alpha.
const char* const labelDistanceFieldNormalFrag = PTC_FRAGMENT_HEAD R"(
uniform vec4 u_textColor;

void main()
{
    float dist = texture2D(KZ_Texture0, v_texCoord).a;
    float width = 0.04;
    float alpha = smoothstep(0.5 - width, 0.5 + width, dist) * u_textColor.a;
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, alpha);
}
)";

// alpha is the same edge ramp, and color blends from u_effectColor outside the edge to u_textColor
// inside it. mu is already above 0 once dist passes 0.25: at dist 0.4, sqrt gives 0.632 and mu is
// about 0.17. So max(alpha, mu) lets the effect colour show faintly where alpha is still 0.
const char* const labelDistanceFieldGlowFrag = PTC_FRAGMENT_HEAD R"(
uniform vec4 u_effectColor;
uniform vec4 u_textColor;

void main()
{
    float dist = texture2D(KZ_Texture0, v_texCoord).a;
    float width = 0.04;
    float alpha = smoothstep(0.5 - width, 0.5 + width, dist);
    float mu = smoothstep(0.5, 1.0, sqrt(dist));
    vec4 color = u_effectColor * (1.0 - alpha) + u_textColor * alpha;
    gl_FragColor = v_fragmentColor * vec4(color.rgb, max(alpha, mu) * color.a);
}
)";

// Coverage comes from the texture's alpha and colour from u_textColor, and both are tinted by the
// vertex colour.
const char* const labelNormalFrag = PTC_FRAGMENT_HEAD R"(
uniform vec4 u_textColor;

void main()
{
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * texture2D(KZ_Texture0, v_texCoord).a);
}
)";

// The glyph texture holds the font's coverage in alpha and the outline's in red.
const char* const labelOutlineFrag = PTC_FRAGMENT_HEAD R"(
uniform vec4 u_effectColor;
uniform vec4 u_textColor;

void main()
{
    vec4 sample = texture2D(KZ_Texture0, v_texCoord);
    float fontAlpha = sample.a;
    float outlineAlpha = sample.r;
    if (outlineAlpha > 0.0) {
        vec4 color = u_textColor * fontAlpha + u_effectColor * (1.0 - fontAlpha);
        gl_FragColor = v_fragmentColor * vec4(color.rgb, max(fontAlpha, outlineAlpha) * color.a);
    } else {
        discard;
    }
}
)";

// Every fragment takes u_color, with nothing from the vertex stage.
const char* const colorFrag3D = R"(
#ifdef GL_ES
varying lowp vec4 DestinationColor;
#else
varying vec4 DestinationColor;
#endif
uniform vec4 u_color;

void main()
{
    gl_FragColor = u_color;
}
)";

// Samples at TextureCoordOut, which the 3D vertex shaders have already flipped vertically, and
// tints the result by u_color.
const char* const colorTextureFrag3D = R"(
#ifdef GL_ES
varying mediump vec2 TextureCoordOut;
#else
varying vec2 TextureCoordOut;
#endif
uniform vec4 u_color;

void main()
{
    gl_FragColor = texture2D(KZ_Texture0, TextureCoordOut) * u_color;
}
)";

} // namespace shaders
} // namespace kaze
