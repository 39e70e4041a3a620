#include "platform/PropertyList.h"

#include "base/Base64.h"
#include "base/ConvertUTF.h"
#include "base/FileRefusal.h"
#include "base/StringUtils.h"
#include "platform/internal/BinaryPropertyList.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <tinyxml2.h>
#include <vector>

namespace kaze {

namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;
using tinyxml2::XMLNode;
using tinyxml2::XMLPrinter;

enum class Outcome { Read, Skipped, Invalid };

// The comment that opens the content of a <string> or <key> whose text is the base64 form of
// its bytes: the writer's form for text XML 1.0 cannot hold. Other readers ignore the comment
// and see the base64 text, still a well-formed and valid property list.
constexpr const char* kBase64Marker = "base64";

// Keep the first reason a document is refused for, and answer false or Invalid.
bool refuseRead(std::string& why, std::string reason)
{
    if (why.empty())
        why = std::move(reason);
    return false;
}

Outcome refuseValue(std::string& why, std::string reason)
{
    refuseRead(why, std::move(reason));
    return Outcome::Invalid;
}

std::string elementNamed(const XMLElement* element)
{
    return "<" + StringUtils::escapeForMessage(element->Name()) + "> (line " + std::to_string(element->GetLineNum()) + ")";
}

// All text (and CDATA) directly inside an element.
std::string textOf(const XMLElement* element)
{
    std::string text;
    for (const XMLNode* node = element->FirstChild(); node != nullptr; node = node->NextSibling()) {
        if (node->ToText() != nullptr)
            text += node->Value();
    }
    return text;
}

// The text of a <string> or <key>, decoded when it is in base64 form; false when that form
// does not decode.
bool stringOf(const XMLElement* element, std::string& out)
{
    out = textOf(element);
    const XMLNode* first = element->FirstChild();
    if (first == nullptr || first->ToComment() == nullptr || std::strcmp(first->Value(), kBase64Marker) != 0)
        return true;
    std::string bytes(out.size() * 3 / 4 + 1, '\0');
    unsigned int length = 0;
    if (base64DecodeInto(reinterpret_cast<const unsigned char*>(out.data()), static_cast<unsigned int>(out.size()),
                         reinterpret_cast<unsigned char*>(bytes.data()), &length)
        != 0)
        return false;
    bytes.resize(length);
    out = std::move(bytes);
    return true;
}

std::string trimmed(const std::string& text)
{
    const char* space = " \t\r\n";
    const size_t first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// Integers are read at full width and then cut to their low 32 bits, as the platform's
// intValue does with a 64-bit number.
bool parseInteger(const std::string& raw, int& out)
{
    const std::string text = trimmed(raw);
    if (text.empty())
        return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(begin, &end, 10);
    if (end == begin || *end != '\0')
        return false;
    uint64_t bits = static_cast<uint64_t>(value);
    if (errno == ERANGE) {
        if (text[0] == '-')
            return false;
        errno = 0;
        const unsigned long long big = std::strtoull(begin, &end, 10);
        if (errno == ERANGE)
            return false;
        bits = big;
    }
    out = static_cast<int32_t>(static_cast<uint32_t>(bits));
    return true;
}

// Locale-independent, so a program that switched LC_NUMERIC still reads "0.5".
bool parseReal(const std::string& raw, double& out)
{
    std::string text = trimmed(raw);
    if (!text.empty() && text[0] == '+')
        text.erase(0, 1);
    if (text.empty())
        return false;
    const char* end = text.c_str() + text.size();
    const auto result = std::from_chars(text.c_str(), end, out);
    return result.ec == std::errc() && result.ptr == end;
}

Outcome readValue(const XMLElement* element, Value& out, std::string& why);

// `unread`, when given, lists the keys whose values make no entry.
bool readDict(const XMLElement* element, ValueMap& out, std::string& why,
              std::vector<PropertyList::UnreadEntry>* unread = nullptr)
{
    for (const XMLElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (std::strcmp(child->Name(), "key") != 0)
            return refuseRead(why, "a dictionary holds " + elementNamed(child) + " where a <key> belongs");
        const XMLElement* valueElement = child->NextSiblingElement();
        if (valueElement == nullptr)
            return refuseRead(why, "the key " + elementNamed(child) + " has no value");
        Value value;
        const Outcome outcome = readValue(valueElement, value, why);
        if (outcome == Outcome::Invalid)
            return false;
        std::string key;
        if (!stringOf(child, key))
            return refuseRead(why, "the key " + elementNamed(child) + " is not base64");
        if (outcome == Outcome::Read)
            out[std::move(key)] = std::move(value);
        else if (unread != nullptr)
            unread->push_back({std::move(key), valueElement->Name()});
        child = valueElement;
    }
    return true;
}

bool readArray(const XMLElement* element, ValueVector& out, std::string& why)
{
    for (const XMLElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        Value value;
        const Outcome outcome = readValue(child, value, why);
        if (outcome == Outcome::Invalid)
            return false;
        if (outcome == Outcome::Read)
            out.push_back(std::move(value));
    }
    return true;
}

Outcome readValue(const XMLElement* element, Value& out, std::string& why)
{
    const char* name = element->Name();
    if (std::strcmp(name, "string") == 0) {
        std::string text;
        if (!stringOf(element, text))
            return refuseValue(why, "the string " + elementNamed(element) + " is not base64");
        out = Value(std::move(text));
    } else if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
        out = Value(name[0] == 't');
    } else if (std::strcmp(name, "integer") == 0) {
        int number = 0;
        if (!parseInteger(textOf(element), number))
            return refuseValue(why, "the integer " + elementNamed(element) + " is not a number in range");
        out = Value(number);
    } else if (std::strcmp(name, "real") == 0) {
        double number = 0;
        if (!parseReal(textOf(element), number))
            return refuseValue(why, "the real " + elementNamed(element) + " is not a number");
        out = Value(number);
    } else if (std::strcmp(name, "dict") == 0) {
        out.reset(Value::Type::MAP);
        if (!readDict(element, out.asValueMap(), why))
            return Outcome::Invalid;
    } else if (std::strcmp(name, "array") == 0) {
        out.reset(Value::Type::VECTOR);
        if (!readArray(element, out.asValueVector(), why))
            return Outcome::Invalid;
    } else if (std::strcmp(name, "date") == 0 || std::strcmp(name, "data") == 0) {
        return Outcome::Skipped;
    } else {
        return refuseValue(why, "the element " + elementNamed(element) + " is not a property-list value");
    }
    return Outcome::Read;
}

// The document's top value: the top object of a binary property list; in XML, the single
// element inside <plist>, or a bare root element.
// `unread`, when given, lists the keys of a root dictionary whose values make no entry.
bool readRoot(const char* xml, size_t length, Value& out, std::string& why,
              std::vector<PropertyList::UnreadEntry>* unread = nullptr)
{
    if (xml == nullptr || length == 0) {
        why = "it is empty";
        return false;
    }
    if (isBinaryPropertyList(xml, length))
        return readBinaryPropertyList(xml, length, out, unread, &why);
    XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    const tinyxml2::XMLError parsed = document.Parse(xml, length);
    if (parsed == tinyxml2::XML_ELEMENT_DEPTH_EXCEEDED) {
        why = "its elements nest deeper than the XML reader goes (97 containers inside <plist>)";
        return false;
    }
    if (parsed != tinyxml2::XML_SUCCESS) {
        why = std::string("it is not well-formed XML (") + tinyxml2::XMLDocument::ErrorIDToName(parsed) + " at line "
              + std::to_string(document.ErrorLineNum()) + ")";
        return false;
    }
    const XMLElement* root = document.RootElement();
    if (root != nullptr && std::strcmp(root->Name(), "plist") == 0)
        root = root->FirstChildElement();
    if (root == nullptr) {
        why = "it holds no value";
        return false;
    }
    if (unread != nullptr && std::strcmp(root->Name(), "dict") == 0) {
        out.reset(Value::Type::MAP);
        return readDict(root, out.asValueMap(), why, unread);
    }
    return readValue(root, out, why) == Outcome::Read;
}

// The root of the document as a value of `type`, the reason in `reading` when there is none.
bool readRootOf(const char* xml, size_t length, Value::Type type, Value& root, FileReading* reading,
                std::vector<PropertyList::UnreadEntry>* unread = nullptr)
{
    std::string why;
    if (!readRoot(xml, length, root, why, unread)) {
        if (reading != nullptr)
            reading->refuse(why.empty() ? std::string("it is not a property list") : why);
        return false;
    }
    if (root.getType() == type)
        return true;
    if (reading != nullptr)
        reading->refuse(type == Value::Type::MAP ? "its root is not a dictionary" : "its root is not an array");
    return false;
}

// True when XML 1.0 can carry the text as it is: valid UTF-8 of characters its Char production
// allows (tab, line feed, carriage return, U+0020..U+D7FF, U+E000..U+FFFD, U+10000..U+10FFFF).
// Other bytes, the rest of C0 and U+FFFE/U+FFFF among them, are not even allowed as character
// references; a reader that takes them anyway, as ours does, may still drop or change them.
bool isXmlText(const std::string& text)
{
    const auto* p = reinterpret_cast<const UTF8*>(text.data());
    const UTF8* end = p + text.size();
    while (p < end) {
        const UTF8 lead = *p;
        if (lead < 0x80) {
            if (lead < 0x20 && lead != '\t' && lead != '\n' && lead != '\r')
                return false;
            ++p;
            continue;
        }
        const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (end - p < length || !isLegalUTF8(p, length))
            return false;
        if (lead == 0xEF && p[1] == 0xBF && p[2] >= 0xBE) // U+FFFE, U+FFFF
            return false;
        p += length;
    }
    return true;
}

std::string base64Encode(const std::string& bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t count = std::min<size_t>(3, bytes.size() - i);
        uint32_t group = 0;
        for (size_t j = 0; j < 3; ++j)
            group = (group << 8) | (j < count ? static_cast<unsigned char>(bytes[i + j]) : 0u);
        for (size_t j = 0; j < 4; ++j)
            text += j <= count ? alphabet[(group >> (18 - 6 * j)) & 63] : '=';
    }
    return text;
}

