/*
 * Keeps the player's sound flag in memory and mirrors it into the persistent store under one key.
 * The instance reads the store once, when first requested; setSoundOn writes through and flushes,
 * while setSoundOnWithoutSave changes only the memory copy.
 */
#include "model/ZentriStatus.h"

#include "base/Log.h"
#include "platform/UserDefault.h"

namespace {

const char* const kSoundKey = "soundOnOff";

} // namespace

ZentriStatus* ZentriStatus::getInstance()
{
    // A function-local static, so the store is read on the first call only and every later call
    // returns the same object.
    static ZentriStatus* const instance = new ZentriStatus(readStoredSoundOn());
    return instance;
}

bool ZentriStatus::readStoredSoundOn()
{
    kaze::UserDefault* const defaults = kaze::UserDefault::getInstance();
    const bool on = defaults->getBoolForKey(kSoundKey, true);
    // Whatever else is stored there reads as the store reads it; it is said, not changed.
    if (!defaults->isReadableAs(kSoundKey, kaze::UserDefault::Kind::BOOLEAN))
        kaze::log("the saved %s is neither true nor false: it reads as %s, so sound starts %s", kSoundKey,
                  on ? "true" : "false", on ? "on" : "off");
    return on;
}

void ZentriStatus::setSoundOn(bool on)
{
    _soundOn = on;
    kaze::UserDefault* const defaults = kaze::UserDefault::getInstance();
    defaults->setBoolForKey(kSoundKey, on);
    defaults->flush();
}
