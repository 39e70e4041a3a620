/*
 * Tests reading and writing property lists. It covers files in XML and binary form, reached
 * through the file utilities and also through PropertyList's parse functions on bytes in memory.
 * render turns a Value into a canonical string, so whole structures are compared as one text. The
 * tests cover round trips of tricky values, how each element or object kind maps to a Value kind,
 * and which kinds are dropped. They also check that damaged or hostile files come back as empty
 * containers, with exactly one log line and a lasting reason from lastFileRefusal. Writes must
 * fail without harming the old file.
 */
#include "FileFixture.h"

#include "base/ConvertUTF.h"
#include "base/FileRefusal.h"
#include "platform/FileUtils.h"
#include "platform/PropertyList.h"
#include "support/BinaryPlistWriter.h"
#include "support/LogCapture.h"
#include "support/XmlCharacters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace kaze;
using kaze::test::holdsOnlyXmlCharacters;
using kaze::test::BinaryPlistWriter;
using kaze::test::FileFixture;
using kaze::test::putBigEndian;

namespace fs = std::filesystem;

namespace {

// Gives each test the FileFixture helpers: _files, put, outside and _root.
class PropertyLists : public FileFixture
{
};

// A canonical text of a value: kinds spelled out and map keys sorted, so two values compare
// equal exactly when their texts do.
std::string render(const Value& value)
{
    // Big enough for any %.17g double plus its kind prefix.
    char number[64];
    switch (value.getType()) {
    case Value::Type::NONE:
        return "none";
    case Value::Type::BYTE:
        // A BYTE is shown by its integer value, but with a kind prefix of its own, so it never
        // equals an int.
        return "byte:" + std::to_string(value.asInt());
    case Value::Type::INTEGER:
        return "int:" + std::to_string(value.asInt());
    case Value::Type::FLOAT:
        // Nine significant digits are enough to tell any two floats apart, and seventeen for
        // doubles, so distinct values never render alike; for example 0.1f becomes
        // float:0.100000001.
        std::snprintf(number, sizeof(number), "float:%.9g", static_cast<double>(value.asFloat()));
        return number;
    case Value::Type::DOUBLE:
        std::snprintf(number, sizeof(number), "double:%.17g", value.asDouble());
        return number;
    case Value::Type::BOOLEAN:
        return value.asBool() ? "bool:true" : "bool:false";
    case Value::Type::STRING:
        // The string is inserted raw, so control characters and zero bytes survive into the
        // comparison.
        return "str:'" + value.asString() + "'";
    case Value::Type::VECTOR: {
        std::string text = "[";
        // Every element, the last included, is followed by a comma, so [int:1,] and [] stay
        // distinct.
        for (const Value& element : value.asValueVector())
            text += render(element) + ",";
        return text + "]";
    }
    case Value::Type::MAP: {
        std::vector<std::string> entries;
        for (const auto& entry : value.asValueMap())
            entries.push_back("'" + entry.first + "'=" + render(entry.second));
        // Sorting makes the text independent of the map's iteration order; the rendered entries
        // are what get sorted.
        std::sort(entries.begin(), entries.end());
        std::string text = "{";
        for (const std::string& entry : entries)
            text += entry + ",";
        return text + "}";
    }
    case Value::Type::INT_KEY_MAP:
        // The contents of int-key maps are not rendered; tests only need to know whether one is
        // there.
        return "intmap";
    }
    return "?";
}

std::string render(const ValueMap& map)
{
    return render(Value(map));
}

std::string render(const ValueVector& vector)
{
    return render(Value(vector));
}

std::vector<std::string> listFolder(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorted, so tests can compare the listing with a fixed vector.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST_F(PropertyLists, WrittenDictionaryReadsBackEqual)
{
    ValueVector inner;
    inner.push_back(Value(1));
    inner.push_back(Value("two"));
    inner.push_back(Value(ValueVector()));
    inner.push_back(Value(ValueMap()));
    ValueMap nested;
    nested["list"] = Value(inner);
    nested["flag"] = Value(false);

    ValueMap dict;
    dict["zero"] = Value(0);
    dict["negative"] = Value(-1);
    dict["max"] = Value(INT_MAX);
    dict["min"] = Value(INT_MIN);
    // These values sit at the edges: 5e-324 is the smallest denormal, and -0.0 must keep its sign
    // through %.17g. Infinity also has to survive the text form.
    dict["tenth"] = Value(0.1);
    dict["huge"] = Value(1e300);
    dict["tiny"] = Value(5e-324);
    dict["negative zero"] = Value(-0.0);
    dict["infinite"] = Value(std::numeric_limits<double>::infinity());
    dict["true"] = Value(true);
    dict["empty"] = Value("");
    dict["spaces"] = Value("  ");
    dict["whitespace"] = Value("\t\n \r");
    dict["crlf"] = Value("a\r\nb\rc");
    // Markup characters and an embedded ]]> must be escaped or wrapped so that the XML still
    // parses.
    dict["markup"] = Value("<&>\"' ]]>");
    dict["padded"] = Value(" lead and trail ");
    // Multi-byte UTF-8, including a four-byte sequence outside the Basic Multilingual Plane.
    dict["unicode"] = Value("\xe5\x86\x86 \xf0\xa5\x9d\xb1");
    dict["control"] = Value("\x01\x1f");
    // An empty key and a blank key are distinct entries and must not collapse into one.
    dict[""] = Value("empty key");
    dict["  "] = Value("blank key");
    dict["<k&>"] = Value("markup key");
    dict["nested"] = Value(nested);

    const std::string path = _files->getWritablePath() + "progress.plist";
    ASSERT_TRUE(_files->writeToFile(dict, path));
    // The dictionary is written and read back, then compared as canonical text, which covers every
    // nested value at once.
    EXPECT_EQ(render(_files->getValueMapFromFile(path)), render(dict));
    // Only the file itself is left behind: the temporary one was renamed over it. (The folder
    // may also hold the settings store of other tests.)
    std::vector<std::string> written;
    // Only names starting with progress.plist are kept, so a leftover temporary file named after
    // the target would show up here.
    for (const std::string& name : listFolder(_files->getWritablePath()))
        if (name.rfind("progress.plist", 0) == 0)
            written.push_back(name);
    EXPECT_EQ(written, std::vector<std::string>{"progress.plist"});

    // FLOAT has no kind of its own in a plist: it comes back as a DOUBLE of the same float.
    ValueMap floats;
    floats["half"] = Value(0.5f);
    floats["tenth"] = Value(0.1f);
    ASSERT_TRUE(_files->writeToFile(floats, path));
    const ValueMap back = _files->getValueMapFromFile(path);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back.at("half").getType(), Value::Type::DOUBLE);
    // A float widened to double narrows back to the same float exactly, so the comparison with
    // 0.5f and 0.1f can be exact.
    EXPECT_EQ(back.at("half").asFloat(), 0.5f);
    EXPECT_EQ(back.at("tenth").asFloat(), 0.1f);
}

TEST_F(PropertyLists, EveryStringAndKeyReadsBackExactlyInAValidDocument)
{
    std::vector<std::string> hostile = {
        "",
        "\v",
        "\f",
        "\v\f",
        " \f ",
        "\t\v\n\f\r ",
        "\x7f",
        std::string("\0", 1),
        std::string("a\0b", 3),
        "\xef\xbf\xbe", // U+FFFE
        "\xef\xbf\xbf", // U+FFFF
        "\xef\xbf\xbd", // U+FFFD, the last of the plane XML allows
        "\xed\xa0\x80", // an encoded surrogate
        "\xc0\x80",     // an overlong NUL
        "\xf4\x90\x80\x80", // beyond U+10FFFF
        "\xff\xfe",
        "\x80",
        "\xe5\x86",     // a sequence cut short
        "ok \xe5\x86\x86\x01",
        "<!--base64-->",
        "AAAA",
        "base64",
    };
    // Adds each of the 31 control characters from 0x01 to 0x1F, both alone and between two
    // letters.
    for (int c = 1; c < 0x20; ++c) {
        hostile.push_back(std::string(1, static_cast<char>(c)));
        hostile.push_back("x" + std::string(1, static_cast<char>(c)) + "y");
    }

    // Every text as a key, as a value, and inside an array; "" and "\f" are both keys.
    ValueMap dict;
    ValueVector all;
    for (const std::string& text : hostile) {
        // Each text is both the key and the value, so a key that collapsed or changed on the way
        // back would change the entry count or the render.
        dict[text] = Value(text);
        all.push_back(Value(text));
    }
    ValueMap nested;
    nested["all"] = Value(all);
    // The leading 0x01 keeps this key apart from any hostile text that is also a key.
    dict["\x01nested"] = Value(nested);

    const std::string path = outside("hostile.plist");
    ASSERT_TRUE(_files->writeToFile(dict, path));
    const ValueMap back = _files->getValueMapFromFile(path);
    // The size check catches distinct keys that were merged on the way back, which render alone
    // could miss if the values matched.
    EXPECT_EQ(back.size(), dict.size());
    EXPECT_EQ(render(back), render(dict));
    // Whatever the input bytes, the file itself must hold only characters XML allows; the reader
    // is not trusted to tolerate them.
    EXPECT_TRUE(holdsOnlyXmlCharacters(_files->getStringFromFile(path))) << _files->getStringFromFile(path);
}

TEST_F(PropertyLists, Base64FormIsReadOnlyAfterItsComment)
{
    const struct
    {
        const char* element;
        const char* expected; // null: the document is refused
    } cases[] = {
        {"<string><!--base64-->CwE=</string>", "\v\x01"},
        {"<string><!--base64-->DA\nE=</string>", "\f\x01"},
        {"<string>CwE=</string>", "CwE="},
        {"<string>CwE=<!--base64--></string>", "CwE="},
        {"<string><!-- base64 -->CwE=</string>", "CwE="},
        {"<string><!--base64-->C=</string>", nullptr},
    };
    const std::string path = outside("base64.plist");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        // The key uses the base64 form in every case, so each document's single entry sits under
        // the key "\f".
        put(path, std::string("<plist><dict><key><!--base64-->DA==</key>") + c.element + "</dict></plist>");
        const ValueMap dict = _files->getValueMapFromFile(path);
        // Invalid base64 after the marker rejects the whole document, not just that entry.
        if (c.expected == nullptr) {
            EXPECT_TRUE(dict.empty());
            continue;
        }
        ASSERT_EQ(dict.count("\f"), 1u);
        EXPECT_EQ(dict.at("\f").asString(), c.expected);
    }
}

