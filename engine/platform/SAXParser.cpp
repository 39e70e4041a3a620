/*
 * Parses a whole XML buffer into a tinyxml2 document, then walks that document with a visitor that
 * turns element entries, element exits and text nodes into delegator calls, in document order.
 * Declarations, comments and unknown markup are visited but report nothing. parse clears and
 * refills _error on each call, and parseFile reads that message right after calling it to build
 * its refusal. A delegator must be set before either parse call; init does nothing.
 */
#include "platform/SAXParser.h"

#include "base/FileRefusal.h"
#include "platform/FileUtils.h"

#include <climits>
#include <cstring>
#include <tinyxml2.h>
#include <vector>

namespace kaze {

// Walks a parsed document and reports it to the parser's delegator.
class XmlSaxHander : public tinyxml2::XMLVisitor
{
public:
    XmlSaxHander(SAXParser* parser, SAXDelegator* delegator)
        : _parser(parser)
        , _delegator(delegator)
    {
    }

    bool VisitEnter(const tinyxml2::XMLDocument&) override { return true; }
    bool VisitExit(const tinyxml2::XMLDocument&) override { return true; }

    // _attributes is rebuilt and reused for every element, so the array passed on is valid only
    // during startElement. Its name and value pointers point into the document.
    bool VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute* attribute) override
    {
        _attributes.clear();
        for (; attribute != nullptr; attribute = attribute->Next()) {
            _attributes.push_back(attribute->Name());
            _attributes.push_back(attribute->Value());
        }
        _attributes.push_back(nullptr);
        _delegator->startElement(_parser, element.Value(), _attributes.data());
        return true;
    }

    bool VisitExit(const tinyxml2::XMLElement& element) override
    {
        _delegator->endElement(_parser, element.Value());
        return true;
    }

    bool Visit(const tinyxml2::XMLDeclaration&) override { return true; }

    bool Visit(const tinyxml2::XMLText& text) override
    {
        const char* value = text.Value();
        const size_t length = std::strlen(value);
        // The delegator takes an int length, so very long text is reported cut to INT_MAX bytes
        // rather than wrapped to a negative count.
        _delegator->textHandler(_parser, value, length > INT_MAX ? INT_MAX : static_cast<int>(length));
        return true;
    }

    bool Visit(const tinyxml2::XMLComment&) override { return true; }
    bool Visit(const tinyxml2::XMLUnknown&) override { return true; }

private:
    SAXParser* _parser;
    SAXDelegator* _delegator;
    std::vector<const char*> _attributes;
};

SAXParser::SAXParser() = default;

SAXParser::~SAXParser() = default;

bool SAXParser::init(const char* /*encoding*/)
{
    return true;
}

void SAXParser::setDelegator(SAXDelegator* delegator)
{
    _delegator = delegator;
}

bool SAXParser::parse(const char* xmlData, size_t dataLength)
{
    _error.clear();
    if (_delegator == nullptr || xmlData == nullptr || dataLength == 0)
        return false;
    // Whitespace is kept as written so that text nodes reach the delegator unchanged.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    const tinyxml2::XMLError result = document.Parse(xmlData, dataLength);
    if (result != tinyxml2::XML_SUCCESS)
        _error = std::string(tinyxml2::XMLDocument::ErrorIDToName(result)) + " at line "
                 + std::to_string(document.ErrorLineNum());
    // Whatever the parser kept is still reported, but a document that did not parse to its
    // end is not a success.
    XmlSaxHander handler(this, _delegator);
    const bool walked = document.Accept(&handler);
    return walked && result == tinyxml2::XML_SUCCESS;
}

bool SAXParser::parseFile(const std::string& filename)
{
    _error.clear();
    FileUtils* files = FileUtils::getInstance();
    FileReading reading("SAXParser", files->fullPathForFilename(filename));
    // A missing delegator is refused before the file is read at all.
    if (_delegator == nullptr)
        return reading.refuse("the parser has no delegator to replay it to");
    const Data data = files->readFileData(filename, reading);
    if (data.isNull())
        return false;
    if (parse(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize())))
        return true;
    // The "no document" wording covers a failed parse that left no error text.
    return reading.refuse("it is not well-formed XML (" + (_error.empty() ? std::string("no document") : _error) + ")");
}

} // namespace kaze
