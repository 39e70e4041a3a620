/*
 * Builds the engine's built-in shader programs from a table of key and shader-source rows indexed
 * by ProgramType, and keeps each built program in a map by key. getGLProgram returns a stored
 * program or, for a key found in the table, builds that program on the spot, while
 * loadDefaultGLPrograms builds every missing one up front. Building compiles the row's sources,
 * binds any extra attribute location, links and then looks up uniforms, in that order, so a
 * current GL context is needed. The cache releases every stored program when it is destroyed.
 */
#include "renderer/GLProgramCache.h"

#include "renderer/GLProgram.h"
#include "renderer/shaders/Shaders.h"

namespace kaze {

namespace {

// One table row: the cache key and the vertex and fragment sources compiled for it.
struct BuiltInProgram
{
    const char* key;
    const char* vertexSource;
    const char* fragmentSource;
};

// Indexed by ProgramType.
const BuiltInProgram kBuiltInPrograms[] = {
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, shaders::positionTextureColorVert,
     shaders::positionTextureColorFrag},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, shaders::positionTextureColorNoMVPVert,
     shaders::positionTextureColorFrag},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST, shaders::positionTextureColorVert,
     shaders::positionTextureColorAlphaTestFrag},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV, shaders::positionTextureColorNoMVPVert,
     shaders::positionTextureColorAlphaTestFrag},
    {GLProgram::SHADER_NAME_POSITION_COLOR, shaders::positionColorVert, shaders::positionColorFrag},
    {GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP, shaders::positionTextureColorNoMVPVert,
     shaders::positionColorFrag},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE, shaders::positionTextureVert, shaders::positionTextureFrag},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR, shaders::positionTextureVert,
     shaders::positionTextureUColorFrag},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR, shaders::positionTextureColorVert,
     shaders::positionTextureA8ColorFrag},
    {GLProgram::SHADER_NAME_POSITION_U_COLOR, shaders::positionUColorVert, shaders::positionColorFrag},
    {GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR, shaders::positionColorLengthTextureVert,
     shaders::positionColorLengthTextureFrag},
    {GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL, shaders::positionTextureColorVert,
     shaders::labelDistanceFieldNormalFrag},
    {GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW, shaders::positionTextureColorVert,
     shaders::labelDistanceFieldGlowFrag},
    {GLProgram::SHADER_NAME_LABEL_NORMAL, shaders::positionTextureColorVert, shaders::labelNormalFrag},
    {GLProgram::SHADER_NAME_LABEL_OUTLINE, shaders::positionTextureColorVert, shaders::labelOutlineFrag},
    {GLProgram::SHADER_3D_POSITION, shaders::position3DVert, shaders::colorFrag3D},
    {GLProgram::SHADER_3D_POSITION_TEXTURE, shaders::position3DVert, shaders::colorTextureFrag3D},
    {GLProgram::SHADER_3D_SKINPOSITION_TEXTURE, shaders::skinPosition3DVert, shaders::colorTextureFrag3D},
};

// The row count must equal ProgramType::MAX so that every type indexes a row; only the count is
// checked, so rows must still follow the enum order.
static_assert(sizeof(kBuiltInPrograms) / sizeof(kBuiltInPrograms[0])
                  == static_cast<size_t>(GLProgramCache::ProgramType::MAX),
              "one row per built-in program");

GLProgramCache* s_sharedCache = nullptr;

} // namespace

GLProgramCache* GLProgramCache::getInstance()
{
    if (s_sharedCache == nullptr)
        s_sharedCache = new GLProgramCache();
    return s_sharedCache;
}

void GLProgramCache::destroyInstance()
{
    safeRelease(s_sharedCache);
}

GLProgramCache::GLProgramCache() = default;

GLProgramCache::~GLProgramCache()
{
    for (auto& entry : _programs)
        entry.second->release();
}

// A stored program wins over the table, so a key is built at most once while it stays in the map.
GLProgram* GLProgramCache::getGLProgram(const std::string& key)
{
    auto it = _programs.find(key);
    if (it != _programs.end())
        return it->second;
    // Linear scan comparing string contents, e.g. a key equal to SHADER_NAME_POSITION_COLOR
    // matches row 4 and builds that type.
    for (int type = 0; type < static_cast<int>(ProgramType::MAX); ++type)
        if (key == kBuiltInPrograms[type].key)
            return buildDefaultGLProgram(type);
    return nullptr;
}

GLProgram* GLProgramCache::buildDefaultGLProgram(int type)
{
    // The cache keeps this program and releases it in its destructor; the caller gets it without
    // an extra reference.
    auto* program = new GLProgram();
    loadDefaultGLProgram(program, type);
    _programs.emplace(kBuiltInPrograms[type].key, program);
    return program;
}

void GLProgramCache::loadDefaultGLPrograms()
{
    // emplace keeps an entry already stored under a key, so the check stops a second build for a
    // key that is already held.
    for (int type = 0; type < static_cast<int>(ProgramType::MAX); ++type)
        if (_programs.count(kBuiltInPrograms[type].key) == 0)
            buildDefaultGLProgram(type);
}

void GLProgramCache::loadDefaultGLProgram(GLProgram* program, int type)
{
    if (program == nullptr || type < 0 || type >= static_cast<int>(ProgramType::MAX))
        return;
    const BuiltInProgram& row = kBuiltInPrograms[type];
    // A shader that does not compile leaves a program that draws nothing; its key stays.
    program->initWithByteArrays(row.vertexSource, row.fragmentSource);
    // Attribute bindings take effect when the program links, so this must come before link().
    if (type == static_cast<int>(ProgramType::POSITION_U_COLOR))
        program->bindAttribLocation("aVertex", GLProgram::VERTEX_ATTRIB_POSITION);
    program->link();
    // Uniform locations exist only after linking, so this must follow link().
    program->updateUniforms();
}

} // namespace kaze
