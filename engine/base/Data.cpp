/*
 * Implements the owned byte buffer: every path that gives a Data new contents frees the old buffer
 * first, copies duplicate the bytes into a fresh malloc block, and moves hand the pointer over and
 * leave the source empty.
 */
#include "base/Data.h"

#include <cstdlib>
#include <cstring>

namespace kaze {

// The shared empty instance: null bytes, size 0.
const Data Data::Null;

Data::Data(const Data& other)
{
    copy(other._bytes, other._size);
}

Data::Data(Data&& other) noexcept
    : _bytes(other._bytes)
    , _size(other._size)
{
    other._bytes = nullptr;
    other._size = 0;
}

Data::~Data()
{
    clear();
}

Data& Data::operator=(const Data& other)
{
    if (this != &other)
        copy(other._bytes, other._size);
    return *this;
}

Data& Data::operator=(Data&& other) noexcept
{
    if (this != &other) {
        clear();
        _bytes = other._bytes;
        _size = other._size;
        other._bytes = nullptr;
        other._size = 0;
    }
    return *this;
}

void Data::copy(const unsigned char* bytes, ssize_t size)
{
    clear();
    if (size <= 0 || bytes == nullptr)
        return;
    auto* buffer = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
    // If allocation fails the Data stays empty rather than reporting an error.
    if (buffer == nullptr)
        return;
    std::memcpy(buffer, bytes, static_cast<size_t>(size));
    _bytes = buffer;
    _size = size;
}

void Data::fastSet(unsigned char* bytes, ssize_t size)
{
    // A buffer held before is freed, not leaked; adopting the buffer already held only
    // changes the size.
    if (_bytes != bytes)
        std::free(_bytes);
    _bytes = bytes;
    // A null buffer or a size of 0 or less is stored as size 0, so isNull holds.
    _size = (bytes && size > 0) ? size : 0;
}

void Data::clear()
{
    std::free(_bytes);
    _bytes = nullptr;
    _size = 0;
}

} // namespace kaze
