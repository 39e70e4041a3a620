#include "platform/UserDefault.h"

#include "base/Log.h"
#include "base/Value.h"
#include "platform/FileUtils.h"
#include "platform/PlatformPaths.h"
#include "platform/UserDefaultsStore.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kaze {

namespace {

UserDefault* s_userDefault = nullptr;
std::string s_xmlFilePath;
bool s_isFilePathInitialized = false;

// Reads the whole file into text; false (errno set) when it cannot be opened or read.
bool readFile(const std::string& path, std::string& text)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    char chunk[16384];
    size_t count = 0;
    while ((count = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        text.append(chunk, count);
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    errno = error;
    return !failed;
}

// Moves every key of the legacy file into the store in one pass. The store reaches the disk
// (atomically) before the legacy file goes, so each value is on disk in one place or the other
// at every moment; a key the store already holds keeps the store's value, which is the newer
// one. A file that cannot be read or parsed is reported and left as it is.
void migrateLegacyFile(const std::string& path)
{
    std::string text;
    if (!readFile(path, text)) {
        if (errno != ENOENT)
            log("the legacy settings file %s could not be read (%s): it is left as it is", path.c_str(),
                std::strerror(errno));
        return;
    }
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    const char* problem = nullptr;
    if (text.empty())
        problem = "it is empty";
    else if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
        problem = document.ErrorStr();
    else if (document.RootElement() == nullptr)
        problem = "it has no root element";
    if (problem != nullptr) {
        log("the legacy settings file %s could not be read (%s): it is left as it is", path.c_str(), problem);
        return;
    }

    UserDefaultsStore* store = UserDefaultsStore::standard();
    for (const tinyxml2::XMLElement* element = document.RootElement()->FirstChildElement(); element;
         element = element->NextSiblingElement()) {
        // The legacy file holds text only; the getters convert it as the old file's reader did.
        const char* value = element->GetText();
        if (value != nullptr && store->valueForKey(element->Name()).getType() == Value::Type::NONE)
            store->setValue(element->Name(), Value(std::string(value)));
    }
    // The store logs its own failure; the legacy file then stays for the next run to retry.
    if (!store->synchronize())
        return;
    if (std::remove(path.c_str()) != 0)
        log("the legacy settings file %s could not be removed: %s", path.c_str(), std::strerror(errno));
}

} // namespace

UserDefault* UserDefault::getInstance()
{
    initXMLFilePath();
    if (!s_userDefault) {
        s_userDefault = new UserDefault();
        migrateLegacyFile(s_xmlFilePath);
    }
    return s_userDefault;
}

void UserDefault::destroyInstance()
{
    delete s_userDefault;
    s_userDefault = nullptr;
}

UserDefault::~UserDefault()
{
    flush();
}

void UserDefault::initXMLFilePath()
{
    if (s_isFilePathInitialized)
        return;
    s_xmlFilePath = PlatformPaths::getCachesDirectory() + "UserDefault.xml";
    s_isFilePathInitialized = true;
}

bool UserDefault::isXMLFileExist()
{
    FILE* file = std::fopen(s_xmlFilePath.c_str(), "r");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

Value UserDefault::readValue(const char* key)
{
    if (key == nullptr)
        return Value();
    return UserDefaultsStore::standard()->valueForKey(key);
}

// Texts are values moved over from the legacy file: they read as the old file's reader read them.

bool UserDefault::getBoolForKey(const char* key, bool defaultValue)
{
    const Value value = readValue(key);
    if (value.getType() == Value::Type::STRING)
        return value.asString() == "true";
    return value.getType() == Value::Type::NONE ? defaultValue : value.asBool();
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue)
{
    const Value value = readValue(key);
    if (value.getType() == Value::Type::STRING)
        return std::atoi(value.asString().c_str());
    return value.getType() == Value::Type::NONE ? defaultValue : value.asInt();
}

double UserDefault::getDoubleForKey(const char* key, double defaultValue)
{
    const Value value = readValue(key);
    if (value.getType() == Value::Type::STRING)
        return std::atof(value.asString().c_str());
    return value.getType() == Value::Type::NONE ? defaultValue : value.asDouble();
}

void UserDefault::setBoolForKey(const char* key, bool value)
{
    if (key == nullptr)
        return;
    UserDefaultsStore::standard()->setValue(key, Value(value));
}

void UserDefault::setIntegerForKey(const char* key, int value)
{
    if (key == nullptr)
        return;
    UserDefaultsStore::standard()->setValue(key, Value(value));
}

void UserDefault::setDoubleForKey(const char* key, double value)
{
    if (key == nullptr)
        return;
    UserDefaultsStore::standard()->setValue(key, Value(value));
}

bool UserDefault::flush()
{
    return UserDefaultsStore::standard()->synchronize();
}

std::string UserDefault::getWriteFailure()
{
    return UserDefaultsStore::standard()->writeFailure();
}

namespace {

// Text that is a number and nothing more (spaces around it aside), as strtol or strtod reads
// it.
bool spellsNumber(const std::string& text, bool whole, double& number)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    if (whole) {
        const long value = std::strtol(begin, &end, 10);
        number = static_cast<double>(value);
    } else {
        number = std::strtod(begin, &end);
    }
    if (end == begin || errno == ERANGE)
        return false;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')
        ++end;
    return *end == '\0';
}

bool withinInt(double number)
{
    return number == std::trunc(number) && number >= double(INT32_MIN) && number <= double(INT32_MAX);
}

} // namespace

bool UserDefault::isReadableAs(const char* key, Kind kind)
{
    const Value value = readValue(key);
    double number = 0;
    switch (value.getType()) {
    case Value::Type::NONE:
        return true;
    case Value::Type::BOOLEAN:
        return kind == Kind::BOOLEAN;
    case Value::Type::BYTE:
    case Value::Type::INTEGER:
        return kind != Kind::BOOLEAN;
    case Value::Type::FLOAT:
    case Value::Type::DOUBLE:
        // Not a number still counts as one: what it means is the caller's to decide.
        return kind == Kind::DOUBLE || (kind == Kind::INTEGER && withinInt(value.asDouble()));
    case Value::Type::STRING:
        if (kind == Kind::BOOLEAN)
            return value.asString() == "true" || value.asString() == "false";
        return spellsNumber(value.asString(), kind == Kind::INTEGER, number)
            && (kind == Kind::DOUBLE || withinInt(number));
    default:
        return false;
    }
}

void UserDefault::setAsideAsDamaged(const std::string& reason)
{
    UserDefaultsStore::standard()->setAsideAsDamaged(reason);
}

} // namespace kaze