// Text content is written so that it reads back byte for byte. The parser turns a carriage
// return into a line feed and drops text made only of white space, so those characters go out
// as character references; text XML cannot carry goes out in base64 form (see kBase64Marker).
class PlistPrinter : public XMLPrinter
{
public:
    PlistPrinter()
        : XMLPrinter(nullptr, false)
    {
    }

    void pushTextElement(const char* element, const std::string& text)
    {
        OpenElement(element);
        if (isXmlText(text)) {
            _inText = true;
            _escapeAllWhitespace = !text.empty() && text.find_first_not_of(" \t\r\n") == std::string::npos;
            PushText(text.c_str());
            _inText = false;
            _escapeAllWhitespace = false;
        } else {
            SealElementIfJustOpened();
            Write("<!--");
            Write(kBase64Marker);
            Write("-->");
            PushText(base64Encode(text).c_str());
        }
        CloseElement();
    }

    void pushEmptyElement(const char* element)
    {
        OpenElement(element);
        CloseElement();
    }

protected:
    using XMLPrinter::Write;

    void Write(const char* data, size_t size) override
    {
        if (!_inText) {
            XMLPrinter::Write(data, size);
            return;
        }
        size_t start = 0;
        for (size_t i = 0; i < size; ++i) {
            const char c = data[i];
            const bool escape = c == '\r' || (_escapeAllWhitespace && (c == ' ' || c == '\t' || c == '\n'));
            if (!escape)
                continue;
            XMLPrinter::Write(data + start, i - start);
            const std::string reference = "&#" + std::to_string(static_cast<int>(c)) + ";";
            XMLPrinter::Write(reference.c_str(), reference.size());
            start = i + 1;
        }
        XMLPrinter::Write(data + start, size - start);
    }

private:
    bool _inText = false;
    bool _escapeAllWhitespace = false;
};

