#pragma once

// What the fuzz targets share: a check that turns a broken promise into a finding, buffers from
// the C allocator freed on every path, and the equality of values a round trip must keep.
#include "base/Value.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace kaze::fuzz {

[[noreturn]] inline void fail(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", condition, file, line);
    std::abort();
}

#define FUZZ_CHECK(condition) ((condition) ? (void)0 : ::kaze::fuzz::fail(#condition, __FILE__, __LINE__))

struct FreeDeleter
{
    void operator()(void* p) const { std::free(p); }
};
using MallocBytes = std::unique_ptr<unsigned char, FreeDeleter>;

inline bool sameBytes(const unsigned char* bytes, size_t length, const void* expected, size_t expectedLength)
{
    return length == expectedLength && (length == 0 || std::memcmp(bytes, expected, length) == 0);
}

// How `a` holds what `b` held as FLOAT: as FLOAT, or as the DOUBLE that reads back as the same
// float (what XML, which has only one kind of real, gives back).
enum class FloatsRead { AsFloats, AsDoubles };

// Equal kinds and payloads; every NaN equals every other, as text keeps no NaN payload.
inline bool sameValue(const Value& a, const Value& b, FloatsRead floats = FloatsRead::AsFloats)
{
    if (floats == FloatsRead::AsDoubles && a.getType() == Value::Type::DOUBLE && b.getType() == Value::Type::FLOAT) {
        const float x = static_cast<float>(a.asDouble());
        const float y = b.asFloat();
        return (std::isnan(x) && std::isnan(y)) || (x == y && std::signbit(x) == std::signbit(y));
    }
    if (a.getType() != b.getType())
        return false;
    switch (a.getType()) {
    case Value::Type::DOUBLE: {
        const double x = a.asDouble();
        const double y = b.asDouble();
        return (std::isnan(x) && std::isnan(y)) || (x == y && std::signbit(x) == std::signbit(y));
    }
    case Value::Type::FLOAT: {
        const float x = a.asFloat();
        const float y = b.asFloat();
        return (std::isnan(x) && std::isnan(y)) || (x == y && std::signbit(x) == std::signbit(y));
    }
    case Value::Type::STRING:
        return a.asString() == b.asString();
    case Value::Type::VECTOR: {
        const ValueVector& x = a.asValueVector();
        const ValueVector& y = b.asValueVector();
        if (x.size() != y.size())
            return false;
        for (size_t i = 0; i < x.size(); ++i) {
            if (!sameValue(x[i], y[i], floats))
                return false;
        }
        return true;
    }
    case Value::Type::MAP: {
        const ValueMap& x = a.asValueMap();
        const ValueMap& y = b.asValueMap();
        if (x.size() != y.size())
            return false;
        for (const auto& entry : x) {
            const auto found = y.find(entry.first);
            if (found == y.end() || !sameValue(entry.second, found->second, floats))
                return false;
        }
        return true;
    }
    default:
        return a.asInt() == b.asInt() && a.asBool() == b.asBool() && a.asFloat() == b.asFloat();
    }
}

} // namespace kaze::fuzz
