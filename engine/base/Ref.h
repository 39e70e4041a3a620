#pragma once

#include <cstdint>

namespace kaze {

// Base of every engine object shared by pointer. The count starts at 1 (the creator's
// reference); release() at zero deletes the object at once, on the caller's stack.
class Ref
{
public:
    void retain() { ++_referenceCount; }
    void release();
    // Hands one reference to the current autorelease pool, which drops it when cleared.
    Ref* autorelease();

    uint32_t getReferenceCount() const { return _referenceCount; }
    uint32_t getId() const { return _id; }

    virtual ~Ref();

protected:
    Ref();
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

public:
    // Reserved for a script binding; nothing in this system sets them.
    int _scriptId = 0;
    void* _scriptObject = nullptr;

protected:
    uint32_t _referenceCount = 1;
    uint32_t _id = 0;
};

// Releases and nulls a pointer to a reference-counted object (no-op for null).
template <typename T>
inline void safeRelease(T*& object)
{
    if (object) {
        object->release();
        object = nullptr;
    }
}

// Stores a new pointer in a retaining slot: the new object is retained before the old one
// is released, so assigning an object to the slot that already holds it is safe.
template <typename T>
inline void safeAssign(T*& slot, T* object)
{
    if (object)
        object->retain();
    if (slot)
        slot->release();
    slot = object;
}

} // namespace kaze
