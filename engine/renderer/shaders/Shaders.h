#pragma once

namespace kaze {

// Sources of the built-in shader programs. Each is compiled behind the precision line and the
// header of built-in uniforms that GLProgram puts in front of every shader.
namespace shaders {

// Vertex shaders.
extern const char* const positionTextureColorVert;
extern const char* const positionTextureColorNoMVPVert;
extern const char* const positionColorVert;
extern const char* const positionTextureVert;
extern const char* const positionUColorVert;
extern const char* const positionColorLengthTextureVert;
extern const char* const position3DVert;
extern const char* const skinPosition3DVert;

// Fragment shaders.
extern const char* const positionTextureColorFrag;
extern const char* const positionTextureColorAlphaTestFrag;
extern const char* const positionColorFrag;
extern const char* const positionTextureFrag;
extern const char* const positionTextureUColorFrag;
extern const char* const positionTextureA8ColorFrag;
extern const char* const positionColorLengthTextureFrag;
extern const char* const labelDistanceFieldNormalFrag;
extern const char* const labelDistanceFieldGlowFrag;
extern const char* const labelNormalFrag;
extern const char* const labelOutlineFrag;
extern const char* const colorFrag3D;
extern const char* const colorTextureFrag3D;

} // namespace shaders

} // namespace kaze
