#pragma once

#include "model/GameStatus.h"
#include "model/ShellBridge.h"

#include "platform/PropertyList.h"
#include "platform/UserDefault.h"
#include "platform/UserDefaultsStore.h"

#include "support/EngineContextFixture.h"
#include "support/TestFiles.h"

#include <memory>
#include <string>
#include <vector>

// Every test starts from an empty settings store (the process shares one) and an engine
// context for the events the model sends; the store is emptied again after the test.
class GameModelTest : public EngineContextTest
{
protected:
    void SetUp() override
    {
        EngineContextTest::SetUp();
        clearStore();
    }
    void TearDown() override
    {
        clearStore();
        EngineContextTest::TearDown();
    }

    // Everything the store holds on disk and in memory.
    static kaze::ValueMap storedValues()
    {
        kaze::UserDefaultsStore* store = kaze::UserDefaultsStore::standard();
        store->synchronize();
        kaze::ValueMap saved;
        const std::string bytes = kaze::test::readFileBytes(store->getPath());
        kaze::PropertyList::parseValueMap(bytes.data(), bytes.size(), saved);
        return saved;
    }

    static void clearStore()
    {
        kaze::UserDefault::getInstance();
        kaze::UserDefaultsStore* store = kaze::UserDefaultsStore::standard();
        for (const auto& entry : storedValues())
            store->setValue(entry.first, kaze::Value());
        store->synchronize();
    }

    static void storeInt(const std::string& key, int value)
    {
        kaze::UserDefault::getInstance()->setIntegerForKey(key.c_str(), value);
    }
    static void storeDouble(const std::string& key, double value)
    {
        kaze::UserDefault::getInstance()->setDoubleForKey(key.c_str(), value);
    }
    static void storeBool(const std::string& key, bool value)
    {
        kaze::UserDefault::getInstance()->setBoolForKey(key.c_str(), value);
    }

    // A game state read from the store as it is now, as a start of the game reads it (the time
    // away is applied by the tests that want it).
    static std::unique_ptr<GameStatus> loaded()
    {
        auto state = std::make_unique<GameStatus>();
        state->load();
        return state;
    }
};

// The app shell as the model sees it: answers set by the test, tweets recorded.
class FakeShell : public ShellBridge
{
public:
    struct Tweet
    {
        std::string text;
        std::string image;
        std::string url;
    };

    bool isMovieRewardReady() override { return movieReady; }
    bool isReviewCompleted() override { return reviewCompleted; }
    void sendTwitter(const std::string& text, const std::string& image, const std::string& url) override
    {
        tweets.push_back({text, image, url});
    }

    bool movieReady = true;
    bool reviewCompleted = true;
    std::vector<Tweet> tweets;
};
