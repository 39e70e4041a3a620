/*
 * Tests the file readers of the FileFixture's _files object: whole-file reads as Data, as text and
 * as raw buffers; a reader with a byte cap that explains why it refused; and entries read out of
 * zip archives. The zip archives are built with minizip, copied as bytes and damaged by hand
 * before being read back. Each test lists its cases in a table and checks every reader against the
 * same expectation. So a directory, pipe, link or missing name must fail the same way in all of
 * them.
 */
#include "FileFixture.h"

#include "base/FileRefusal.h"
#include "platform/FileUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <minizip/zip.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace kaze;
using kaze::test::FileFixture;

namespace fs = std::filesystem;

namespace {

class FileUtilsRead : public FileFixture
{
};

// One member of an archive to build: compressed picks deflate at best compression, otherwise the
// bytes are stored as they are.
struct ZipEntry
{
    std::string name;
    std::string bytes;
    bool compressed;
};

void makeZip(const std::string& path, const std::vector<ZipEntry>& entries)
{
    // APPEND_STATUS_CREATE makes a new archive at path. A failed ASSERT returns from this helper
    // only, so the calling test goes on to its own checks.
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const ZipEntry& entry : entries) {
        ASSERT_EQ(zipOpenNewFileInZip(zip, entry.name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                                      entry.compressed ? Z_DEFLATED : 0,
                                      entry.compressed ? Z_BEST_COMPRESSION : 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, entry.bytes.data(), static_cast<unsigned>(entry.bytes.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

std::string bytesOf(const unsigned char* bytes, ssize_t size)
{
    // A null pointer or a size of zero or less, as the readers give on failure, becomes the empty
    // string, so a failure and an empty file compare alike here.
    return bytes == nullptr || size <= 0 ? std::string()
                                         : std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
}

std::string slurp(const std::string& path)
{
    // A file that cannot be opened gives the empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void spit(const std::string& path, const std::string& bytes)
{
    // Truncating first means a shorter archive written to a reused path leaves no bytes of a
    // longer one behind.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Rewrites the uncompressed size that both headers of an entry declare.
void declareUncompressedSize(std::string& zip, const std::string& name, uint32_t size)
{
    // Little-endian bytes of size, as zip headers store them: 20 gives 20, 0, 0, 0.
    const unsigned char le[4] = {static_cast<unsigned char>(size), static_cast<unsigned char>(size >> 8),
                                 static_cast<unsigned char>(size >> 16), static_cast<unsigned char>(size >> 24)};
    int patched = 0;
    // Every occurrence of the name is tried, but one counts only when a header signature sits at
    // the fixed distance before it, so matches inside entry data are passed over. A local header's
    // name follows its 30 fixed bytes and a central directory header's follows 46, with the size
    // field 22 and 24 bytes into them.
    for (size_t at = zip.find(name); at != std::string::npos; at = zip.find(name, at + 1)) {
        if (at >= 30 && zip.compare(at - 30, 4, "PK\x03\x04") == 0) {
            std::memcpy(&zip[at - 30 + 22], le, 4);
            ++patched;
        } else if (at >= 46 && zip.compare(at - 46, 4, "PK\x01\x02") == 0) {
            std::memcpy(&zip[at - 46 + 24], le, 4);
            ++patched;
        }
    }
    // Exactly one local and one central header must have been rewritten.
    ASSERT_EQ(patched, 2);
}

} // namespace

TEST_F(FileUtilsRead, ReadersGiveRegularFilesAndFailValuesForEverythingElse)
{
    // The zero byte in the middle shows which readers keep binary content and which stop at it:
    // the text reader gives only A.
    put("text.txt", std::string("A\0B", 3));
    put("empty.txt", "");
    put("lines.txt", "one\r\ntwo\n");
    fs::create_directories(_root + "folder.png");
    // The pipe is never written, and opening a pipe for reading waits for a writer, so each reader
    // must turn it away without blocking.
    ASSERT_EQ(mkfifo((_root + "pipe.txt").c_str(), 0600), 0);
    fs::create_symlink(_root + "text.txt", _root + "link.txt");
    fs::create_symlink(_root + "gone.txt", _root + "dangling.txt");

    struct Case
    {
        std::string name;
        std::string bytes; // empty: every reader fails
        std::string text;
    };
    // The text column keeps the carriage return of lines.txt, so no newline translation takes
    // place, and an empty file yields null Data just as a failure does.
    const Case cases[] = {
        {"text.txt", std::string("A\0B", 3), "A"},
        {_root + "text.txt", std::string("A\0B", 3), "A"},
        {"link.txt", std::string("A\0B", 3), "A"},
        {"lines.txt", "one\r\ntwo\n", "one\r\ntwo\n"},
        {"empty.txt", "", ""},
        {"folder.png", "", ""},
        {"pipe.txt", "", ""},
        {"/dev/null", "", ""},
        {"dangling.txt", "", ""},
        {"missing.txt", "", ""},
        {"", "", ""},
        // The C library would stop at the zero byte and open text.txt.
        {std::string("text.txt\0.png", 13), "", ""},
        {_root + std::string("text.txt\0.png", 13), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Data data = _files->getDataFromFile(c.name);
        EXPECT_EQ(bytesOf(data.getBytes(), data.getSize()), c.bytes);
        EXPECT_EQ(data.isNull(), c.bytes.empty());
        EXPECT_EQ(_files->getStringFromFile(c.name), c.text);

        // Starting at -1 shows that the size is written on every path.
        ssize_t size = -1;
        unsigned char* bytes = _files->getFileData(c.name, "rb", &size);
        EXPECT_EQ(bytesOf(bytes, size), c.bytes);
        std::free(bytes);
    }
}

// A reader that holds a file whole can name the most it takes: a larger file is refused before a
// byte of it is read, with its size and the cap; one at the cap is read.
TEST_F(FileUtilsRead, ACappedReadRefusesALargerFileBeforeReadingIt)
{
    put("small.json", std::string(1024, 'a'));
    // A sparse file: its size is the length, not the disk it takes.
    const std::string large = put("large.json", "");
    // (17 << 20) + 5 is 17,825,797 bytes, the figure the refusal must print, while the file takes
    // almost no disk.
    ASSERT_EQ(truncate(large.c_str(), (off_t(17) << 20) + 5), 0);

    struct Case
    {
        const char* name;
        size_t cap;
        bool read;
        const char* reason;
    };
    // The cap is printed as 16 MiB when it is a whole number of mebibytes and as a plain byte
    // count otherwise, as the 1023 case shows; a successful read leaves the reason empty.
    const Case cases[] = {
        {"small.json", 1024, true, ""},
        {"small.json", 1023, false, "it is 1,024 bytes long, past the 1023 bytes this reader takes"},
        {"large.json", size_t(16) << 20, false, "it is 17,825,797 bytes long, past the 16 MiB this reader takes"},
        {"missing.json", 1024, false, "there is no such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.cap));
        std::string reason;
        {
            // The reason is copied out while the FileReading still exists, and the block ends it
            // before the comparison.
            FileReading reading("Test", c.name);
            const Data data = _files->readFileData(c.name, reading, c.cap);
            EXPECT_EQ(!data.isNull(), c.read);
            reason = reading.refusal().reason;
        }
        EXPECT_EQ(reason, c.reason);
    }
}

TEST_F(FileUtilsRead, FileThatVanishesAfterLookupFailsCleanly)
{
    put("sprites/hero.png", "png bytes");
    _files->setSearchPaths({"sprites"});
    // Resolving once puts the full path in the cache; the file is then removed, so the readers
    // below act on a cached path that no longer exists.
    const std::string path = _files->fullPathForFilename("hero.png");
    ASSERT_EQ(path, _root + "sprites/hero.png");
    fs::remove(path);

    EXPECT_TRUE(_files->getDataFromFile("hero.png").isNull());
    EXPECT_EQ(_files->getStringFromFile("hero.png"), "");
    // Starting at 7 shows that a failed read sets the size to zero.
    ssize_t size = 7;
    EXPECT_EQ(_files->getFileData("hero.png", "rb", &size), nullptr);
    EXPECT_EQ(size, 0);

    // A directory appearing in its place is not read either.
    fs::create_directories(path);
    EXPECT_TRUE(_files->getDataFromFile("hero.png").isNull());
}

TEST_F(FileUtilsRead, ZipEntriesAreReadWholeOrNotAtAll)
{
    const std::string big(100000, 'z');
    const std::string zip = outside("pack.zip");
    makeZip(zip, {{"a.txt", "hello", true},
                  {"dir/big.bin", big, true},
                  {"stored.bin", "0123456789", false},
                  {"empty", "", false}});

    struct Case
    {
        std::string archive;
        std::string entry;
        bool found;
        std::string bytes;
    };
    // Entry names match exactly, so a different case, a bare file name without its folder, or a
    // name cut short by a zero byte all miss, as do an empty, missing or folder archive path. The
    // empty entry is found with a non-null pointer and no bytes.
    const Case cases[] = {
        {zip, "a.txt", true, "hello"},
        {zip, "dir/big.bin", true, big},
        {zip, "stored.bin", true, "0123456789"},
        {zip, "empty", true, ""},
        {zip, "A.TXT", false, ""},
        {zip, "big.bin", false, ""},
        {zip, std::string("a.txt\0x", 7), false, ""},
        {"", "a.txt", false, ""},
        {outside("missing.zip"), "a.txt", false, ""},
        {_root, "a.txt", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive + " : " + c.entry);
        ssize_t size = -1;
        unsigned char* bytes = _files->getFileDataFromZip(c.archive, c.entry, &size);
        EXPECT_EQ(bytes != nullptr, c.found);
        EXPECT_EQ(bytesOf(bytes, size), c.bytes);
        std::free(bytes);
    }
}

TEST_F(FileUtilsRead, DamagedZipEntriesAreRefused)
{
    const std::string pristinePath = outside("pristine.zip");
    // One stored and one deflated entry, so damage is tried on both kinds.
    makeZip(pristinePath, {{"stored.bin", "0123456789", false}, {"packed.txt", std::string(5000, 'q'), true}});
    const std::string pristine = slurp(pristinePath);

    struct Damage
    {
        const char* label;
        const char* entry;
        std::function<void(std::string&)> apply;
    };
    // A flipped stored byte no longer matches the CRC the entry records. Cutting the archive in
    // half loses its end, where zip keeps the central directory.
    const Damage damages[] = {
        // The header promises more bytes than the archive holds.
        {"short entry", "stored.bin", [](std::string& z) { declareUncompressedSize(z, "stored.bin", 20); }},
        {"flipped byte", "stored.bin", [](std::string& z) { z[z.find("0123456789") + 3] = 'X'; }},
        {"cut off", "packed.txt", [](std::string& z) { z.resize(z.size() / 2); }},
        {"not a zip", "stored.bin", [](std::string& z) { z = "PK but not really"; }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.label);
        // Each damage starts from a fresh copy of the pristine bytes.
        std::string damaged = pristine;
        d.apply(damaged);
        // One path serves every case; spit truncates it each time.
        const std::string path = outside("damaged.zip");
        spit(path, damaged);
        ssize_t size = -1;
        EXPECT_EQ(_files->getFileDataFromZip(path, d.entry, &size), nullptr);
        // A refused entry also reports a size of zero.
        EXPECT_EQ(size, 0);
    }
}
