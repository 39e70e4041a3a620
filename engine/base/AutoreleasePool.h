#pragma once

#include <string>
#include <vector>

namespace kaze {

class Ref;

// A list of references to drop later. The pool does not retain: each entry stands for one
// reference that clear() gives back.
class AutoreleasePool
{
public:
    // Pushes the new pool on the pool stack, so it becomes the current pool.
    explicit AutoreleasePool(const std::string& name);
    ~AutoreleasePool();
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    void addObject(Ref* object);
    // Releases every listed object once, first added first. Objects autoreleased into this
    // pool while it is being cleared stay listed for the next clear.
    void clear();

    bool contains(const Ref* object) const;
    size_t size() const { return _managedObjects.size(); }
    bool isClearing() const { return _isClearing; }
    const std::string& getName() const { return _name; }

private:
    std::vector<Ref*> _managedObjects;
    // The buffer of the previous clear, kept for the next one, so that the pool drained every
    // frame swaps two buffers instead of allocating one.
    std::vector<Ref*> _spareObjects;
    std::string _name;
    bool _isClearing = false;
};

class AutoreleasePoolStack
{
public:
    // Creates the stack and its first pool, "kaze autorelease pool", on first use.
    static AutoreleasePoolStack* getInstance();
    // Deletes the pools from the top down, releasing every object still listed.
    static void destroyInstance();

    AutoreleasePool* getCurrentPool() const { return _pools.back(); }
    size_t poolCount() const { return _pools.size(); }
    bool isObjectInPools(const Ref* object) const;

private:
    friend class AutoreleasePool;
    AutoreleasePoolStack();
    ~AutoreleasePoolStack();
    void push(AutoreleasePool* pool) { _pools.push_back(pool); }
    void pop() { _pools.pop_back(); }

    std::vector<AutoreleasePool*> _pools;
};

} // namespace kaze