TEST_F(PropertyLists, EachPlistTypeBecomesItsValueKind)
{
    struct Case
    {
        const char* plist;
        const char* expected; // null: no entry
    };
    // Each value sits in a dictionary before a sentinel entry; when the sentinel is present, the
    // reader went on past the value instead of stopping.
    const Case cases[] = {
        {"<integer>5</integer>", "int:5"},
        {"<integer> -12 </integer>", "int:-12"},
        // Only the low 32 bits of a wider integer are kept.
        {"<integer>2147483648</integer>", "int:-2147483648"},
        {"<integer>4294967301</integer>", "int:5"},
        {"<integer>18446744073709551615</integer>", "int:-1"},
        {"<real>2.5</real>", "double:2.5"},
        {"<real>-1e3</real>", "double:-1000"},
        {"<real>+7</real>", "double:7"},
        {"<true/>", "bool:true"},
        {"<false/>", "bool:false"},
        {"<string>a &amp; b &#x5186;</string>", "str:'a & b \xe5\x86\x86'"},
        {"<string/>", "str:''"},
        {"<string><![CDATA[<x>]]></string>", "str:'<x>'"},
        {"<string>  keep  inner  </string>", "str:'  keep  inner  '"},
        {"<date>2024-01-01T00:00:00Z</date>", nullptr},
        {"<data>AAEC</data>", nullptr},
        {"<array><integer>1</integer><date>2024-01-01T00:00:00Z</date><data/><string>b</string></array>",
         "[int:1,str:'b',]"},
        {"<dict><key>n</key><true/><key>d</key><data>AA==</data></dict>", "{'n'=bool:true,}"},
    };
    // Each case is written to the same path and then read back.
    const std::string path = outside("case.plist");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plist);
        put(path, std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                              "  <key>k</key>\n  ")
                      + c.plist + "\n  <key>sentinel</key><string>s</string>\n</dict>\n</plist>\n");
        const ValueMap dict = _files->getValueMapFromFile(path);
        // Even when k has no entry, the rest of the document is still read.
        EXPECT_EQ(dict.count("sentinel"), 1u);
        if (c.expected == nullptr)
            EXPECT_EQ(dict.count("k"), 0u);
        else
            EXPECT_EQ(dict.count("k") ? render(dict.at("k")) : "absent", c.expected);
    }

    // A bare root without the plist element, and a repeated key: the later value wins.
    put(path, "<dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer></dict>");
    // With the key repeated, the second value replaces the first.
    EXPECT_EQ(render(_files->getValueMapFromFile(path)), "{'a'=int:2,}");

    // Relative names are resolved like any other file.
    put("sheets/ui.plist", "<plist><array><string>x</string><real>0.25</real></array></plist>");
    // ui.plist is found only through the search path, which shows that plist names are resolved
    // like any other file.
    _files->setSearchPaths({"sheets"});
    EXPECT_EQ(render(_files->getValueVectorFromFile("ui.plist")), "[str:'x',double:0.25,]");
}

