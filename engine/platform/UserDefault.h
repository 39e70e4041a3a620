#pragma once

#include <functional>
#include <string>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

namespace kaze {

class Value;

// The engine's persistent key-value store of booleans, 32-bit integers and doubles, kept in
// the platform's user-defaults store. Keys still held by the older "UserDefault.xml" file in
// the caches directory move into the store the first time they are read, and leave the file
// whenever they are read or written, until the file is empty and deleted.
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

    // Writes the store to disk; false (and a log line) when it could not be written.
    bool flush();

    // True when the legacy file can be opened for reading.
    static bool isXMLFileExist();

private:
    UserDefault() = default;
    ~UserDefault();
    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

    static void initXMLFilePath();
    // The legacy file's element for key, with the parsed document handed to *document (which
    // the caller owns, also when no element is found); null when there is none.
    static tinyxml2::XMLElement* getXMLNodeForKey(const char* key, tinyxml2::XMLDocument** document);
    // Removes node from its document, saves the document over the legacy file, deletes it.
    static void deleteNode(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* node);
    // The stored value of key (NONE when there is none). While the legacy file still holds the
    // key with a value, that value (made by convert from its text) moves into the store, and
    // the store reaches the disk before the key leaves the legacy file: the value is on disk
    // in one place or the other at every moment.
    Value readValue(const char* key, const std::function<Value(const char* text)>& convert);
    // Drops key from the legacy file when it is there.
    static void removeLegacyKey(const char* key);
};

} // namespace kaze
