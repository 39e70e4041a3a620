#pragma once

#include "base/Ref.h"

#include <string>
#include <unordered_map>

namespace kaze {

class GLProgram;

// The engine's built-in shader programs, built on first use and handed out by key
// ("ShaderPositionTextureColor", "ShaderPosition_uColor"...). Holds one reference to each.
class GLProgramCache : public Ref
{
public:
    // The built-in programs, in the order they are built.
    enum class ProgramType : int {
        POSITION_TEXTURE_COLOR = 0,
        POSITION_TEXTURE_COLOR_NO_MVP,
        POSITION_TEXTURE_COLOR_ALPHA_TEST,
        POSITION_TEXTURE_COLOR_ALPHA_TEST_NO_MV,
        POSITION_COLOR,
        POSITION_COLOR_NO_MVP,
        POSITION_TEXTURE,
        POSITION_TEXTURE_U_COLOR,
        POSITION_TEXTURE_A8_COLOR,
        POSITION_U_COLOR,
        POSITION_LENGTH_TEXTURE_COLOR,
        LABEL_DISTANCEFIELD_NORMAL,
        LABEL_DISTANCEFIELD_GLOW,
        LABEL_NORMAL,
        LABEL_OUTLINE,
        POSITION_3D,
        POSITION_3D_TEXTURE,
        SKIN_POSITION_3D_TEXTURE,
        MAX,
    };

    // Made, with every built-in program built, on first use; needs a current GL context.
    static GLProgramCache* getInstance();
    static void destroyInstance();

    ~GLProgramCache() override;

    // Null when nothing is stored under the key.
    GLProgram* getGLProgram(const std::string& key) const;

    void loadDefaultGLPrograms();
    // Compiles, links and looks up the uniforms of one built-in program; a type outside the
    // table does nothing.
    void loadDefaultGLProgram(GLProgram* program, int type);

private:
    GLProgramCache();

    std::unordered_map<std::string, GLProgram*> _programs;
};

} // namespace kaze
