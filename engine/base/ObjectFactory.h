#pragma once

#include <string>
#include <unordered_map>

namespace kaze {

class Ref;

// Creates engine objects from their class names, as editor-exported files name them. A class
// takes part by defining one static TypeEntry built from its class name and its create
// function; the entry registers itself while static objects are constructed, so the registry
// is complete before the program's entry point runs.
class ObjectFactory
{
public:
    // A class's own create function: returns an autoreleased object, or null on failure.
    using CreateFunction = Ref* (*)();

    struct TypeEntry
    {
        TypeEntry() = default;
        // Stores both and registers the entry with the factory.
        TypeEntry(const std::string& className, CreateFunction createFunction);
        TypeEntry(const TypeEntry& other) = default;
        TypeEntry& operator=(const TypeEntry& other) = default;
        ~TypeEntry();

        std::string _className;
        CreateFunction _createFunction = nullptr;
    };

    // The process-wide factory, created on first use (normally by the first registration)
    // and never destroyed.
    static ObjectFactory* getInstance();

    virtual ~ObjectFactory() = default;

    // Keeps a copy of the entry under its class name; the first registration of a name wins.
    // The empty entry left by asking for an unknown name does not count as one.
    void registerType(const TypeEntry& entry);
    // Forgets the name: its registration, or the empty entry an unknown name left. For
    // registrations whose create function is about to go, such as those of a test.
    void unregisterType(const std::string& className);

    // A new autoreleased object of the named class, or null when the name is not registered
    // or the class's own creation failed. Each unregistered name asked for leaves an empty
    // entry behind.
    Ref* createObject(const std::string& className);

private:
    ObjectFactory();

    std::unordered_map<std::string, TypeEntry> _typeMap;
};

} // namespace kaze
