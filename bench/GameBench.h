#pragma once

// What the whole-game benchmarks share: a scratch home for the store and the service logs, and
// a store with every floor open and full.

#include "model/GameStatus.h"

#include "platform/UserDefault.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace gamebench {

// Points the XDG folders at a fresh folder for the benchmark's life, so that the game's store
// and service logs never touch the player's own, and reads the assets from the source tree.
class ScratchHome
{
public:
    ScratchHome()
    {
        char scratch[] = "/tmp/kaze-bench-XXXXXX";
        if (mkdtemp(scratch) == nullptr)
            return;
        _folder = scratch;
        setenv("HOME", _folder.c_str(), 1);
        setenv("XDG_DATA_HOME", _folder.c_str(), 1);
        setenv("XDG_CACHE_HOME", _folder.c_str(), 1);
        setenv("XDG_CONFIG_HOME", _folder.c_str(), 1);
        setenv("KAZE_RESOURCE_ROOT", ZENTRI_ASSETS_DIR, 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
    }
    ~ScratchHome()
    {
        std::error_code ignored;
        if (!_folder.empty())
            std::filesystem::remove_all(_folder, ignored);
    }
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;

    bool made() const { return !_folder.empty(); }

private:
    std::string _folder;
};

// 200 workers a floor, every item bought, three smokers and three sleepers a floor, the
// tutorial done.
inline void storeFullOffice()
{
    kaze::UserDefault* defaults = kaze::UserDefault::getInstance();
    defaults->setIntegerForKey("tutorialStatus", 5);
    defaults->setDoubleForKey("gamePoint", 1.0e12);
    for (int i = 0; i < GameStatus::kFloorCount; ++i) {
        const std::string floor = std::to_string(i);
        defaults->setIntegerForKey(("facilityLevel" + floor).c_str(), 200);
        for (int k = 0; k < GameStatus::kItemCount; ++k)
            defaults->setBoolForKey(("facilityItem_" + floor + "_" + std::to_string(k)).c_str(), true);
        defaults->setBoolForKey(("troubleItem" + floor).c_str(), true);
        defaults->setBoolForKey(("restItem" + floor).c_str(), true);
        defaults->setIntegerForKey(("troubleNumber" + floor).c_str(), 3);
        defaults->setIntegerForKey(("restNumber" + floor).c_str(), 3);
    }
    defaults->flush();
}

} // namespace gamebench
