#include "model/ZentriStatus.h"

#include "platform/UserDefault.h"

namespace {

const char* const kSoundKey = "soundOnOff";

} // namespace

ZentriStatus* ZentriStatus::getInstance()
{
    static ZentriStatus* const instance = new ZentriStatus(kaze::UserDefault::getInstance()->getBoolForKey(kSoundKey, true));
    return instance;
}

void ZentriStatus::setSoundOn(bool on)
{
    _soundOn = on;
    kaze::UserDefault* const defaults = kaze::UserDefault::getInstance();
    defaults->setBoolForKey(kSoundKey, on);
    defaults->flush();
}
