#include "base/AutoreleasePool.h"

#include "base/Ref.h"

#include <algorithm>

namespace kaze {

namespace {
AutoreleasePoolStack* g_poolStack = nullptr;
constexpr size_t kReservedObjects = 150;
} // namespace

AutoreleasePool::AutoreleasePool(const std::string& name)
    : _name(name)
{
    _managedObjects.reserve(kReservedObjects);
    AutoreleasePoolStack::getInstance()->push(this);
}

AutoreleasePool::~AutoreleasePool()
{
    clear();
    if (g_poolStack)
        g_poolStack->pop();
}

void AutoreleasePool::addObject(Ref* object)
{
    _managedObjects.push_back(object);
}

void AutoreleasePool::clear()
{
    if (_managedObjects.empty())
        return;
    // Take the list first: a destructor that autoreleases lands in the (now empty) live list
    // and is released by the next clear instead of being lost or released mid-walk.
    std::vector<Ref*> releasing = std::move(_spareObjects);
    releasing.clear();
    releasing.swap(_managedObjects);
    if (_managedObjects.capacity() < kReservedObjects)
        _managedObjects.reserve(kReservedObjects);
    const bool wasClearing = _isClearing;
    _isClearing = true;
    for (Ref* object : releasing)
        object->release();
    _isClearing = wasClearing;
    releasing.clear();
    _spareObjects = std::move(releasing);
}

bool AutoreleasePool::contains(const Ref* object) const
{
    return std::find(_managedObjects.begin(), _managedObjects.end(), object) != _managedObjects.end();
}

AutoreleasePoolStack* AutoreleasePoolStack::getInstance()
{
    if (!g_poolStack) {
        g_poolStack = new AutoreleasePoolStack();
        new AutoreleasePool("kaze autorelease pool");
    }
    return g_poolStack;
}

void AutoreleasePoolStack::destroyInstance()
{
    delete g_poolStack;
    g_poolStack = nullptr;
}

AutoreleasePoolStack::AutoreleasePoolStack()
{
    _pools.reserve(10);
}

AutoreleasePoolStack::~AutoreleasePoolStack()
{
    // Each pool's destructor clears it and pops itself.
    while (!_pools.empty())
        delete _pools.back();
}

bool AutoreleasePoolStack::isObjectInPools(const Ref* object) const
{
    return std::any_of(_pools.begin(), _pools.end(), [object](AutoreleasePool* pool) { return pool->contains(object); });
}

} // namespace kaze
