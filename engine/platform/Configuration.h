#pragma once

#include "base/Ref.h"
#include "base/Value.h"

#include <string>

namespace kaze {

// The engine's version text, "kaze 1.0".
const char* kazeVersion();

// The engine's build facts and, once a GL context exists, the GL driver's names, limits and
// extension support. Texture, image and rendering code ask it which code path to take; the
// Director reads its optional settings from the same dictionary.
class Configuration : public Ref
{
public:
    // What the GL driver tells about itself; gatherGPUInfo reads it from the current context.
    struct GPUInfo
    {
        const char* vendor = nullptr;
        const char* renderer = nullptr;
        const char* version = nullptr;
        // Space-separated extension names, owned by the driver; null when there are none.
        const char* extensions = nullptr;
        int maxTextureSize = 0;
        int maxTextureUnits = 0;
        int maxSamplesAllowed = 0;
    };

    // Made on first use with the build facts only; GL is not asked.
    static Configuration* getInstance();
    static void destroyInstance();

    ~Configuration() override;

    bool init();

    // Queries the current GL context and records its capabilities. The Director calls it each
    // time a GL view is attached, before anything is drawn; needs the context on this thread.
    void gatherGPUInfo();
    // Records capabilities read from a driver; every call overwrites the previous entries.
    void applyGPUInfo(const GPUInfo& info);

    // The entry for key, or defaultValue itself when there is none (so the reference may be
    // the caller's own argument).
    const Value& getValue(const std::string& key, const Value& defaultValue = Value::Null) const;
    // A readable dump of every entry.
    std::string getInfo() const;

    int getMaxTextureSize() const { return _maxTextureSize; }
    bool supportsNPOT() const { return _supportsNPOT; }
    bool supportsPVRTC() const { return _supportsPVRTC; }
    // ETC1 images are always decoded in software, whatever the driver offers.
    bool supportsETC() const { return false; }
    bool supportsS3TC() const { return _supportsS3TC; }
    bool supportsATITC() const { return _supportsATITC; }
    bool supportsBGRA8888() const { return _supportsBGRA8888; }
    bool supportsShareableVAO() const { return _supportsShareableVAO; }

private:
    Configuration() = default;

    bool checkForGLExtension(const char* name) const;
    bool recordExtension(const char* key, const char* extension);

    int _maxTextureSize = 0;
    bool _supportsPVRTC = false;
    bool _supportsETC1 = false;
    bool _supportsS3TC = false;
    bool _supportsATITC = false;
    bool _supportsNPOT = false;
    bool _supportsBGRA8888 = false;
    bool _supportsDiscardFramebuffer = false;
    bool _supportsShareableVAO = false;
    int _maxSamplesAllowed = 0;
    int _maxTextureUnits = 0;
    const char* _glExtensions = nullptr;
    ValueMap _valueDict;
};

} // namespace kaze
