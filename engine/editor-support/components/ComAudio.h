#pragma once

#include "2d/Component.h"

#include <string>

namespace kazestudio {

// A scene component that loads a sound through the engine's sound engine: "KZBackgroundAudio"
// plays its file as background music, "KZComAudio" preloads a sound effect. Registered with the
// object factory as "ComAudio".
class ComAudio : public kaze::Component
{
public:
    static ComAudio* create();
    // The object factory's create function.
    static kaze::Ref* createInstance();

    bool init() override { return true; }
    // Takes a SerializeSource: names the component (after its class when it has no name), then
    // loads the sound of a description of resource type 0. False without a class name, file
    // data or path, or for another resource type; an empty path or another class name loads
    // nothing and answers false in JSON form, true in binary form. Called from a thread other
    // than the main one, the sound engine's, it loads nothing and answers false. Each false is
    // said once in the log, the reason kept for the caller (kaze::lastFileRefusal).
    bool serialize(void* source) override;
    // Nothing: joining a node starts nothing.
    void onEnter() override;
    // Stops the background music and every sound effect, whoever started them.
    void onExit() override;
    bool isEnabled() const override { return _enabled; }
    void setEnabled(bool enabled) override { _enabled = enabled; }

    // The full path of the sound that serialize loaded.
    const std::string& getFile() const { return _filePath; }
    // Whether it is background music played in a loop.
    bool isLoop() const { return _loop; }

protected:
    ComAudio();

private:
    std::string _filePath;
    bool _loop = false;
};

} // namespace kazestudio
