#pragma once

#include <cstddef>
#include <string>

namespace kaze {

// The receiver of an XML document's events, in document order. ctx is the SAXParser that
// calls. atts holds name, value, name, value, ... for the element's attributes, ended by a
// null entry. Every string is valid only during the call.
class SAXDelegator
{
public:
    virtual ~SAXDelegator() {}

    virtual void startElement(void* ctx, const char* name, const char** atts) = 0;
    virtual void endElement(void* ctx, const char* name) = 0;
    virtual void textHandler(void* ctx, const char* text, int length) = 0;
};

// Parses a whole XML document and replays it to a delegator as element starts, element ends
// and texts. Declarations, comments and other markup produce nothing.
class SAXParser
{
public:
    SAXParser();
    ~SAXParser();

    // Any encoding is accepted: the document is read as UTF-8.
    bool init(const char* encoding);
    void setDelegator(SAXDelegator* delegator);

    // False when no delegator is set, or when the document is empty or malformed; a
    // malformed document may still have produced calls for the part read before the error.
    bool parse(const char* xmlData, size_t dataLength);
    // Reads the file through FileUtils, then as parse. False, with the file refused in one line
    // that names it and says why (kept for lastFileRefusal), when no delegator is set, when the
    // file is missing, empty or not a regular file, or when the document does not parse to its
    // end; a reader that reads the same file in a reading of its own gets the reason instead.
    bool parseFile(const std::string& filename);
    // Where and why the last parse stopped short ("XML_ERROR_MISMATCHED_ELEMENT at line 3");
    // empty after a document parsed to its end.
    const std::string& getError() const { return _error; }

private:
    SAXDelegator* _delegator = nullptr;
    std::string _error;
};

} // namespace kaze
