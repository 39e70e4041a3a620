/*
 * Routes the game's sound calls through the engine's SimpleAudioEngine singleton, wrapped by
 * EngineSound, unless install stored another GameSound. current checks the stored pointer on every
 * call, so an install or a reset to null takes effect at the next sound played.
 */
#include "core/GameSound.h"

#include "audio/SimpleAudioEngine.h"

namespace {

class EngineSound : public GameSound
{
public:
    unsigned int playEffect(const char* file, bool loop) override
    {
        // The engine's three extra arguments are always passed as 1, 0 and 1, so the game picks
        // only the file and looping.
        return engine()->playEffect(file, loop, 1.0f, 0.0f, 1.0f);
    }
    void stopEffect(unsigned int id) override { engine()->stopEffect(id); }
    void stopAllEffects() override { engine()->stopAllEffects(); }
    void playBackgroundMusic(const char* file, bool loop) override { engine()->playBackgroundMusic(file, loop); }
    void stopBackgroundMusic() override { engine()->stopBackgroundMusic(); }

private:
    static KazeSound::SimpleAudioEngine* engine() { return KazeSound::SimpleAudioEngine::getInstance(); }
};

EngineSound s_engineSound;
GameSound* s_installed = nullptr;

} // namespace

GameSound& GameSound::current()
{
    return s_installed != nullptr ? *s_installed : s_engineSound;
}

void GameSound::install(GameSound* sound)
{
    s_installed = sound;
}
