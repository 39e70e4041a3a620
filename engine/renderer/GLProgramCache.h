#pragma once

#include "base/Ref.h"

#include <string>
#include <unordered_map>

namespace kaze {

class GLProgram;

// The engine's built-in shader programs, handed out by key ("ShaderPositionTextureColor",
// "ShaderPosition_uColor"...), each compiled when it is first asked for. Holds one reference to
// each it has built.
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

    // Made, empty, on first use. Programs are compiled as they are asked for, which needs a
    // current GL context.
    static GLProgramCache* getInstance();
    static void destroyInstance();

    ~GLProgramCache() override;

    // The program stored under the key; a built-in one not yet built is compiled now. Null when
    // the key names no program.
    GLProgram* getGLProgram(const std::string& key);

    // Builds every built-in program not yet built, in table order.
    void loadDefaultGLPrograms();
    // Compiles, links and looks up the uniforms of one built-in program; a type outside the
    // table does nothing.
    void loadDefaultGLProgram(GLProgram* program, int type);

private:
    GLProgramCache();

    // Builds the built-in program of the type and stores it under its key.
    GLProgram* buildDefaultGLProgram(int type);

    std::unordered_map<std::string, GLProgram*> _programs;
};

} // namespace kaze
