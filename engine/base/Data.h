#pragma once

#include <sys/types.h>

namespace kaze {

// An owned byte buffer with its size: the form in which whole files travel. The bytes come
// from the C allocator and are released with free. An empty Data has null bytes and size 0.
class Data
{
public:
    static const Data Null;

    Data() = default;
    Data(const Data& other);
    Data(Data&& other) noexcept;
    ~Data();

    Data& operator=(const Data& other);
    Data& operator=(Data&& other) noexcept;

    // Replaces the contents with a copy of the given bytes; a size of 0 or less leaves the
    // Data empty.
    void copy(const unsigned char* bytes, ssize_t size);
    // Adopts a buffer from the C allocator without copying; this Data frees it later.
    void fastSet(unsigned char* bytes, ssize_t size);
    bool isNull() const { return _bytes == nullptr || _size == 0; }
    unsigned char* getBytes() const { return _bytes; }
    ssize_t getSize() const { return _size; }

private:
    void clear();

    unsigned char* _bytes = nullptr;
    ssize_t _size = 0;
};

} // namespace kaze
