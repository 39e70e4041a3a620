/*
 * Checks that SAXParser turns an XML buffer, or a file found through the search paths, into nested
 * start, text and end calls on a delegator, and that every failing case yields no calls at all.
 * Recorder flattens each call into one string and notes its context pointer, so a whole run can be
 * compared as one vector. File refusals are checked twice: through the captured log line and
 * through lastFileRefusal, which must agree on the reader, the file and the reason.
 */
#include "FileFixture.h"

#include "base/FileRefusal.h"
#include "platform/SAXParser.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kaze;
using kaze::test::FileFixture;

namespace {

// Writes every call down as one line of text.
class Recorder : public SAXDelegator
{
public:
    // Attributes arrive as a null-terminated array of name/value pairs, so atts must at least
    // point at a terminating null; a call for <map a="1"/> records "<map a=1>".
    void startElement(void* ctx, const char* name, const char** atts) override
    {
        contexts.push_back(ctx);
        std::string line = std::string("<") + name;
        for (; *atts != nullptr; atts += 2)
            line += std::string(" ") + atts[0] + "=" + atts[1];
        calls.push_back(line + ">");
    }
    void endElement(void* ctx, const char* name) override
    {
        contexts.push_back(ctx);
        calls.push_back(std::string("</") + name + ">");
    }
    void textHandler(void* ctx, const char* text, int length) override
    {
        contexts.push_back(ctx);
        // The text need not end in a null, so only length bytes are copied; the expected lists
        // show each run of text, with its entities and CDATA, arriving in one call.
        calls.push_back("'" + std::string(text, static_cast<size_t>(length)) + "'");
    }

    std::vector<std::string> calls;
    // Kept apart from calls so each test can check that every callback received the parser itself
    // as its context.
    std::vector<void*> contexts;
};

using Calls = std::vector<std::string>;

class SAXParserFiles : public FileFixture
{
};

} // namespace

