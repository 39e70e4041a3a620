#pragma once

#include "base/Value.h"
#include "platform/PropertyList.h"
#include "platform/UserDefault.h"
#include "platform/UserDefaultsStore.h"

#include "support/TestFiles.h"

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
