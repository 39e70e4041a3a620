/*
 * Loads the sound that a component description names through the shared sound engine. serialize
 * reads the description, refuses off the main thread, reads the loop flag from the JSON or binary
 * form and resolves the path. It then either preloads and starts background music
 * ("KZBackgroundAudio") or only preloads an effect ("KZComAudio"). A binary-form description with
 * an empty path or another class name loads nothing but still counts as a success. onExit stops
 * all sound in the engine.
 */
#include "editor-support/components/ComAudio.h"

#include "audio/SimpleAudioEngine.h"
#include "base/FileRefusal.h"
#include "base/MainThread.h"
#include "base/ObjectFactory.h"
#include "base/StringUtils.h"
#include "editor-support/components/SerializeSource.h"
#include "editor-support/components/internal/ComponentDescription.h"
#include "editor-support/formats/BinaryFlags.h"
#include "editor-support/formats/JsonAccessor.h"

#include <rapidjson/document.h>

namespace kazestudio {

namespace {

const kaze::ObjectFactory::TypeEntry g_comAudioEntry("ComAudio", &ComAudio::createInstance);

} // namespace

ComAudio* ComAudio::create()
{
    auto* component = new ComAudio();
    if (!component->init()) {
        delete component;
        return nullptr;
    }
    component->autorelease();
    return component;
}

kaze::Ref* ComAudio::createInstance()
{
    return create();
}

ComAudio::ComAudio()
{
    _name = "KZComAudio";
}

bool ComAudio::serialize(void* source)
{
    ComponentDescription description;
    std::string why = readComponentDescription(static_cast<const SerializeSource*>(source), 4, description);
    if (why.empty() && !description.hasPath)
        why = "its file data has no path";
    // The reading is opened before the thread check, so even that refusal names the file.
    kaze::FileReading reading("ComAudio", componentReadingName(description, description.path));
    // The sound engine, like the scene, is the main thread's.
    if (!kaze::isMainThread())
        return reading.refuse("it was asked for on a thread other than the main one: the sound engine is used on the "
                              "main thread only");
    if (!why.empty())
        return reading.refuse(why);
    if (description.resourceType != 0)
        return reading.refuse("its resource type is " + std::to_string(description.resourceType) + ", not 0 (a file)");
    // From JSON, the "loop" integer counts as true when it is non-zero. From binary, the text at
    // index 5 is read the same way, and missing text leaves false.
    bool loop = false;
    if (description.fromJson) {
        const auto* json = static_cast<const SerializeSource*>(source)->json;
        loop = JsonAccessor::getInstance()->getIntValue(*json, "loop", 0) != 0;
    } else if (const char* text = description.binaryText(5)) {
        loop = trueWhenIntIsNonZero(text);
    }
    // Binary descriptions tolerate an empty path and an unknown class. The short-circuit in the
    // returns below then answers true without calling refuse.
    const bool fallback = !description.fromJson;

    setName(description.name.empty() ? description.className : description.name);
    if (description.path.empty())
        return fallback || reading.refuse("it names no sound file");
    // A path that resolves to nothing, for example one leading out of the folder, leaves its
    // reason in why.
    const std::string fullPath = componentFilePath(description.path, why);
    if (fullPath.empty())
        return reading.refuse(why);

    KazeSound::SimpleAudioEngine* audio = KazeSound::SimpleAudioEngine::getInstance();
    // Background music is preloaded and then started at once with the loop flag; _loop records
    // that flag for isLoop.
    if (description.className == "KZBackgroundAudio") {
        audio->preloadBackgroundMusic(fullPath.c_str());
        _filePath = fullPath;
        _loop = loop;
        audio->playBackgroundMusic(fullPath.c_str(), loop);
        return true;
    }
    if (description.className == "KZComAudio") {
        // Effects are only preloaded, never played here. _loop stays false because only background
        // music uses the flag.
        audio->preloadEffect(fullPath.c_str());
        _filePath = fullPath;
        _loop = false;
        return true;
    }
    return fallback || reading.refuse("its class name " + kaze::StringUtils::escapeForMessage(description.className)
                                      + " is neither KZBackgroundAudio nor KZComAudio");
}

void ComAudio::onEnter()
{
}

void ComAudio::onExit()
{
    // The stop is engine-wide, so it also ends music and effects that other code started.
    KazeSound::SimpleAudioEngine* audio = KazeSound::SimpleAudioEngine::getInstance();
    audio->stopBackgroundMusic(true);
    audio->stopAllEffects();
}

} // namespace kazestudio