template <typename Number>
std::string shortestText(Number number)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), number);
    return std::string(buffer, result.ptr);
}

void writeValue(PlistPrinter& printer, const Value& value);

void writeDict(PlistPrinter& printer, const ValueMap& dict)
{
    // Keys in byte order, so the same settings always give the same file.
    std::vector<const ValueMap::value_type*> entries;
    entries.reserve(dict.size());
    for (const auto& entry : dict)
        entries.push_back(&entry);
    std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });

    printer.OpenElement("dict");
    for (const auto* entry : entries) {
        const Value::Type type = entry->second.getType();
        if (type == Value::Type::NONE || type == Value::Type::BYTE || type == Value::Type::INT_KEY_MAP)
            continue;
        printer.pushTextElement("key", entry->first);
        writeValue(printer, entry->second);
    }
    printer.CloseElement();
}

void writeValue(PlistPrinter& printer, const Value& value)
{
    switch (value.getType()) {
    case Value::Type::FLOAT:
        printer.pushTextElement("real", shortestText(value.asFloat()));
        break;
    case Value::Type::DOUBLE:
        printer.pushTextElement("real", shortestText(value.asDouble()));
        break;
    case Value::Type::BOOLEAN:
        printer.pushEmptyElement(value.asBool() ? "true" : "false");
        break;
    case Value::Type::INTEGER:
        printer.pushTextElement("integer", std::to_string(value.asInt()));
        break;
    case Value::Type::STRING:
        printer.pushTextElement("string", value.asString());
        break;
    case Value::Type::MAP:
        writeDict(printer, value.asValueMap());
        break;
    case Value::Type::VECTOR:
        printer.OpenElement("array");
        for (const Value& element : value.asValueVector())
            writeValue(printer, element);
        printer.CloseElement();
        break;
    default:
        // NONE, BYTE and INT_KEY_MAP have no property-list form.
        break;
    }
}

} // namespace

