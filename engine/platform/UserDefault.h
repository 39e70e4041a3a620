#pragma once

#include <string>

namespace kaze {

class Value;

// The engine's persistent key-value store of booleans, 32-bit integers and doubles, kept in
// the platform's user-defaults store. The older "UserDefault.xml" file in the caches directory
// moves into the store, all keys at once, when the singleton is made: the store is saved, then
// the file deleted. A key the store already has keeps the store's value. A file that cannot be
// parsed is reported and left as it is; one that cannot be deleted is reported too.
//
// Setters do not write to disk; flush does, and so does destroying the singleton and the
// normal end of the process.
class UserDefault
{
public:
    static UserDefault* getInstance();
    // Flushes and deletes the singleton; the next getInstance makes a new one.
    static void destroyInstance();

    bool getBoolForKey(const char* key, bool defaultValue = false);
    int getIntegerForKey(const char* key, int defaultValue = 0);
    double getDoubleForKey(const char* key, double defaultValue = 0.0);

    void setBoolForKey(const char* key, bool value);
    void setIntegerForKey(const char* key, int value);
    void setDoubleForKey(const char* key, double value);

    // Writes the store to disk; false when it could not be written (logged at the first of a
    // run of failed writes).
    bool flush();
    // Why the store's last write failed; empty once one succeeds (and before the first).
    std::string getWriteFailure();

    // The kinds of value the getters read.
    enum class Kind { BOOLEAN, INTEGER, DOUBLE };
    // Whether what is stored under key reads as that kind: an absent key does (as the default),
    // and so does a value of the kind, a number where a double is asked for, a whole number
    // within range where an integer is, and text moved over from the legacy file that spells
    // one ("true" or "false" for a boolean). Containers, text that spells nothing of the kind
    // and a boolean where a number belongs do not.
    bool isReadableAs(const char* key, Kind kind);
    // Sets the store aside as damaged for the reason given (UserDefaultsStore::setAsideAsDamaged):
    // its file is kept under a ".corrupt" name, with a log line, and the store starts empty.
    void setAsideAsDamaged(const std::string& reason);

    // True when the legacy file can be opened for reading.
    static bool isXMLFileExist();

private:
    UserDefault() = default;
    ~UserDefault();
    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

    static void initXMLFilePath();
    // The stored value of key; NONE when there is none or key is null.
    static Value readValue(const char* key);
};

} // namespace kaze
