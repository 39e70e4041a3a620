#pragma once

#include "base/Ref.h"

// The player's one setting: whether sound effects and music play. Read from the store
// ("soundOnOff", on by default) when first used.
class ZentriStatus : public kaze::Ref
{
public:
    // The one instance, made on first use and never released.
    static ZentriStatus* getInstance();
    // The setting as the store holds it (on when it holds none); a value that is not a boolean
    // is read as the store reads it, with a log line saying so.
    static bool readStoredSoundOn();

    bool isSoundOn() const { return _soundOn; }
    // Sets the flag and stores it at once.
    void setSoundOn(bool on);
    // Sets the flag for now only (a movie ad mutes the game); the stored setting stays.
    void setSoundOnWithoutSave(bool on) { _soundOn = on; }

private:
    explicit ZentriStatus(bool soundOn)
        : _soundOn(soundOn)
    {
    }

    bool _soundOn = true;
};
