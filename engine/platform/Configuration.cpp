#include "platform/Configuration.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstring>

namespace kaze {

namespace {

// The single instance. getInstance makes it on the first call, and destroyInstance hands it to
// safeRelease.
Configuration* s_sharedConfiguration = nullptr;

const char* glText(GLenum name)
{
    // glGetString gives unsigned bytes, and GL answers null on error. checkForGLExtension
    // tolerates a null extension string.
    return reinterpret_cast<const char*>(glGetString(name));
}

int glInteger(GLenum name)
{
    // Starts at 0, so a query that GL rejects leaves 0 as the answer.
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

} // namespace

const char* kazeVersion()
{
    return "kaze 1.0";
}

Configuration* Configuration::getInstance()
{
    // init runs only on creation, so later calls never reset entries that applyGPUInfo has added.
    if (!s_sharedConfiguration) {
        s_sharedConfiguration = new Configuration();
        s_sharedConfiguration->init();
    }
    return s_sharedConfiguration;
}

void Configuration::destroyInstance()
{
    safeRelease(s_sharedConfiguration);
}

Configuration::~Configuration() = default;

bool Configuration::init()
{
    _valueDict["kaze.version"] = Value(kazeVersion());
    _valueDict["kaze.compiled_with_profiler"] = Value(false);
    _valueDict["kaze.compiled_with_gl_state_cache"] = Value(true);
    _valueDict["kaze.build_type"] = Value("RELEASE");
    return true;
}

void Configuration::gatherGPUInfo()
{
    GPUInfo info;
    info.vendor = glText(GL_VENDOR);
    info.renderer = glText(GL_RENDERER);
    info.version = glText(GL_VERSION);
    info.extensions = glText(GL_EXTENSIONS);
    info.maxTextureSize = glInteger(GL_MAX_TEXTURE_SIZE);
    info.maxTextureUnits = glInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
    info.maxSamplesAllowed = glInteger(GL_MAX_SAMPLES_APPLE);
    applyGPUInfo(info);
}

void Configuration::applyGPUInfo(const GPUInfo& info)
{
    _valueDict["gl.vendor"] = Value(info.vendor);
    _valueDict["gl.renderer"] = Value(info.renderer);
    _valueDict["gl.version"] = Value(info.version);

    // Only the pointer is kept. Extension checks read the driver's string directly.
    _glExtensions = info.extensions;

    _maxTextureSize = info.maxTextureSize;
    _valueDict["gl.max_texture_size"] = Value(_maxTextureSize);
    _maxTextureUnits = info.maxTextureUnits;
    _valueDict["gl.max_texture_units"] = Value(_maxTextureUnits);
    _maxSamplesAllowed = info.maxSamplesAllowed;
    _valueDict["gl.max_samples_allowed"] = Value(_maxSamplesAllowed);

    _supportsETC1 = recordExtension("gl.supports_ETC1", "GL_OES_compressed_ETC1_RGB8_texture");
    _supportsS3TC = recordExtension("gl.supports_S3TC", "GL_EXT_texture_compression_s3tc");
    _supportsATITC = recordExtension("gl.supports_ATITC", "GL_AMD_compressed_ATC_texture");
    _supportsPVRTC = recordExtension("gl.supports_PVRTC", "GL_IMG_texture_compression_pvrtc");

    // Recorded as supported without asking the driver.
    _supportsNPOT = true;
    _valueDict["gl.supports_NPOT"] = Value(true);

    _supportsBGRA8888 = recordExtension("gl.supports_BGRA8888", "GL_IMG_texture_format_BGRA888");
    _supportsDiscardFramebuffer =
        recordExtension("gl.supports_discard_framebuffer", "GL_EXT_discard_framebuffer");
    // Any flavour of the extension (OES, ARB, APPLE) will do.
    _supportsShareableVAO = recordExtension("gl.supports_vertex_array_object", "vertex_array_object");
}

bool Configuration::checkForGLExtension(const char* name) const
{
    // A plain substring search, so a partial name such as "vertex_array_object" matches every
    // extension containing it. A null list makes every check false.
    return _glExtensions != nullptr && std::strstr(_glExtensions, name) != nullptr;
}

bool Configuration::recordExtension(const char* key, const char* extension)
{
    const bool supported = checkForGLExtension(extension);
    _valueDict[key] = Value(supported);
    return supported;
}

const Value& Configuration::getValue(const std::string& key, const Value& defaultValue) const
{
    const auto found = _valueDict.find(key);
    // Returns a reference, either into the dictionary or to the caller's default.
    return found != _valueDict.end() ? found->second : defaultValue;
}

std::string Configuration::getInfo() const
{
    return Value(_valueDict).getDescription();
}

} // namespace kaze
