/*
 * Tests ZipUtils' in-memory inflation against streams built here with zlib's own deflate. It
 * covers zlib and gzip streams at many size hints, every truncation point and several kinds of
 * damage, and a small stream that expands past MAX_INFLATED_LENGTH. It also covers magic-byte
 * detection for gzip and the KZZ container, and unpacking KZZ by its header fields. The helpers
 * build the inputs. inflateWithHint copies each input to an exact-size heap buffer, calls
 * ZipUtils, frees the result and reports the length and whether a buffer came back. A failure is
 * length 0 (or -1 for KZZ) with the output pointer set to null.
 */
#include "base/ZipUtils.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace kaze;

namespace {

using Bytes = std::vector<unsigned char>;

// Compresses with zlib's own deflate: 15 window bits give a zlib stream, 31 a gzip one.
Bytes deflateText(const std::string& text, int windowBits, const std::string& dictionary = "")
{
    // Zero-initialised, so zalloc, zfree and opaque are null and zlib uses its default allocator.
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // A preset dictionary makes the stream require that dictionary to inflate. The damage tests
    // feed such a stream in as one ZipUtils must refuse.
    if (!dictionary.empty())
        deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(dictionary.data()),
                             static_cast<uInt>(dictionary.size()));
    // deflateBound is the worst-case compressed size, so the single Z_FINISH call below can always
    // finish the stream.
    Bytes out(deflateBound(&stream, text.size()));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // The buffer is cut from the bound to the real compressed length.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

Bytes zlibOf(const std::string& text)
{
    return deflateText(text, 15);
}

Bytes gzipOf(const std::string& text)
{
    return deflateText(text, 31);
}

// A stream of `count` zero bytes, made without holding them all in memory.
Bytes zerosStream(size_t count)
{
    // The same 1 MiB zero block is fed repeatedly until count bytes have gone in, and 64 KiB of
    // output is drained after each call. Only the compressed output is ever held in full.
    z_stream stream{};
    deflateInit(&stream, Z_BEST_SPEED);
    const Bytes zeros(1 << 20, 0);
    Bytes out;
    unsigned char chunk[1 << 16];
    // The loop keeps going while bytes remain to hand out, or while zlib has not yet taken all of
    // the current piece. A new piece is handed out only once avail_in reaches zero.
    while (count > 0 || stream.avail_in > 0) {
        if (stream.avail_in == 0) {
            const size_t piece = std::min(count, zeros.size());
            stream.next_in = const_cast<Bytef*>(zeros.data());
            stream.avail_in = static_cast<uInt>(piece);
            count -= piece;
        }
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        deflate(&stream, Z_NO_FLUSH);
        out.insert(out.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
    }
    int status;
    // Z_FINISH returns Z_OK while output remains pending and Z_STREAM_END once the trailer is
    // written, which ends the loop.
    do {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        status = deflate(&stream, Z_FINISH);
        out.insert(out.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
    } while (status == Z_OK);
    deflateEnd(&stream);
    return out;
}

std::string sampleText(size_t size)
{
    // The text is deterministic: a fixed-seed linear congruential step picks "word" plus a number
    // below 1000. Repeats give deflate something to compress, every run yields the same bytes, and
    // the result is cut to exactly size.
    std::string text;
    unsigned int state = 7;
    while (text.size() < size) {
        state = state * 1103515245u + 12345u;
        text += "word" + std::to_string((state >> 16) % 1000) + ' ';
    }
    text.resize(size);
    return text;
}

// length is what ZipUtils returned, hasBuffer whether it left a non-null output pointer, and bytes
// the inflated data.
struct Inflated
{
    ssize_t length;
    bool hasBuffer;
    std::string bytes;
};

Inflated inflateWithHint(const Bytes& input, ssize_t hint)
{
    // out starts as its own address, a non-null value the call must overwrite. Null afterwards
    // marks a failure.
    unsigned char* out = reinterpret_cast<unsigned char*>(&out); // anything but null
    // An exact-size heap copy, so the sanitizer build sees any read past the end.
    Bytes copy(input);
    // An empty input is passed as a null pointer with length 0.
    const ssize_t length = ZipUtils::inflateMemoryWithHint(copy.empty() ? nullptr : copy.data(),
                                                           static_cast<ssize_t>(copy.size()), &out, hint);
    Inflated result{length, out != nullptr, {}};
    if (out) {
        result.bytes.assign(reinterpret_cast<const char*>(out), static_cast<size_t>(length));
        std::free(out);
    }
    return result;
}

// Builds a KZZ container: the four signature bytes, then big-endian fields of 2, 2, 4 and 4 bytes
// (compression type, version, a fixed word, announced length), making a 16-byte header, then the
// body. For example, put(3, 4) appends 00 00 00 03.
Bytes kzz(uint16_t compressionType, uint16_t version, uint32_t length, const Bytes& body)
{
    Bytes container = {'K', 'Z', 'Z', '!'};
    auto put = [&](uint32_t value, int count) {
        // Highest byte first: i runs from count-1 down to 0, and each byte is value shifted right
        // by 8*i.
        for (int i = count - 1; i >= 0; --i)
            container.push_back(static_cast<unsigned char>(value >> (8 * i)));
    };
    put(compressionType, 2);
    put(version, 2);
    put(0xDEADBEEF, 4);
    put(length, 4);
    container.insert(container.end(), body.begin(), body.end());
    return container;
}

} // namespace

TEST(ZipUtils, InflatesZlibAndGzipStreams)
{
    const std::string shortText = "The quick brown fox jumps over the lazy dog.";
    const std::string longText = sampleText(1200 * 1024 + 17);
    struct Case
    {
        const char* name;
        Bytes input;
        ssize_t hint;
        // A reference to shortText or longText, both of which outlive the cases array.
        const std::string& expected;
    };
    // Hints cover a generous value, the exact size, 1, 0, a negative value and one beyond
    // MAX_INFLATED_LENGTH. Every case must return exactly the original text. The long text of 1200
    // KiB plus 17 cannot fit in a 256 KiB or 1000-byte first buffer, so the output must grow
    // several times.
    const Case cases[] = {
        {"zlib", zlibOf(shortText), 262144, shortText},
        {"gzip", gzipOf(shortText), 262144, shortText},
        {"exact hint", zlibOf(shortText), static_cast<ssize_t>(shortText.size()), shortText},
        {"tiny hint grows", gzipOf(shortText), 1, shortText},
        {"no hint", zlibOf(shortText), 0, shortText},
        {"negative hint", zlibOf(shortText), -8, shortText},
        {"hint beyond the bound", zlibOf(shortText), ZipUtils::MAX_INFLATED_LENGTH * 4, shortText},
        {"several doublings", zlibOf(longText), 262144, longText},
        {"several doublings from gzip", gzipOf(longText), 1000, longText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Inflated result = inflateWithHint(c.input, c.hint);
        ASSERT_TRUE(result.hasBuffer);
        EXPECT_EQ(result.length, static_cast<ssize_t>(c.expected.size()));
        EXPECT_TRUE(result.bytes == c.expected);
    }

    unsigned char* out = nullptr;
    // An empty zlib stream must inflate to length 0 and still return a buffer, which the caller
    // frees.
    const Bytes empty = zlibOf("");
    EXPECT_EQ(ZipUtils::inflateMemory(empty.data(), static_cast<ssize_t>(empty.size()), &out), 0);
    EXPECT_NE(out, nullptr) << "an empty stream is a success with a buffer of its own";
    std::free(out);

    // inflateMemory, which takes no hint, must also accept gzip.
    const Bytes gzip = gzipOf(shortText);
    out = nullptr;
    ASSERT_EQ(ZipUtils::inflateMemory(gzip.data(), static_cast<ssize_t>(gzip.size()), &out),
              static_cast<ssize_t>(shortText.size()));
    EXPECT_EQ(std::memcmp(out, shortText.data(), shortText.size()), 0);
    std::free(out);
}

// Every cut of a stream, and damaged streams, fail at once with no buffer left behind.
TEST(ZipUtils, RefusesTruncatedAndDamagedStreams)
{
    const std::string text = sampleText(20000);
    // For both formats, each prefix from 0 bytes up to one byte short of the whole stream is
    // tried. The complete stream is never reached here.
    for (const Bytes& stream : {zlibOf(text), gzipOf(text)}) {
        for (size_t cut = 0; cut < stream.size(); ++cut) {
            const Inflated result = inflateWithHint(Bytes(stream.begin(), stream.begin() + cut), 4096);
            ASSERT_EQ(result.length, 0) << "cut at " << cut;
            ASSERT_FALSE(result.hasBuffer) << "cut at " << cut;
        }
    }

    // Damage cases: a flipped byte mid-stream; a flipped bit at size-6, inside the gzip CRC-32
    // that sits before the four-byte length at the end; a changed first zlib header byte; a stream
    // needing a preset dictionary; bare gzip magic; plain text; and 100000 bytes of 0xFF.
    Bytes flippedData = zlibOf(text);
    flippedData[flippedData.size() / 2] ^= 0x55;
    Bytes flippedChecksum = gzipOf(text);
    flippedChecksum[flippedChecksum.size() - 6] ^= 0x01;
    Bytes badHeader = zlibOf(text);
    badHeader[0] = 0x79;
    const Bytes cases[] = {
        flippedData,
        flippedChecksum,
        badHeader,
        deflateText(text, 15, "a preset dictionary"),
        Bytes{0x1F, 0x8B},
        Bytes{'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'},
        Bytes(100000, 0xFF),
    };
    for (const auto& input : cases) {
        const Inflated result = inflateWithHint(input, 262144);
        EXPECT_EQ(result.length, 0);
        EXPECT_FALSE(result.hasBuffer);
    }

    // A negative length or a null input must fail with 0 and also reset out to null. A null out
    // pointer must give 0.
    unsigned char* out = reinterpret_cast<unsigned char*>(&out);
    const Bytes good = zlibOf(text);
    EXPECT_EQ(ZipUtils::inflateMemory(good.data(), -1, &out), 0);
    EXPECT_EQ(out, nullptr);
    out = reinterpret_cast<unsigned char*>(&out);
    EXPECT_EQ(ZipUtils::inflateMemory(nullptr, 10, &out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(ZipUtils::inflateMemory(good.data(), static_cast<ssize_t>(good.size()), nullptr), 0);

    // inflateMemoryToBuffer returns zlib's status. A half stream must end in Z_BUF_ERROR, with
    // length set back from 99 to 0.
    ssize_t length = 99;
    out = nullptr;
    const Bytes cutStream(good.begin(), good.begin() + static_cast<ssize_t>(good.size()) / 2);
    EXPECT_EQ(ZipUtils::inflateMemoryToBuffer(cutStream.data(), static_cast<ssize_t>(cutStream.size()), &out,
                                              &length, 1024),
              Z_BUF_ERROR);
    EXPECT_EQ(length, 0);
    std::free(out);
}

// A small stream that expands beyond the bound fails instead of taking all memory.
TEST(ZipUtils, BoundsTheInflatedSize)
{
    // MAX_INFLATED_LENGTH plus one zero byte, compressed to under 1 MiB. Inflating it with no hint
    // must fail with no buffer.
    const Bytes bomb = zerosStream(static_cast<size_t>(ZipUtils::MAX_INFLATED_LENGTH) + 1);
    ASSERT_LT(bomb.size(), 1024u * 1024u);
    const Inflated result = inflateWithHint(bomb, 0);
    EXPECT_EQ(result.length, 0);
    EXPECT_FALSE(result.hasBuffer);

    unsigned char* out = reinterpret_cast<unsigned char*>(&out);
    // The same stream in a KZZ header that announces 0xFFFFFFFF bytes must be refused with -1 and
    // out set to null. The announced length does not lift the bound.
    const Bytes header = kzz(0, 2, 0xFFFFFFFF, bomb);
    EXPECT_EQ(ZipUtils::inflateKZZBuffer(header.data(), static_cast<ssize_t>(header.size()), &out), -1);
    EXPECT_EQ(out, nullptr);
}

TEST(ZipUtils, DetectsContainersByTheirFirstBytes)
{
    const Bytes container = kzz(0, 2, 3, zlibOf("abc"));
    const Bytes gzip = gzipOf("abc");
    // The KZZ check needs the four signature bytes and a full 16-byte header: 16 bytes pass, 15
    // fail. Each input is copied so a read past its end lands outside an exact-size buffer.
    const std::pair<Bytes, bool> kzzCases[] = {
        {container, true},
        {Bytes(container.begin(), container.begin() + 16), true},
        {Bytes(container.begin(), container.begin() + 15), false},
        {Bytes{'K', 'Z', 'Z', '?', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {gzip, false},
        {Bytes{}, false},
    };
    for (const auto& c : kzzCases) {
        const Bytes copy(c.first);
        EXPECT_EQ(ZipUtils::isKZZBuffer(copy.data(), static_cast<ssize_t>(copy.size())), c.second);
    }
    // The gzip check needs only its two magic bytes, in order. A zlib stream does not match.
    const std::pair<Bytes, bool> gzipCases[] = {
        {gzip, true},
        {Bytes{0x1F, 0x8B}, true},
        {Bytes{0x1F}, false},
        {Bytes{0x8B, 0x1F}, false},
        {zlibOf("abc"), false},
        {Bytes{}, false},
    };
    for (const auto& c : gzipCases) {
        const Bytes copy(c.first);
        EXPECT_EQ(ZipUtils::isGZipBuffer(copy.data(), static_cast<ssize_t>(copy.size())), c.second);
    }
    // A null pointer with a nonzero length is rejected by both checks.
    EXPECT_FALSE(ZipUtils::isKZZBuffer(nullptr, 64));
    EXPECT_FALSE(ZipUtils::isGZipBuffer(nullptr, 64));
}

TEST(ZipUtils, UnpacksTheContainer)
{
    const std::string text = sampleText(5000);
    const Bytes body = zlibOf(text);
    const uint32_t size = static_cast<uint32_t>(text.size());
    Bytes damaged = body;
    damaged[damaged.size() / 2] ^= 0x55;

    struct Case
    {
        const char* name;
        Bytes container;
        int expected; // -1 for a refusal
        bool outTouched;
    };
    // Versions 0 to 2 with compression type 0 are accepted. A header length above the body's real
    // size still returns the real size, 5000, but one below it fails. outTouched records whether a
    // refusal sets out to null or leaves it at the sentinel. Refusals decided from the header
    // alone leave out untouched; ones found while inflating set it to null.
    const Case cases[] = {
        {"version 0", kzz(0, 0, size, body), static_cast<int>(size), true},
        {"version 2", kzz(0, 2, size, body), static_cast<int>(size), true},
        {"header announces more than the body holds", kzz(0, 2, size + 100, body), static_cast<int>(size), true},
        {"empty body", kzz(0, 1, 0, zlibOf("")), 0, true},
        {"version 3", kzz(0, 3, size, body), -1, false},
        {"compression type 1", kzz(1, 2, size, body), -1, false},
        {"signature", [&] { Bytes b = kzz(0, 2, size, body); b[3] = '?'; return b; }(), -1, false},
        {"header only", kzz(0, 2, size, {}), -1, true},
        {"15 bytes", [&] { Bytes b = kzz(0, 2, size, body); b.resize(15); return b; }(), -1, false},
        {"header announces less than the body holds", kzz(0, 2, size - 1, body), -1, true},
        {"damaged body", kzz(0, 2, size, damaged), -1, true},
        {"truncated body", kzz(0, 2, size, Bytes(body.begin(), body.end() - 10)), -1, true},
        {"gzip body", kzz(0, 2, size, gzipOf(text)), -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes copy(c.container);
        // The sentinel separates an untouched out from one set to null or to a new buffer.
        unsigned char sentinel = 0;
        unsigned char* out = &sentinel;
        const int length = ZipUtils::inflateKZZBuffer(copy.data(), static_cast<ssize_t>(copy.size()), &out);
        EXPECT_EQ(length, c.expected);
        if (c.expected >= 0) {
            ASSERT_NE(out, nullptr);
            ASSERT_NE(out, &sentinel);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), static_cast<size_t>(length)),
                      text.substr(0, static_cast<size_t>(length)));
            std::free(out);
        } else {
            EXPECT_EQ(out, c.outTouched ? nullptr : &sentinel);
        }
    }
}
