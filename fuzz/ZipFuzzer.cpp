// Two targets on ZipUtils. fuzz_inflate takes the input as a zlib or gzip stream (any size of
// first buffer must give the same result) and deflates it with either header to read it back.
// fuzz_kzz takes the input as a "KZZ!" container and packs it into one to read it back.
#include "FuzzSupport.h"

#include "base/ZipUtils.h"

#include <zlib.h>

#include <cstdint>
#include <utility>
#include <vector>

using namespace kaze;
using namespace kaze::fuzz;

namespace {

constexpr bool kContainer = KAZE_FUZZ_CONTAINER;

// The input deflated at the given level and window size (9 to 15 bits) with a zlib or a gzip
// header. The least memory zlib allows keeps the runs fast; the stream is as valid as any.
std::vector<unsigned char> deflated(const uint8_t* data, size_t size, int level, int windowBits, bool gzip)
{
    z_stream stream{};
    FUZZ_CHECK(deflateInit2(&stream, level, Z_DEFLATED, windowBits + (gzip ? 16 : 0), 1, Z_DEFAULT_STRATEGY) == Z_OK);
    std::vector<unsigned char> out(deflateBound(&stream, size) + 32);
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    FUZZ_CHECK(deflate(&stream, Z_FINISH) == Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

void touch(const unsigned char* bytes, ssize_t length)
{
    volatile unsigned sum = 0;
    for (ssize_t i = 0; i < length; ++i)
        sum = sum + bytes[i];
}

// Inflates with a first buffer of the given size; the result, or null and 0.
std::pair<MallocBytes, ssize_t> inflated(const unsigned char* data, size_t size, ssize_t firstBuffer)
{
    unsigned char* out = nullptr;
    const ssize_t length = ZipUtils::inflateMemoryWithHint(data, static_cast<ssize_t>(size), &out, firstBuffer);
    FUZZ_CHECK(length >= 0 && length <= ZipUtils::MAX_INFLATED_LENGTH && (out != nullptr || length == 0));
    touch(out, length);
    return {MallocBytes(out), length};
}

void fuzzStream(const uint8_t* data, size_t size)
{
    // Any first buffer gives the same result: a tiny one grows many times, a large one (below
    // the default, whose mapping and unmapping would take most of the run) hardly ever.
    const uint8_t first = size > 0 ? data[0] : 0;
    const auto [small, smallLength] = inflated(data, size, 1 + first % 64);
    const auto [large, largeLength] = inflated(data, size, 64 * 1024);
    FUZZ_CHECK(sameBytes(small.get(), static_cast<size_t>(smallLength), large.get(), static_cast<size_t>(largeLength)));

    const uint8_t last = size > 0 ? data[size - 1] : 0;
    for (const bool gzip : {false, true}) {
        const std::vector<unsigned char> stream = deflated(data, size, last % 10, 9 + first % 7, gzip);
        FUZZ_CHECK(ZipUtils::isGZipBuffer(stream.data(), static_cast<ssize_t>(stream.size())) == gzip);
        const auto [back, backLength] = inflated(stream.data(), stream.size(), 1 + last % 64);
        FUZZ_CHECK(back != nullptr && sameBytes(back.get(), static_cast<size_t>(backLength), data, size));
    }
}

void fuzzContainer(const uint8_t* data, size_t size)
{
    // The reader takes a buffer of the announced length first: lengths above 64 KiB, whose
    // buffers would take most of the run to map, are cut to their low 16 bits.
    std::vector<unsigned char> container(data, data + size);
    if (size >= 16) {
        container[12] = 0;
        container[13] = 0;
    }
    unsigned char* out = nullptr;
    const int length = ZipUtils::inflateKZZBuffer(container.data(), static_cast<ssize_t>(size), &out);
    MallocBytes unpacked(out);
    FUZZ_CHECK(length >= -1);
    FUZZ_CHECK((length >= 0) == (out != nullptr));
    if (length >= 0) {
        const uint32_t announced = uint32_t(container[14]) << 8 | container[15];
        FUZZ_CHECK(static_cast<uint32_t>(length) <= announced);
        touch(out, length);
    }

    // The input packed: header (type 0, version 0 to 2, its length), then the zlib body.
    std::vector<unsigned char> packed = {'K', 'Z', 'Z', '!', 0, 0, 0, static_cast<unsigned char>(size % 3), 0, 0, 0, 0,
                                         static_cast<unsigned char>(size >> 24), static_cast<unsigned char>(size >> 16),
                                         static_cast<unsigned char>(size >> 8), static_cast<unsigned char>(size)};
    const std::vector<unsigned char> body = deflated(data, size, Z_DEFAULT_COMPRESSION, 15, false);
    packed.insert(packed.end(), body.begin(), body.end());
    FUZZ_CHECK(ZipUtils::isKZZBuffer(packed.data(), static_cast<ssize_t>(packed.size())));
    out = nullptr;
    const int backLength = ZipUtils::inflateKZZBuffer(packed.data(), static_cast<ssize_t>(packed.size()), &out);
    MallocBytes back(out);
    FUZZ_CHECK(back != nullptr && sameBytes(back.get(), static_cast<size_t>(backLength), data, size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (kContainer)
        fuzzContainer(data, size);
    else
        fuzzStream(data, size);
    return 0;
}
