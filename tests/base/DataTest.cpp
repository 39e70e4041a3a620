#include "base/Data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

using namespace kaze;

namespace {

unsigned char* mallocBytes(const std::string& text)
{
    auto* bytes = static_cast<unsigned char*>(std::malloc(text.size()));
    std::memcpy(bytes, text.data(), text.size());
    return bytes;
}

std::string contents(const Data& data)
{
    return std::string(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
}

} // namespace

TEST(Data, EmptyDataHasNoBytesAndIsNull)
{
    Data data;
    EXPECT_TRUE(data.isNull());
    EXPECT_EQ(data.getBytes(), nullptr);
    EXPECT_EQ(data.getSize(), 0);
    EXPECT_TRUE(Data::Null.isNull());

    const unsigned char byte = 7;
    for (ssize_t size : {ssize_t(0), ssize_t(-1)}) {
        data.copy(&byte, size);
        EXPECT_TRUE(data.isNull()) << size;
        EXPECT_EQ(data.getBytes(), nullptr) << size;
    }
    data.copy(nullptr, 4);
    EXPECT_TRUE(data.isNull());
}

TEST(Data, CopiesAreIndependentBuffers)
{
    const std::string text = "hello";
    Data original;
    original.copy(reinterpret_cast<const unsigned char*>(text.data()), static_cast<ssize_t>(text.size()));
    ASSERT_EQ(contents(original), "hello");

    Data copied(original);
    Data assigned;
    assigned = original;
    EXPECT_NE(copied.getBytes(), original.getBytes());
    EXPECT_NE(assigned.getBytes(), original.getBytes());
    original.getBytes()[0] = 'J';
    EXPECT_EQ(contents(copied), "hello");
    EXPECT_EQ(contents(assigned), "hello");

    // Copying over existing bytes replaces them (the old buffer is freed: the leak checker
    // of the sanitizer build watches).
    assigned.copy(reinterpret_cast<const unsigned char*>("ab"), 2);
    EXPECT_EQ(contents(assigned), "ab");
    const Data& same = assigned;
    assigned = same;
    EXPECT_EQ(contents(assigned), "ab");
}

TEST(Data, MovesHandTheBufferOverAndEmptyTheSource)
{
    Data source;
    source.fastSet(mallocBytes("abc"), 3);
    unsigned char* buffer = source.getBytes();

    Data moved(std::move(source));
    EXPECT_EQ(moved.getBytes(), buffer);
    EXPECT_EQ(moved.getSize(), 3);
    EXPECT_TRUE(source.isNull());
    EXPECT_EQ(source.getSize(), 0);

    Data target;
    target.fastSet(mallocBytes("old bytes"), 9);
    target = std::move(moved);
    EXPECT_EQ(target.getBytes(), buffer);
    EXPECT_EQ(contents(target), "abc");
    EXPECT_TRUE(moved.isNull());

    Data& self = target;
    target = std::move(self);
    EXPECT_EQ(contents(target), "abc");
}

TEST(Data, FastSetAdoptsWithoutCopyingAndFreesWhatItHeld)
{
    Data data;
    unsigned char* first = mallocBytes("first");
    data.fastSet(first, 5);
    EXPECT_EQ(data.getBytes(), first);
    EXPECT_EQ(contents(data), "first");

    data.fastSet(mallocBytes("second"), 6);
    EXPECT_EQ(contents(data), "second");

    // Adopting the buffer already held must not free it.
    data.fastSet(data.getBytes(), 3);
    EXPECT_EQ(contents(data), "sec");

    data.fastSet(nullptr, 10);
    EXPECT_TRUE(data.isNull());
    EXPECT_EQ(data.getSize(), 0);
}
