#pragma once

#include "base/Value.h"
#include "platform/PropertyList.h"
#include "platform/UserDefault.h"
#include "platform/UserDefaultsStore.h"

#include "support/TestFiles.h"

#include <unistd.h>

#include <filesystem>
#include <string>

// The settings store the game saves into, which the test process shares: what it holds, and
// emptying it of every key (a hire saves the whole game) before and after a test.

// Everything the store holds on disk.
inline kaze::ValueMap storedValues()
{
    kaze::UserDefaultsStore* store = kaze::UserDefaultsStore::standard();
    store->synchronize();
    kaze::ValueMap saved;
    const std::string bytes = kaze::test::readFileBytes(store->getPath());
    kaze::PropertyList::parseValueMap(bytes.data(), bytes.size(), saved);
    return saved;
}

inline void clearStore()
{
    kaze::UserDefault::getInstance();
    kaze::UserDefaultsStore* store = kaze::UserDefaultsStore::standard();
    for (const auto& entry : storedValues())
        store->setValue(entry.first, kaze::Value());
    store->synchronize();
}

inline void storeInt(const std::string& key, int value)
{
    kaze::UserDefault::getInstance()->setIntegerForKey(key.c_str(), value);
}

inline void storeDouble(const std::string& key, double value)
{
    kaze::UserDefault::getInstance()->setDoubleForKey(key.c_str(), value);
}

inline void storeBool(const std::string& key, bool value)
{
    kaze::UserDefault::getInstance()->setBoolForKey(key.c_str(), value);
}

// The store's folder made unwritable for as long as the object lives, then given back as it
// was: read-only where permissions hold, or taken away with a file in its place (a disk gone;
// also what holds the superuser back, whom permissions do not).
class UnwritableStoreFolder
{
public:
    enum class How { ReadOnly, TakenAway };

    // Permissions hold back everyone but the superuser.
    static bool canMakeReadOnly() { return geteuid() != 0; }

    explicit UnwritableStoreFolder(How how)
        : _how(how)
        , _folder(std::filesystem::path(kaze::UserDefaultsStore::standard()->getPath()).parent_path())
    {
        if (_how == How::ReadOnly) {
            std::filesystem::permissions(_folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        } else {
            std::filesystem::rename(_folder, away());
            kaze::test::writeFileBytes(_folder, "not a folder");
        }
    }
    ~UnwritableStoreFolder()
    {
        if (_how == How::ReadOnly) {
            std::filesystem::permissions(_folder, std::filesystem::perms::owner_all);
        } else {
            std::filesystem::remove(_folder);
            std::filesystem::rename(away(), _folder);
        }
    }
    UnwritableStoreFolder(const UnwritableStoreFolder&) = delete;
    UnwritableStoreFolder& operator=(const UnwritableStoreFolder&) = delete;

private:
    std::filesystem::path away() const { return _folder.string() + ".away"; }

    How _how;
    std::filesystem::path _folder;
};