TEST_F(PropertyLists, DamagedOrHostileFilesGiveEmptyContainers)
{
    const std::string good = "<plist><dict><key>a</key><integer>1</integer></dict></plist>";
    std::string deep;
    // Three hundred nested arrays, well past any nesting cap, so the reader must stop rather than
    // recurse without bound.
    for (int i = 0; i < 300; ++i)
        deep += "<array>";
    for (int i = 0; i < 300; ++i)
        deep += "</array>";

    const std::string documents[] = {
        "",
        "not xml at all",
        good.substr(0, good.size() / 2),
        "bplist00\x01\x02\x03",
        "<plist/>",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><string>x</string></dict></plist>",
        "<plist><dict><key>a</key><key>b</key><true/></dict></plist>",
        "<plist><dict><key>a</key><unknown/></dict></plist>",
        "<plist><dict><key>a</key><integer>12abc</integer></dict></plist>",
        "<plist><dict><key>a</key><integer></integer></dict></plist>",
        "<plist><dict><key>a</key><integer>-99999999999999999999</integer></dict></plist>",
        "<plist><dict><key>a</key><integer>99999999999999999999</integer></dict></plist>",
        "<plist><dict><key>a</key><real>1.5.5</real></dict></plist>",
        "<plist><dict><key>a</key><real>1,5</real></dict></plist>",
        "<plist><dict><key>a</key><array><unknown/></array></dict></plist>",
        "<plist><dict><key>a</key><string>x</string></dict><junk></plist>",
        std::string("<plist><dict><key>a\0b</key><true/></dict></plist>", 49),
        "<plist>" + deep + "</plist>",
    };
    const std::string path = outside("bad.plist");
    for (const std::string& document : documents) {
        SCOPED_TRACE(document);
        // The same file goes to both readers, so each document has to be refused by the map reader
        // and by the vector reader.
        put(path, document);
        LogCapture log;
        EXPECT_TRUE(_files->getValueMapFromFile(path).empty());
        EXPECT_TRUE(_files->getValueVectorFromFile(path).empty());
        // Each refusal is one line with a reason.
        EXPECT_EQ(log.count("PropertyList: " + path + " is refused: "), 2u) << log.text();
        // The path appears nowhere but in the refusal lines, so no other log line names the file.
        EXPECT_EQ(log.count(path), 2u) << log.text();
        // A refusal also leaves its reason for the caller to read afterwards.
        EXPECT_NE(lastFileRefusal().reason, "");
    }

    // The wrong root kind is no better than a damaged file.
    put(path, "<plist><array><true/></array></plist>");
    EXPECT_TRUE(_files->getValueMapFromFile(path).empty());
    // Each reader accepts only its own root kind, so the same file gives an empty map and a
    // one-element vector.
    EXPECT_EQ(_files->getValueVectorFromFile(path).size(), 1u);
    put(path, good);
    EXPECT_TRUE(_files->getValueVectorFromFile(path).empty());
    EXPECT_EQ(_files->getValueMapFromFile(path).size(), 1u);

    // Neither are files that are not there or not files.
    fs::create_directories(outside("folder.plist"));
    // A folder, a missing absolute path and a missing relative name must all give empty results,
    // without throwing.
    for (const std::string& name : {outside("folder.plist"), outside("missing.plist"), std::string("missing.plist")}) {
        EXPECT_TRUE(_files->getValueMapFromFile(name).empty()) << name;
        EXPECT_TRUE(_files->getValueVectorFromFile(name).empty()) << name;
    }
}