bool PropertyList::parseValueMap(const char* xml, size_t length, ValueMap& out, std::vector<UnreadEntry>* unread)
{
    Value root;
    std::vector<UnreadEntry> found;
    if (!readRootOf(xml, length, Value::Type::MAP, root, nullptr, unread != nullptr ? &found : nullptr))
        return false;
    out = std::move(root.asValueMap());
    if (unread != nullptr)
        *unread = std::move(found);
    return true;
}

bool PropertyList::parseValueMap(const char* xml, size_t length, ValueMap& out, FileReading& reading)
{
    Value root;
    if (!readRootOf(xml, length, Value::Type::MAP, root, &reading))
        return false;
    out = std::move(root.asValueMap());
    return true;
}

bool PropertyList::parseValueVector(const char* xml, size_t length, ValueVector& out)
{
    Value root;
    if (!readRootOf(xml, length, Value::Type::VECTOR, root, nullptr))
        return false;
    out = std::move(root.asValueVector());
    return true;
}

bool PropertyList::parseValueVector(const char* xml, size_t length, ValueVector& out, FileReading& reading)
{
    Value root;
    if (!readRootOf(xml, length, Value::Type::VECTOR, root, &reading))
        return false;
    out = std::move(root.asValueVector());
    return true;
}

std::string PropertyList::serialize(const ValueMap& dict)
{
    PlistPrinter printer;
    printer.PushHeader(false, true);
    printer.PushUnknown("DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
    printer.OpenElement("plist");
    printer.PushAttribute("version", "1.0");
    writeDict(printer, dict);
    printer.CloseElement();
    return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
}

} // namespace kaze
