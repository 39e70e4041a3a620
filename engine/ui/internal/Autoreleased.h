#pragma once

namespace kaze::ui {

// A new object handed to the current autorelease pool: `return autoreleased(new T());`.
template <class T>
T* autoreleased(T* object)
{
    object->autorelease();
    return object;
}

} // namespace kaze::ui