TEST_F(PropertyLists, KindsWithoutAPlistFormAreLeftOut)
{
    ValueMap intKeys;
    Value intKeyMap;
    // reset makes an empty map with integer keys, a kind the plist format cannot express.
    intKeyMap.reset(Value::Type::INT_KEY_MAP);
    ValueVector list;
    // Inside a list, the byte and the none value are dropped just as they are in the root, so only
    // the int survives.
    list.push_back(Value(static_cast<unsigned char>(7)));
    list.push_back(Value(2));
    list.push_back(Value());

    ValueMap dict;
    dict["int"] = Value(1);
    dict["float"] = Value(0.5f);
    dict["string"] = Value("s");
    dict["byte"] = Value(static_cast<unsigned char>(7));
    dict["none"] = Value();
    dict["intkeys"] = intKeyMap;
    dict["list"] = Value(list);

    const std::string path = outside("kinds.plist");
    ASSERT_TRUE(_files->writeToFile(dict, path));
    // Only the plist-expressible entries remain, and the float comes back as a double.
    EXPECT_EQ(render(_files->getValueMapFromFile(path)),
              "{'float'=double:0.5,'int'=int:1,'list'=[int:2,],'string'=str:'s',}");
}

TEST_F(PropertyLists, FailedWritesAreReportedAndLeaveTheOldFileWhole)
{
    ValueMap saved;
    saved["level"] = Value(3);
    const std::string folder = outside("saves");
    fs::create_directories(folder);
    const std::string path = folder + "/store.plist";
    ASSERT_TRUE(_files->writeToFile(saved, path));
    const std::string before = _files->getStringFromFile(path);
    // A directory with a plist name stands in the way of the second target below.
    fs::create_directories(folder + "/sub.plist");

    ValueMap update;
    update["level"] = Value(4);
    // The targets are a path under a regular file, a path that is a directory, a missing parent
    // folder, an empty name, and a name with a zero byte in it; each must fail without touching
    // the old file.
    const std::string targets[] = {
        path + "/child.plist", // the parent is a file
        folder + "/sub.plist", // a directory is in the way
        folder + "/missing/store.plist",
        "",
        path + std::string("\0.bak", 5),
    };
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        // Capturing stderr checks that each failure is reported as a cannot-write line.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(_files->writeToFile(update, target));
        EXPECT_NE(testing::internal::GetCapturedStderr().find("kaze: cannot write"), std::string::npos);
    }
    EXPECT_EQ(_files->getStringFromFile(path), before);
    EXPECT_TRUE(fs::is_directory(folder + "/sub.plist"));
    // No temporary file is left in the folder by any failed write.
    EXPECT_EQ(listFolder(folder), (std::vector<std::string>{"store.plist", "sub.plist"}));

    // Replacing a file keeps its permissions.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(_files->writeToFile(update, path));
    EXPECT_EQ(render(_files->getValueMapFromFile(path)), "{'level'=int:4,}");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // Masking with 07777 keeps only the permission bits and drops the file-type bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(PropertyLists, BinaryFilesReadIntoTheSameValuesAsXmlOnes)
{
    ValueVector many;
    for (int i = 0; i < 20; ++i) // more than a marker's four bits can count
        many.push_back(Value(i % 2 == 0 ? Value("even") : Value(i)));
    ValueMap inner;
    inner["many"] = Value(many);
    inner["empty list"] = Value(ValueVector());
    inner["empty dict"] = Value(ValueMap());
    inner["flag"] = Value(false);
    ValueMap dict;
    dict["zero"] = Value(0);
    dict["max"] = Value(INT_MAX);
    dict["min"] = Value(INT_MIN);
    dict["tenth"] = Value(0.1);
    dict["negative zero"] = Value(-0.0);
    dict["infinite"] = Value(std::numeric_limits<double>::infinity());
    dict["true"] = Value(true);
    dict["empty"] = Value("");
    // Strings longer than fifteen bytes need a count stored after the marker, the same case as the
    // twenty-element array.
    dict["a key longer than fifteen bytes"] = Value("a text longer than fifteen bytes");
    dict["unicode \xe5\x86\x86"] = Value("\xe5\x86\x86 \xf0\xa5\x9d\xb1 \xc3\xa9");
    dict["control"] = Value(std::string("\x01\0\x7f", 3));
    dict["nested"] = Value(inner);
    // The same inner map appears under two keys, so a writer that shares objects gives a reader
    // references to follow more than once.
    dict["again"] = Value(inner);

    // Through the files, as sprite sheets, particles and settings are read.
    const std::string xml = put("xml.plist", PropertyList::serialize(dict));
    const std::string binary = put("binary.plist", BinaryPlistWriter::write(Value(dict)));
    const ValueMap fromXml = _files->getValueMapFromFile(xml);
    ASSERT_EQ(fromXml.size(), dict.size());
    EXPECT_EQ(render(_files->getValueMapFromFile(binary)), render(fromXml));
    // A relative name reaches the same binary file through the resource root.
    EXPECT_EQ(render(_files->getValueMapFromFile("binary.plist")), render(fromXml));
    // Wide references and offsets read the same.
    BinaryPlistWriter wide;
    // Both the object-reference width and the offset width are set to 8 bytes, the widest, instead
    // of the narrow widths a small file would use.
    put("wide.plist", wide.finish(wide.add(Value(dict)), 8, 8));
    EXPECT_EQ(render(_files->getValueMapFromFile("wide.plist")), render(fromXml));

    // An array at the top is a vector, and the wrong kind at the top is refused as in XML.
    put("list.plist", BinaryPlistWriter::write(Value(many)));
    EXPECT_EQ(render(_files->getValueVectorFromFile("list.plist")), render(many));
    // As in XML, a root of the wrong kind gives the empty container.
    EXPECT_TRUE(_files->getValueMapFromFile("list.plist").empty());
    EXPECT_TRUE(_files->getValueVectorFromFile("binary.plist").empty());
}

