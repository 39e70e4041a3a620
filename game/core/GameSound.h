#pragma once

// Where the game's sounds go: the engine's SimpleAudioEngine, unless another output is
// installed (the tests install one that records what is played).
class GameSound
{
public:
    // The id an effect never gets: "no effect".
    static constexpr unsigned int kNoEffect = 999999;

    virtual ~GameSound() = default;

    virtual unsigned int playEffect(const char* file, bool loop) = 0;
    virtual void stopEffect(unsigned int id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void playBackgroundMusic(const char* file, bool loop) = 0;
    virtual void stopBackgroundMusic() = 0;

    // The installed output, else the engine's.
    static GameSound& current();
    // Null puts the engine's output back. The caller keeps ownership.
    static void install(GameSound* sound);
};