TEST(SAXParser, ReplaysDocumentsAsNestedCalls)
{
    struct Case
    {
        std::string xml;
        bool result;
        Calls calls;
    };
    // Every failing case expects no calls, even one that opens <map> before breaking off, so
    // nothing reaches the delegator until the whole buffer has parsed. The <a/><b/> case shows a
    // second top-level element being replayed rather than refused.
    const Case cases[] = {
        {"<map a=\"1\" b=\"2\"/>", true, {"<map a=1 b=2>", "</map>"}},
        {"<?xml version=\"1.0\"?><!-- note --><map/>", true, {"<map>", "</map>"}},
        {"<map><layer name=\"x\">one<tile gid=\"3\"/>two</layer></map>",
         true,
         {"<map>", "<layer name=x>", "'one'", "<tile gid=3>", "</tile>", "'two'", "</layer>", "</map>"}},
        {"<t>a &amp; b &lt;c&gt; &#x5186;</t>", true, {"<t>", "'a & b <c> \xe5\x86\x86'", "</t>"}},
        {"<t><![CDATA[<raw> & ]]></t>", true, {"<t>", "'<raw> & '", "</t>"}},
        {"<t>  spaced  text  </t>", true, {"<t>", "'  spaced  text  '", "</t>"}},
        {"<t a=\"&quot;q&quot;\"/>", true, {"<t a=\"q\">", "</t>"}},
        // Cut off, malformed or empty documents are failures.
        {"<map><layer name=\"x\">one", false, {}},
        {"<map></layer>", false, {}},
        {"<a/><b/>", true, {"<a>", "</a>", "<b>", "</b>"}},
        {"just text", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        SAXParser parser;
        Recorder recorder;
        // init must succeed before parsing; the delegator is set after it here.
        ASSERT_TRUE(parser.init("UTF-8"));
        parser.setDelegator(&recorder);
        EXPECT_EQ(parser.parse(c.xml.data(), c.xml.size()), c.result);
        EXPECT_EQ(recorder.calls, c.calls);
        for (void* ctx : recorder.contexts)
            EXPECT_EQ(ctx, &parser);
    }
}

TEST(SAXParser, WithoutADelegatorNothingIsParsed)
{
    SAXParser parser;
    const std::string xml = "<map/>";
    // With no delegator, a buffer parse fails, and parseFile fails with the delegator reason for a
    // name that need not exist, so that check comes before any file lookup.
    EXPECT_FALSE(parser.parse(xml.data(), xml.size()));
    {
        LogCapture log;
        EXPECT_FALSE(parser.parseFile("anything.tmx"));
        EXPECT_EQ(log.count("SAXParser: anything.tmx is refused: the parser has no delegator to replay it to"), 1u)
            << log.text();
    }

    Recorder recorder;
    parser.setDelegator(&recorder);
    EXPECT_TRUE(parser.parse(xml.data(), xml.size()));
    // Clearing the delegator makes the next parse fail again; the recorder's two calls come from
    // the single parse that had a delegator.
    parser.setDelegator(nullptr);
    EXPECT_FALSE(parser.parse(xml.data(), xml.size()));
    EXPECT_EQ(recorder.calls.size(), 2u);
}

TEST_F(SAXParserFiles, ParsesFilesFoundThroughTheSearchPathsAndRefusesOthersWithAReason)
{
    put("maps/level.tmx", "<map version=\"1.0\"><layer/></map>");
    put("maps/empty.tmx", "");
    put("maps/cut.tmx", "<map version=\"1.0\"><lay");
    put("maps/mismatched.tmx", "<map><layer></map>");
    put("maps/text.tmx", "just text");
    // Putting a file inside folder.tmx makes folder.tmx a folder, for the "it is a folder" case.
    put("maps/folder.tmx/inside.tmx", "<map/>");
    _files->setSearchPaths({"maps"});

    const struct
    {
        const char* name;
        bool result;
        Calls calls;
        const char* reason; // empty for a file read to its end
    } cases[] = {
        {"level.tmx", true, {"<map version=1.0>", "<layer>", "</layer>", "</map>"}, ""},
        {"empty.tmx", false, {}, "it is empty"},
        {"cut.tmx", false, {}, "it is not well-formed XML (XML_ERROR_"},
        {"mismatched.tmx", false, {}, "it is not well-formed XML (XML_ERROR_MISMATCHED_ELEMENT at line 1)"},
        {"text.tmx", false, {}, "it is not well-formed XML (XML_ERROR_"},
        {"missing.tmx", false, {}, "there is no such file"},
        {"folder.tmx", false, {}, "it is a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SAXParser parser;
        Recorder recorder;
        parser.setDelegator(&recorder);
        LogCapture log;
        EXPECT_EQ(parser.parseFile(c.name), c.result);
        EXPECT_EQ(recorder.calls, c.calls);
        // The refusal names the full path that the search paths resolve, not the bare name that
        // was asked for.
        const std::string file = _files->fullPathForFilename(c.name);
        if (c.result) {
            // A successful parse leaves no refusal behind and logs nothing.
            EXPECT_TRUE(lastFileRefusal().empty()) << lastFileRefusal().message();
            EXPECT_EQ(log.text(), "");
            continue;
        }
        // One line, naming the reader, the file and why; the same reason kept for the caller.
        EXPECT_EQ(log.count("SAXParser: " + file + " is refused: " + c.reason), 1u) << log.text();
        // The file name occurring only once in the log means exactly one line was written for the
        // refusal.
        EXPECT_EQ(log.count(c.name), 1u) << log.text();
        EXPECT_EQ(lastFileRefusal().reader, "SAXParser");
        EXPECT_EQ(lastFileRefusal().file, file);
        // rfind from position 0 is a prefix test, which lets the cut and plain-text cases leave
        // the exact error name and line open.
        EXPECT_EQ(lastFileRefusal().reason.rfind(c.reason, 0), 0u) << lastFileRefusal().reason;
    }
}

TEST_F(SAXParserFiles, AReaderOfTheSameFileSaysTheRefusalAsItsOwn)
{
    put("maps/cut.tmx", "<map><lay");
    _files->setSearchPaths({"maps"});
    const std::string file = _files->fullPathForFilename("cut.tmx");
    LogCapture log;
    {
        // While this FileReading is alive, a refusal inside the parser is logged and stored under
        // "TMX map" instead of "SAXParser".
        FileReading map("TMX map", file);
        SAXParser parser;
        Recorder recorder;
        parser.setDelegator(&recorder);
        EXPECT_FALSE(parser.parseFile("cut.tmx"));
    }
    EXPECT_EQ(log.count("TMX map: " + file + " is refused: it is not well-formed XML (XML_ERROR_"), 1u) << log.text();
    // The name appearing only once shows that the outer reader's line replaces the parser's line
    // rather than being added to it.
    EXPECT_EQ(log.count("cut.tmx"), 1u) << log.text();
    EXPECT_EQ(lastFileRefusal().reader, "TMX map");
}