TEST_F(PropertyLists, EachBinaryObjectKindBecomesItsValueKind)
{
    using Make = std::function<size_t(BinaryPlistWriter&)>;
    struct Case
    {
        const char* name;
        Make make;
        const char* expected; // null: no entry
    };
    // The cases build their objects with chosen byte widths, which XML cannot express.
    const Case cases[] = {
        {"1-byte integer", [](BinaryPlistWriter& w) { return w.addInteger(5, 1); }, "int:5"},
        {"2-byte integer", [](BinaryPlistWriter& w) { return w.addInteger(300, 2); }, "int:300"},
        // One to four bytes are unsigned; only the low 32 bits of any integer are kept.
        {"4-byte integer", [](BinaryPlistWriter& w) { return w.addInteger(0xFFFFFFFF, 4); }, "int:-1"},
        {"8-byte integer", [](BinaryPlistWriter& w) { return w.addInteger(4294967301, 8); }, "int:5"},
        {"8-byte negative", [](BinaryPlistWriter& w) { return w.addInteger(-12, 8); }, "int:-12"},
        {"16-byte unsigned", [](BinaryPlistWriter& w) { return w.addUnsigned(18446744073709551615u); }, "int:-1"},
        {"16-byte negative", [](BinaryPlistWriter& w) { return w.addInteger(-2, 16); }, "int:-2"},
        {"8-byte real", [](BinaryPlistWriter& w) { return w.addDouble(2.5); }, "double:2.5"},
        {"4-byte real", [](BinaryPlistWriter& w) { return w.addFloat(0.1f); }, "float:0.100000001"},
        {"true", [](BinaryPlistWriter& w) { return w.addBool(true); }, "bool:true"},
        {"false", [](BinaryPlistWriter& w) { return w.addBool(false); }, "bool:false"},
        {"ASCII", [](BinaryPlistWriter& w) { return w.addString("a & b"); }, "str:'a & b'"},
        {"empty ASCII", [](BinaryPlistWriter& w) { return w.addString(""); }, "str:''"},
        {"UTF-16", [](BinaryPlistWriter& w) { return w.addUtf16(u"\u5186 \U00025771"); },
         "str:'\xe5\x86\x86 \xf0\xa5\x9d\xb1'"},
        {"UTF-16 starting with a byte-order mark", [](BinaryPlistWriter& w) { return w.addUtf16(u"\uFEFFx"); },
         "str:'\xef\xbb\xbfx'"},
        {"date", [](BinaryPlistWriter& w) { return w.addDate(0); }, nullptr},
        {"data", [](BinaryPlistWriter& w) { return w.addData(std::string(20, 'd')); }, nullptr},
        {"array skipping dates and data",
         [](BinaryPlistWriter& w) {
             return w.addArray({w.addInteger(1), w.addDate(1), w.addData(""), w.addString("b")});
         },
         "[int:1,str:'b',]"},
        {"dict skipping data",
         [](BinaryPlistWriter& w) {
             return w.addDict({{w.addString("n"), w.addBool(true)}, {w.addString("d"), w.addData("x")}});
         },
         "{'n'=bool:true,}"},
        {"repeated key", [](BinaryPlistWriter& w) {
             const size_t key = w.addString("a");
             // The ASCII key "a" and the UTF-16 key "a" turn out to be the same key, and the later
             // entry wins.
             return w.addDict({{key, w.addInteger(1)}, {w.addUtf16(u"a"), w.addInteger(2)}});
         },
         "{'a'=int:2,}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BinaryPlistWriter writer;
        const size_t value = c.make(writer);
        const size_t top = writer.addDict({{writer.addString("k"), value}, {writer.addString("sentinel"), writer.addString("s")}});
        const std::string file = writer.finish(top);
        ValueMap dict;
        // Parses the bytes in memory, without going through the file utilities.
        ASSERT_TRUE(PropertyList::parseValueMap(file.data(), file.size(), dict));
        EXPECT_EQ(dict.count("sentinel"), 1u);
        if (c.expected == nullptr)
            EXPECT_EQ(dict.count("k"), 0u);
        else
            EXPECT_EQ(dict.count("k") ? render(dict.at("k")) : "absent", c.expected);
    }
}

TEST_F(PropertyLists, TheRootKeysThatMakeNoEntryAreListedForTheirReader)
{
    // Dates and data have no value kind: the reader of a settings store wants to say which keys
    // it cannot keep. Only the root dictionary's own keys are listed, in document order.
    const std::string xml = "<plist version=\"1.0\"><dict><key>saveTime</key><date>2024-01-01T00:00:00Z</date>"
                            "<key>n</key><integer>1</integer><key>icon</key><data>AAEC</data>"
                            "<key>inner</key><dict><key>d</key><date>2024-01-01T00:00:00Z</date></dict></dict></plist>";
    BinaryPlistWriter writer;
    const size_t inner = writer.addDict({{writer.addString("d"), writer.addDate(0)}});
    const size_t top = writer.addDict({{writer.addString("saveTime"), writer.addDate(1)},
                                       {writer.addString("n"), writer.addInteger(1)},
                                       {writer.addString("icon"), writer.addData("xyz")},
                                       {writer.addString("inner"), inner}});
    const std::string binary = writer.finish(top);
    for (const std::string& file : {xml, binary}) {
        SCOPED_TRACE(file == xml ? "XML" : "binary");
        ValueMap dict;
        std::vector<PropertyList::UnreadEntry> unread;
        ASSERT_TRUE(PropertyList::parseValueMap(file.data(), file.size(), dict, &unread));
        // The nested dictionary's only entry is a date, so it reads as {} and its key is not
        // listed as unread.
        EXPECT_EQ(render(Value(dict)), "{'inner'={},'n'=int:1,}");
        // Only the two root keys with no value kind are listed, in the order the document gives
        // them.
        ASSERT_EQ(unread.size(), 2u);
        EXPECT_EQ(unread[0].key, "saveTime");
        EXPECT_EQ(unread[0].kind, "date");
        EXPECT_EQ(unread[1].key, "icon");
        EXPECT_EQ(unread[1].kind, "data");
    }
}

TEST_F(PropertyLists, DamagedBinaryFilesAreRefusedWhole)
{
    // A sound file to damage: {"a": ["x", 1]}, objects 0 to 4 in the order added.
    BinaryPlistWriter base;
    const size_t key = base.addString("a");
    const size_t list = base.addArray({base.addString("x"), base.addInteger(1)});
    const std::string good = base.finish(base.addDict({{key, list}}));
    const size_t end = good.size();
    // The file ends in a 32-byte trailer, and before it is the offset table: one byte per object
    // for the five objects, given how small the file is. So table+4 is the offset of object 4, the
    // top dictionary.
    const size_t table = end - 32 - 5;
    ValueMap check;
    ASSERT_TRUE(PropertyList::parseValueMap(good.data(), good.size(), check));

    // Overwrites one trailer field, whose place is counted back from the end of the file, with a
    // big-endian value.
    const auto trailer = [&](size_t field, size_t width, uint64_t value) {
        std::string file = good;
        putBigEndian(file, end - field, width, value);
        return file;
    };
    // {"a": <these bytes as the last object before the offset table>}.
    const auto withObject = [](const std::string& bytes) {
        BinaryPlistWriter w;
        // Object 0 is this dictionary and object 1 its key, so reference 2 points at the raw bytes
        // added next.
        const size_t dict = w.addDict({{w.addString("a"), 2}});
        w.addRaw(bytes);
        return w.finish(dict);
    };
    // A control case: the helper with well-formed bytes must read, so any refusal below comes from
    // the bytes that were injected.
    const std::string sound = withObject("\x51x");
    ValueMap soundDict;
    ASSERT_TRUE(PropertyList::parseValueMap(sound.data(), sound.size(), soundDict));
    EXPECT_EQ(render(soundDict), "{'a'=str:'x',}");
    // A dictionary {"a": <value>} written by `make`, which may add more objects.
    const auto withValue = [](const std::function<size_t(BinaryPlistWriter&)>& make) {
        BinaryPlistWriter w;
        const size_t k = w.addString("a");
        const size_t v = make(w);
        return w.finish(w.addDict({{k, v}}));
    };

    using namespace kaze::test::bplist;
    const struct
    {
        const char* name;
        std::string file;
    } cases[] = {
        {"magic only", "bplist00"},
        {"no room for objects", "bplist00" + std::string(32, '\0')},
        {"cut short", good.substr(0, end - 1)},
        {"offset width 0", trailer(kOffsetWidth, 1, 0)},
        {"offset width 9", trailer(kOffsetWidth, 1, 9)},
        {"reference width 0", trailer(kReferenceWidth, 1, 0)},
        {"reference width 9", trailer(kReferenceWidth, 1, 9)},
        {"no objects", trailer(kObjectCount, 8, 0)},
        {"more objects than the table holds", trailer(kObjectCount, 8, 6)},
        {"an object count that overflows", trailer(kObjectCount, 8, uint64_t{1} << 62)},
        {"top object past the count", trailer(kTopObject, 8, 5)},
        {"table inside the magic", trailer(kTableOffset, 8, 8)},
        {"table in the trailer", trailer(kTableOffset, 8, end - 31)},
        {"table past the end", trailer(kTableOffset, 8, ~uint64_t{0})},
        {"offset into the magic", [&] { std::string f = good; f[table + 4] = 3; return f; }()},
        {"offset into the table", [&] { std::string f = good; f[table + 4] = static_cast<char>(table); return f; }()},
        {"offset past the end", [&] { std::string f = good; f[table + 4] = static_cast<char>(0xFF); return f; }()},
        {"reference past the objects", withValue([](BinaryPlistWriter& w) { return w.addArray({99}); })},
        {"array longer than the objects", withObject("\xAF\x10\x7F\x00\x00")},
        {"dict longer than the objects", withObject("\xD3\x00\x00\x00")},
        {"string longer than the objects", withObject("\x5F\x10\x40" "abc")},
        {"UTF-16 longer than the objects", withObject("\x63\x00\x41\x00\x42")},
        {"count that is not an integer", withObject("\x5F\x51x")},
        {"count of 16 bytes", withObject("\x5F\x14" + std::string(16, '\0'))},
        {"negative count", withObject("\x5F\x13\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF")},
        {"ASCII with a byte above 127", withObject("\x52x\x80")},
        {"UTF-16 lone high surrogate", withValue([](BinaryPlistWriter& w) { return w.addUtf16(u"x\xD800"); })},
        {"UTF-16 lone low surrogate", withValue([](BinaryPlistWriter& w) { return w.addUtf16(u"\xDC00x"); })},
        {"integer wider than 64 bits", withObject("\x14" + std::string(7, '\0') + "\x01" + std::string(8, '\0'))},
        {"integer of 32 bytes", withObject("\x15" + std::string(32, '\0'))},
        {"integer cut short", withObject("\x13\x00\x00")},
        {"real of 2 bytes", withObject("\x21\x00\x00")},
        {"real cut short", withObject("\x23\x00\x00\x00")},
        {"date cut short", withObject("\x33\x00")},
        {"data longer than the objects", withObject("\x4F\x10\x20")},
        {"null", withObject(std::string(1, '\0'))},
        {"fill", withObject("\x0F")},
        {"UID", withObject("\x80\x01")},
        {"set", withObject("\xC0")},
        {"ordered set", withObject("\xB0")},
        {"unassigned marker", withObject("\x70")},
        {"integer key", [] {
             BinaryPlistWriter w;
             return w.finish(w.addDict({{w.addInteger(1), w.addBool(true)}}));
         }()},
        {"dict key", [] {
             BinaryPlistWriter w;
             return w.finish(w.addDict({{w.addDict({}), w.addBool(true)}}));
         }()},
        {"array holding itself", [] {
             BinaryPlistWriter w;
             const size_t a = w.addArray({});
             // Makes the array's only element a reference to itself, which can only be written
             // after the array exists.
             w.setReferences(a, {a});
             return w.finish(a);
         }()},
        {"dict holding itself through an array", [] {
             BinaryPlistWriter w;
             const size_t a = w.addArray({});
             const size_t d = w.addDict({{w.addString("k"), a}});
             w.setReferences(a, {w.addBool(true), d});
             return w.finish(d);
         }()},
        // 64 arrays each holding the next twice: 2^64 values from a file of 500 bytes.
        {"shared objects that multiply", [] {
             // Each level references the one below twice, so 64 levels expand to 2^64 leaf strings
             // while the file stays small.
             BinaryPlistWriter w;
             size_t next = w.addString("leaf");
             for (int i = 0; i < 64; ++i)
                 next = w.addArray({next, next});
             return w.finish(next);
         }()},
    };
    const std::string path = outside("bad.plist");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ValueMap dict;
        ValueVector vector;
        // The binary parsers refuse each case outright, with no partial result, and the map is
        // left empty.
        EXPECT_FALSE(PropertyList::parseValueMap(c.file.data(), c.file.size(), dict));
        EXPECT_FALSE(PropertyList::parseValueVector(c.file.data(), c.file.size(), vector));
        EXPECT_TRUE(dict.empty());
        put(path, c.file);
        LogCapture log;
        EXPECT_TRUE(_files->getValueMapFromFile(path).empty());
        // A file read that is refused logs exactly one line naming the file.
        EXPECT_EQ(log.count("PropertyList: " + path + " is refused: "), 1u) << log.text();
        EXPECT_EQ(log.count(path), 1u) << log.text();
    }

    // Objects may be shared, just not without end: a string used as the key and value of a
    // thousand dictionaries reads.
    BinaryPlistWriter shared;
    const size_t text = shared.addString("shared text of some length");
    std::vector<size_t> dicts;
    // The thousand dictionaries share one string as key and value, so the file is small but
    // expands to a thousand entries. This is accepted, which shows the cap measures expansion
    // relative to file size, not sharing itself.
    for (int i = 0; i < 1000; ++i)
        dicts.push_back(shared.addDict({{text, text}}));
    const std::string sharedFile = shared.finish(shared.addArray(dicts));
    ValueVector read;
    ASSERT_TRUE(PropertyList::parseValueVector(sharedFile.data(), sharedFile.size(), read));
    EXPECT_EQ(read.size(), 1000u);

    // Nesting: binary files are refused exactly where their XML form is.
    for (const int depth : {97, 98}) {
        SCOPED_TRACE(depth);
        BinaryPlistWriter writer;
        std::string xml = "<plist>";
        size_t inner = writer.addArray({});
        // The first array is innermost; each pass wraps it once more, so depth arrays in all.
        for (int i = 1; i < depth; ++i)
            inner = writer.addArray({inner});
        for (int i = 0; i < depth; ++i)
            xml += "<array>";
        for (int i = 0; i < depth; ++i)
            xml += "</array>";
        xml += "</plist>";
        const std::string file = writer.finish(inner);
        ValueVector fromXml;
        ValueVector fromBinary;
        EXPECT_EQ(PropertyList::parseValueVector(file.data(), file.size(), fromBinary),
                  PropertyList::parseValueVector(xml.data(), xml.size(), fromXml));
        EXPECT_EQ(render(fromBinary), render(fromXml));
    }
}

