/*
 * Checks that BinaryUiLoader reads the binary layout files built by the csb writer. The body after
 * the 88-byte header may be stored raw or compressed with zlib. Each test makes bytes with
 * csb::write, by hand, or by patching words of a written file in place, passes them to readData,
 * and compares a text dump of the tree or the loader's answers. A loader keeps the first file it
 * accepts, and a refused file leaves getRootNode null. The patches use the header words at 64
 * (body size), 68 (stream length, 0 when raw) and 76, 80 and 84 (area offsets within the body).
 */
#include "editor-support/formats/BinaryFlags.h"
#include "editor-support/formats/BinaryUiLoader.h"

#include "CsbWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using kazestudio::BinaryUiLoader;
using kazestudio::BinaryUiNode;

namespace {

using Bytes = std::vector<unsigned char>;

// Reads a little-endian 32-bit word; at + 3 must lie inside bytes.
uint32_t get32(const Bytes& bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16
           | uint32_t(bytes[at + 3]) << 24;
}

// Overwrites four existing bytes, lowest first, so bytes must already reach at + 4.
void put32(Bytes& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

void put16(Bytes& bytes, size_t at, int value)
{
    bytes[at] = static_cast<unsigned char>(value);
    // The unsigned cast gives the shift a defined result for negative values, so -1 writes 0xff
    // 0xff.
    bytes[at + 1] = static_cast<unsigned char>(static_cast<unsigned>(value) >> 8);
}

void append32(Bytes& bytes, uint32_t value)
{
    bytes.resize(bytes.size() + 4);
    // The buffer grows first, so the hand-built file below is laid out in call order.
    put32(bytes, bytes.size() - 4, value);
}

// Where things are in a raw file: a record, a kind, the text pool.
size_t recordAt(const Bytes& raw, size_t index)
{
    // Records follow the header and the node area's offset within the body (the word at 80), 16
    // bytes each; in the hand-built file that word is 28, so record 2 sits at 88 + 28 + 32 = 148.
    return 88 + get32(raw, 80) + 16 * index;
}

size_t kindAt(size_t index)
{
    // Kinds are 12 bytes each from the start of the body, so kind 1 begins at byte 100.
    return 88 + 12 * index;
}

// The raw file with its body compressed by zlib itself.
Bytes compressedCopy(const Bytes& raw)
{
    // Only the body is compressed; compressBound sizes the buffer for any outcome, and compress2
    // lowers length to the stream's real size.
    uLongf length = compressBound(raw.size() - 88);
    Bytes stream(length);
    EXPECT_EQ(compress2(stream.data(), &length, raw.data() + 88, raw.size() - 88, 9), Z_OK);
    Bytes file(raw.begin(), raw.begin() + 88);
    // The stream length goes into the word at 68, and the body size at 64 is kept from the raw
    // file.
    put32(file, 68, static_cast<uint32_t>(length));
    file.resize(88 + length);
    std::memcpy(file.data() + 88, stream.data(), length);
    return file;
}

// The tree as the readers see it: a line per node, "name|type|value", children indented.
void dumpNode(const BinaryUiLoader& loader, const BinaryUiNode* node, int depth, std::string& out)
{
    // Types print as numbers, as kLayoutDump shows: 0 null, 1 false, 2 true, 3 object, 4 array, 5
    // string, 6 number.
    out += std::string(2 * depth, ' ') + node->getName(&loader) + "|" + std::to_string(node->getType(&loader)) + "|"
           + node->getValue(&loader) + "\n";
    const BinaryUiNode* children = node->getChildren(&loader);
    // A node must have a children pointer exactly when its count is nonzero; a mismatch either way
    // fails here.
    EXPECT_EQ(children == nullptr, node->getChildCount() == 0);
    // Children lie next to each other, so each one is reached by indexing from the first.
    for (int i = 0; i < node->getChildCount(); ++i)
        dumpNode(loader, &children[i], depth + 1, out);
}

std::string dump(const Bytes& file)
{
    BinaryUiLoader loader;
    // Every refusal becomes the one word, so the damage tests compare whole dumps against it.
    if (!loader.readData(file.data(), file.size()))
        return "refused";
    std::string out;
    dumpNode(loader, loader.getRootNode(), 0, out);
    return out;
}

// A layout-like tree. Its records, breadth first: 0 the root; 1 "version", 2 "designWidth",
// 3 "textures", 4 "widgetTree"; 5 and 6 the textures; 7 "classname", 8 "options", 9 "children";
// 10 to 14 the options; 15 and 16 the children; 17 and 18 their class names.
csb::Node layoutTree()
{
    using namespace csb;
    // An array element that is an object is named after its kind, Widget in kLayoutDump, unless it
    // has a text; this one dumps as label with the value label.
    Node named = object("", "Widget", {text("classname", "Text")});
    named.text = "label";
    return object("", "File",
                  {text("version", "1.2.0.0"), number("designWidth", "480"),
                   array("textures", {text("", "a.plist"), text("sheet", "b.plist")}),
                   object("widgetTree", "Widget",
                          {text("classname", "Button"),
                           object("options", "ButtonOptions",
                                  {flag("visible", true), flag("flipX", false), text("name", "null"),
                                   number("tag", "null"), null("nothing")}),
                           array("children", {object("", "Widget", {text("classname", "ImageView")}), named})})});
}

// The string "null" under name dumps as empty, while the number "null" under tag and the null
// member keep the text null.
const char* const kLayoutDump = "File|3|\n"
                                "  version|5|1.2.0.0\n"
                                "  designWidth|6|480\n"
                                "  textures|4|\n"
                                "    |5|a.plist\n"
                                "    sheet|5|b.plist\n"
                                "  widgetTree|3|\n"
                                "    classname|5|Button\n"
                                "    options|3|\n"
                                "      visible|2|1\n"
                                "      flipX|1|0\n"
                                "      name|5|\n"
                                "      tag|6|null\n"
                                "      nothing|0|null\n"
                                "    children|4|\n"
                                "      Widget|3|\n"
                                "        classname|5|ImageView\n"
                                "      label|3|label\n"
                                "        classname|5|Text\n";

TEST(BinaryUiLoader, ReadsTheTreeRawAndCompressedAlike)
{
    const Bytes raw = csb::write(layoutTree());
    const Bytes compressed = csb::write(layoutTree(), true);
    // The compressed file must be smaller, so the two reads below take different paths.
    EXPECT_LT(compressed.size(), raw.size());
    EXPECT_EQ(dump(raw), kLayoutDump);
    EXPECT_EQ(dump(compressed), kLayoutDump);
    // A stream made here by zlib, not by the writer, must read the same.
    EXPECT_EQ(dump(compressedCopy(raw)), kLayoutDump);
}

// A reader handed one child record reads its siblings by position, as far as its parent's
// children go, and no further.
TEST(BinaryUiLoader, CountsTheRecordsFromAChildToTheLastOfItsParentsChildren)
{
    const Bytes raw = csb::write(layoutTree());
    BinaryUiLoader loader;
    ASSERT_TRUE(loader.readData(raw.data(), raw.size()));
    // The root is record 0 and the rest follow it in memory, so records + n is record n of
    // layoutTree's numbering.
    const BinaryUiNode* records = loader.getRootNode();
    // Record index (layoutTree's numbering) and the count from it.
    const std::pair<int, int> cases[] = {
        {0, 1},                  // the root stands alone
        {1, 4}, {2, 3}, {4, 1},  // the root's members
        {5, 2}, {6, 1},          // the textures
        {7, 3}, {9, 1},          // the tree's members
        {10, 5}, {12, 3}, {14, 1}, // the options
        {15, 2}, {16, 1}, {17, 1}, {18, 1},
    };
    // Record 2, designWidth, is the second of the root's four members, so 4 - 1 = 3 records
    // remain; record 12 is the third of five options, which also leaves 3.
    for (const auto& c : cases)
        EXPECT_EQ(loader.recordsFrom(records + c.first), c.second) << "record " << c.first;
    // Nothing that is not one of the file's records.
    EXPECT_EQ(loader.recordsFrom(records + 19), 0);
    // One past the 19 records, one before them, four bytes into record 7, a copy of record 7
    // outside the file, null, and a loader with no file all give 0.
    EXPECT_EQ(loader.recordsFrom(records - 1), 0);
    EXPECT_EQ(loader.recordsFrom(reinterpret_cast<const BinaryUiNode*>(reinterpret_cast<const unsigned char*>(records + 7) + 4)), 0);
    const BinaryUiNode copy = records[7];
    EXPECT_EQ(loader.recordsFrom(&copy), 0);
    EXPECT_EQ(loader.recordsFrom(nullptr), 0);
    EXPECT_EQ(BinaryUiLoader().recordsFrom(records + 7), 0);
}

// A file laid out by hand, field by field: the writer makes exactly these bytes and the reader
// reads them, so neither can drift from the layout alone.
TEST(BinaryUiLoader, WriterAndReaderKeepToTheLayoutByteForByte)
{
    // The first 64 bytes are zero, and the six header words end at byte 88. In the 105-byte body,
    // one 12-byte kind, two 8-byte attributes and four 16-byte records fill 12 + 16 + 64 = 92
    // bytes, and a 13-byte text pool ends it.
    Bytes file(64, 0);
    for (uint32_t word : {105u, 0u, 0u, 12u, 28u, 92u}) // body size, raw, unused, the three areas
        append32(file, word);
    // The kind's middle word, 7, is the pool offset where K starts.
    for (uint32_t word : {0u, 7u, 0u}) // kind "K", attributes from byte 0
        append32(file, word);
    // Each attribute is a type letter and a pool offset: 9 is a, 11 is l.
    for (uint32_t word : {uint32_t('S'), 9u}) // "a", a string
        append32(file, word);
    for (uint32_t word : {uint32_t('R'), 11u}) // "l", an array
        append32(file, word);
    // The records: the root (kind 0, 2 children from byte 16); "a" = "x"; "l" (1 child from byte
    // 48); a plain string "n" = "v".
    for (uint32_t word : {0xffff0000u, 2u, 0u, 16u, 0x00000000u, 0u, 1u, 0u, 0x00010000u, 1u, 0u, 48u, 0x0000ffffu,
                          5u, 3u, 5u})
        append32(file, word);
    // Pool offset 0 is the empty text that the root and l take as their value, and offset 1 is x.
    // In each record, the first word's low half is the kind (0xffff for the plain value) and its
    // high half the attribute (0xffff for the root). The second word is the child count, or the
    // type 5 for the plain value; the third is the value offset; the fourth is the children's
    // node-area offset, or the plain value's name.
    for (char c : std::string("\0x\0v\0n\0K\0a\0l\0", 13))
        file.push_back(static_cast<unsigned char>(c));

    using namespace csb;
    EXPECT_EQ(write(object("", "K", {text("a", "x"), array("l", {text("n", "v")})})), file);
    // The root takes its kind K as its name, and the plain element takes n from its fourth word.
    EXPECT_EQ(dump(file), "K|3|\n  a|5|x\n  l|4|\n    n|5|v\n");
}

TEST(BinaryUiLoader, ReadsARawBodyInPlaceAndLeavesTheCallersBufferAlone)
{
    const Bytes raw = csb::write(layoutTree());
    Bytes buffer = raw;
    {
        BinaryUiLoader loader;
        ASSERT_TRUE(loader.readData(buffer.data(), buffer.size()));
        const auto* root = reinterpret_cast<const unsigned char*>(loader.getRootNode());
        // A raw body is read where it lies: the root is the caller's own byte at recordAt(raw, 0).
        EXPECT_EQ(root, buffer.data() + recordAt(raw, 0));
        // The string "null" reads as the empty text every time, without being overwritten.
        const BinaryUiNode* name = &loader.getRootNode()->getChildren(&loader)[3].getChildren(&loader)[1]
                                        .getChildren(&loader)[2];
        EXPECT_STREQ(name->getName(&loader), "name");
        EXPECT_STREQ(name->getValue(&loader), "");
        EXPECT_STREQ(name->getValue(&loader), "");
    }
    // After the loader is destroyed the buffer still equals the writer's bytes, so reading in
    // place wrote nothing into it, the "null" text included.
    EXPECT_EQ(buffer, raw);

    const Bytes compressed = csb::write(layoutTree(), true);
    BinaryUiLoader loader;
    ASSERT_TRUE(loader.readData(compressed.data(), compressed.size()));
    const auto* root = reinterpret_cast<const unsigned char*>(loader.getRootNode());
    // A compressed body is inflated elsewhere, so the root lies outside the caller's buffer.
    EXPECT_TRUE(root < compressed.data() || root >= compressed.data() + compressed.size());
}

TEST(BinaryUiLoader, TakesTheFirstFileOnly)
{
    const Bytes first = csb::write(csb::object("", "First", {}));
    const Bytes second = csb::write(csb::object("", "Second", {}));
    BinaryUiLoader loader;
    // Ten bytes cannot hold the 88-byte header, so this read fails and sets no root.
    EXPECT_FALSE(loader.readData(second.data(), 10));
    EXPECT_EQ(loader.getRootNode(), nullptr);
    ASSERT_TRUE(loader.readData(first.data(), first.size()));
    const BinaryUiNode* root = loader.getRootNode();
    // A later read reports success but keeps the first tree: the root pointer and its name stay
    // First's.
    EXPECT_TRUE(loader.readData(second.data(), second.size()));
    EXPECT_EQ(loader.getRootNode(), root);
    EXPECT_STREQ(root->getName(&loader), "First");
}

// Booleans take their truth from their text whatever their type says, and a plain value holds
// its type where others hold their child count.
TEST(BinaryUiLoader, DecidesBooleansByTheirTextAndGivesPlainValuesNoChildren)
{
    struct Case
    {
        int type;
        const char* text;
        int expected;
    } const cases[] = {
        {csb::TRUE_TYPE, "0", BinaryUiNode::TYPE_FALSE},  {csb::FALSE_TYPE, "1", BinaryUiNode::TYPE_TRUE},
        {csb::FALSE_TYPE, "true", BinaryUiNode::TYPE_TRUE}, {csb::TRUE_TYPE, "0.5", BinaryUiNode::TYPE_FALSE},
        {csb::FALSE_TYPE, "", BinaryUiNode::TYPE_TRUE},     {csb::STRING_TYPE, "0", BinaryUiNode::TYPE_STRING},
        {csb::NUMBER_TYPE, "0", BinaryUiNode::TYPE_NUMBER},
    };
    // Each case goes through both record forms, a member of an object and a plain array element.
    // The text alone decides a boolean's truth: FALSE_TYPE with "" gives TYPE_TRUE, and TRUE_TYPE
    // with "0.5" gives TYPE_FALSE.
    for (const Case& c : cases) {
        csb::Node member = csb::text("member", c.text);
        member.type = c.type;
        csb::Node element = member;
        const Bytes file = csb::write(csb::object("", "Kind", {member, csb::array("list", {element})}));
        BinaryUiLoader loader;
        ASSERT_TRUE(loader.readData(file.data(), file.size()));
        const BinaryUiNode* members = loader.getRootNode()->getChildren(&loader);
        EXPECT_EQ(members[0].getType(&loader), c.expected) << "member " << c.type << " " << c.text;
        const BinaryUiNode* plain = members[1].getChildren(&loader);
        EXPECT_EQ(plain->getType(&loader), c.expected) << "plain value " << c.type << " " << c.text;
        // The plain value's second word holds its type, yet it must report no children and a null
        // children pointer.
        EXPECT_EQ(plain->getChildCount(), 0);
        EXPECT_EQ(plain->getChildren(&loader), nullptr);
    }
}

TEST(BinaryUiLoader, TrueUnlessLeadingZero)
{
    // Only the first character decides: anything not starting with 0 is true, including the empty
    // text and " 0" with its leading space.
    for (const char* text : {"1", "true", "-1", "", " 0", "10"})
        EXPECT_TRUE(kazestudio::trueUnlessLeadingZero(text)) << text;
    // 10 is true above, but 00, 0.5 and 0true are false because they start with 0.
    for (const char* text : {"0", "00", "0.5", "0true"})
        EXPECT_FALSE(kazestudio::trueUnlessLeadingZero(text)) << text;
}

TEST(BinaryUiLoader, RefusesEveryTruncation)
{
    for (const bool compressed : {false, true}) {
        const Bytes file = csb::write(layoutTree(), compressed);
        // Every prefix from zero bytes up to one short of the file must be refused and leave no
        // root, so the cuts land inside the header and inside the body.
        for (size_t length = 0; length < file.size(); ++length) {
            BinaryUiLoader loader;
            EXPECT_FALSE(loader.readData(file.data(), length)) << length << (compressed ? " compressed" : " raw");
            EXPECT_EQ(loader.getRootNode(), nullptr);
        }
    }
}

// Each damage to the layout tree's raw file, refused raw and with the body compressed.
TEST(BinaryUiLoader, RefusesDamagedBodies)
{
    struct Damage
    {
        const char* what;
        std::function<void(Bytes&)> apply;
    } const damages[] = {
        {"node area beyond the body", [](Bytes& f) { put32(f, 80, get32(f, 64) + 1); }},
        {"text pool beyond the body", [](Bytes& f) { put32(f, 84, get32(f, 64) + 16); }},
        {"no room for the root", [](Bytes& f) { put32(f, 80, get32(f, 84)); }},
        {"text pool not ending a text", [](Bytes& f) { f.back() = 'x'; }},
        {"value text beyond the pool", [](Bytes& f) { put32(f, recordAt(f, 1) + 8, get32(f, 64) - get32(f, 84)); }},
        {"plain name beyond the pool", [](Bytes& f) { put32(f, recordAt(f, 6) + 12, 1u << 20); }},
        {"children beyond the nodes", [](Bytes& f) { put32(f, recordAt(f, 3) + 12, 19 * 16); }},
        {"child count beyond the nodes", [](Bytes& f) { f[recordAt(f, 9) + 4] = 5; }},
        {"children between records", [](Bytes& f) { put32(f, recordAt(f, 3) + 12, 5 * 16 + 8); }},
        {"children leading back to the root", [](Bytes& f) { put32(f, recordAt(f, 9) + 12, 0); }},
        {"children shared by two parents", [](Bytes& f) { put32(f, recordAt(f, 3) + 12, 15 * 16); }},
        {"object kind beyond the kinds", [](Bytes& f) { put16(f, recordAt(f, 0), 40); }},
        {"kind name beyond the pool", [](Bytes& f) { put32(f, kindAt(0) + 4, 1u << 20); }},
        {"attribute beyond its area", [](Bytes& f) { put16(f, recordAt(f, 10) + 2, 1000); }},
        {"attribute table beyond its area", [](Bytes& f) { put32(f, kindAt(0) + 8, 1u << 20); }},
        {"attribute name beyond the pool", [](Bytes& f) { put32(f, 88 + get32(f, 76) + 4, 1u << 20); }},
    };
    const Bytes raw = csb::write(layoutTree());
    // The damages rely on 19 records of 16 bytes: a children offset of 19 * 16 is one past the
    // last record, and 5 * 16 + 8 lands in the middle of one.
    ASSERT_EQ(get32(raw, 84) - get32(raw, 80), 19u * 16);
    // A value offset of body size minus pool offset is one past the pool's last byte. Record 9's
    // two children are 15 and 16, so a count of 5 would run to record 19. Pointing its children at
    // 0 makes the root its own descendant, and pointing textures' children at 15 gives records 15
    // and 16 two parents.
    for (const Damage& damage : damages) {
        Bytes file = raw;
        damage.apply(file);
        EXPECT_EQ(dump(file), "refused") << damage.what;
        // compressedCopy changes only how the damaged body is stored, so each check must still
        // hold after inflating.
        EXPECT_EQ(dump(compressedCopy(file)), "refused") << damage.what << ", compressed";
    }
}

TEST(BinaryUiLoader, RefusesBodiesThatDoNotInflateToTheirSize)
{
    struct Damage
    {
        const char* what;
        std::function<void(Bytes&)> apply;
    } const damages[] = {
        {"body size one short", [](Bytes& f) { put32(f, 64, get32(f, 64) - 1); }},
        {"body size one over", [](Bytes& f) { put32(f, 64, get32(f, 64) + 1); }},
        {"body size over the limit", [](Bytes& f) { put32(f, 64, BinaryUiLoader::MAX_BODY_SIZE + 1); }},
        {"compressed size beyond the file", [](Bytes& f) { put32(f, 68, get32(f, 68) + 1); }},
        {"stream cut short", [](Bytes& f) { put32(f, 68, get32(f, 68) - 1); }},
        {"stream damaged", [](Bytes& f) { f[88 + 10] ^= 0x55; }},
    };
    const Bytes compressed = csb::write(layoutTree(), true);
    // The undamaged stream must read first, so each refusal below comes from its damage alone.
    ASSERT_EQ(dump(compressed), kLayoutDump);
    // The body size must match the inflated length exactly and stay within MAX_BODY_SIZE, and the
    // stream length may not exceed the bytes present; the last damage flips bits in byte 10 of the
    // stream.
    for (const Damage& damage : damages) {
        Bytes file = compressed;
        damage.apply(file);
        EXPECT_EQ(dump(file), "refused") << damage.what;
    }
    // A raw body as long as its file announces, and no longer.
    Bytes raw = csb::write(layoutTree());
    // A raw body's size at 64 must match the bytes after the header, so one more than are there is
    // refused.
    put32(raw, 64, get32(raw, 64) + 1);
    EXPECT_EQ(dump(raw), "refused");
}

} // namespace
