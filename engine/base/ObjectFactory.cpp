#include "base/ObjectFactory.h"

namespace kaze {

ObjectFactory::TypeEntry::TypeEntry(const std::string& className, CreateFunction createFunction)
    : _className(className)
    , _createFunction(createFunction)
{
    ObjectFactory::getInstance()->registerType(*this);
}

ObjectFactory::TypeEntry::~TypeEntry()
{
    _className.clear();
    _createFunction = nullptr;
}

ObjectFactory* ObjectFactory::getInstance()
{
    // Built on first use rather than as a static object, so registrations made while other
    // files' statics are constructed always find it, whatever the construction order.
    static ObjectFactory* instance = new ObjectFactory();
    return instance;
}

ObjectFactory::ObjectFactory()
{
    _typeMap.max_load_factor(1.0f);
}

void ObjectFactory::registerType(const TypeEntry& entry)
{
    auto inserted = _typeMap.emplace(entry._className, entry);
    // The empty entry that an earlier lookup of an unknown name left is not a registration:
    // a class registered after its name was asked for must still be found.
    TypeEntry& stored = inserted.first->second;
    if (!inserted.second && !stored._createFunction)
        stored = entry;
}

void ObjectFactory::unregisterType(const std::string& className)
{
    _typeMap.erase(className);
}

Ref* ObjectFactory::createObject(const std::string& className)
{
    TypeEntry entry = _typeMap[className];
    if (!entry._createFunction)
        return nullptr;
    return entry._createFunction();
}

} // namespace kaze