// A property list the reader refuses is said in one line naming the file and why, and the
// reason stays for the caller: a damaged file, one that is not there or not a file, one past
// the readers' caps (nesting, and the values shared objects would make), one of the other kind.
TEST_F(PropertyLists, RefusedFilesAreSaidOnceWithTheirReason)
{
    std::string deepXml = "<plist>";
    BinaryPlistWriter deepWriter;
    // The initial array plus the 97 that the loop adds when i is above 0 gives 98 levels, one past
    // the binary cap, matching the 98 XML arrays.
    size_t inner = deepWriter.addArray({});
    for (int i = 0; i < 98; ++i) {
        deepXml += "<array>";
        if (i > 0)
            inner = deepWriter.addArray({inner});
    }
    for (int i = 0; i < 98; ++i)
        deepXml += "</array>";
    deepXml += "</plist>";
    BinaryPlistWriter multiplying;
    size_t next = multiplying.addString("leaf");
    for (int i = 0; i < 64; ++i)
        next = multiplying.addArray({next, next});
    BinaryPlistWriter selfHolding;
    const size_t array = selfHolding.addArray({});
    selfHolding.setReferences(array, {array});
    fs::create_directories(outside("folder.plist"));

    const struct
    {
        const char* what;
        std::string name;
        // Only whether the field is null matters: null means nothing is written, and otherwise
        // document is written even when it is empty.
        const char* bytes; // null: the file is not written
        std::string document;
        const char* reason;
    } cases[] = {
        {"not XML", "cut.plist", "", "<plist><dict><key>a</key>", "it is not well-formed XML (XML_ERROR_"},
        {"a key without a value", "key.plist", "", "<plist><dict><key>a</key></dict></plist>",
         "the key <key> (line 1) has no value"},
        {"an element that is no value", "odd.plist", "", "<plist><dict><key>a</key><odd/></dict></plist>",
         "the element <odd> (line 1) is not a property-list value"},
        {"a number that does not parse", "number.plist", "", "<plist><dict><key>a</key><integer>1x</integer></dict></plist>",
         "the integer <integer> (line 1) is not a number in range"},
        {"a damaged binary file", "damaged.plist", "", "bplist00" + std::string(40, '\0'),
         "its trailer gives offsets or references of no width from 1 to 8 bytes"},
        {"a binary container holding itself", "self.plist", "", selfHolding.finish(array), "a container holds itself"},
        {"XML nested past the cap", "deep.plist", "", deepXml, "its elements nest deeper than the XML reader goes"},
        {"binary nested past the cap", "deep.bplist", "", deepWriter.finish(inner),
         "its containers nest deeper than 97 levels"},
        {"binary values far larger than the file", "large.bplist", "", multiplying.finish(next),
         "its shared objects would make values far larger than the file"},
        {"the other root kind", "array.plist", "", "<plist><array><true/></array></plist>",
         "its root is not a dictionary"},
        {"an empty file", "empty.plist", "", "", "it is empty"},
        {"a missing file", "missing.plist", nullptr, "", "there is no such file"},
        {"a folder", "folder.plist", nullptr, "", "it is a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = outside(c.name);
        if (c.bytes != nullptr)
            put(path, c.document);
        LogCapture log;
        EXPECT_TRUE(_files->getValueMapFromFile(path).empty());
        EXPECT_EQ(log.count("PropertyList: " + path + " is refused: " + c.reason), 1u) << log.text();
        EXPECT_EQ(log.count(path), 1u) << log.text();
        // The lasting refusal records which reader refused, the full path, and a reason that
        // begins with the expected text.
        EXPECT_EQ(lastFileRefusal().reader, "PropertyList");
        EXPECT_EQ(lastFileRefusal().file, path);
        EXPECT_EQ(lastFileRefusal().reason.rfind(c.reason, 0), 0u) << lastFileRefusal().reason;
    }

    // A file read whole leaves no reason behind.
    const std::string good = put(outside("good.plist"), "<plist><dict><key>a</key><true/></dict></plist>");
    LogCapture log;
    EXPECT_EQ(_files->getValueMapFromFile(good).size(), 1u);
    // A successful read clears the refusal that the last case left behind, and logs nothing.
    EXPECT_TRUE(lastFileRefusal().empty());
    EXPECT_EQ(log.text(), "");
}
