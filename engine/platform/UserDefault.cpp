#include "platform/UserDefault.h"

#include "base/Log.h"
#include "base/Value.h"
#include "platform/FileUtils.h"
#include "platform/PlatformPaths.h"
#include "platform/UserDefaultsStore.h"

#include <tinyxml2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace tinyxml2;

namespace kaze {

namespace {

UserDefault* s_userDefault = nullptr;
std::string s_xmlFilePath;
bool s_isFilePathInitialized = false;

} // namespace

UserDefault* UserDefault::getInstance()
{
    initXMLFilePath();
    if (!s_userDefault)
        s_userDefault = new UserDefault();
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

XMLElement* UserDefault::getXMLNodeForKey(const char* key, XMLDocument** document)
{
    *document = nullptr;
    if (!isXMLFileExist() || key == nullptr)
        return nullptr;

    const std::string text = FileUtils::getInstance()->getStringFromFile(s_xmlFilePath);
    if (text.empty()) {
        log("can not read xml file");
        return nullptr;
    }
    auto* parsed = new XMLDocument(true, PRESERVE_WHITESPACE);
    *document = parsed;
    parsed->Parse(text.data(), text.size());
    // A damaged file is left alone: saving a partly parsed document would drop the keys after
    // the damage.
    XMLElement* root = parsed->Error() ? nullptr : parsed->RootElement();
    if (!root) {
        log("read root node error");
        return nullptr;
    }
    XMLElement* element = root->FirstChildElement();
    if (!element) {
        std::remove(s_xmlFilePath.c_str());
        return nullptr;
    }
    for (; element; element = element->NextSiblingElement()) {
        if (std::strcmp(element->Name(), key) == 0)
            return element;
    }
    return nullptr;
}

void UserDefault::deleteNode(XMLDocument* document, XMLElement* node)
{
    if (document && node) {
        node->Parent()->DeleteChild(node);
        document->SaveFile(s_xmlFilePath.c_str(), false);
    }
    delete document;
}

Value UserDefault::readValue(const char* key, const std::function<Value(const char* text)>& convert)
{
    if (key == nullptr)
        return Value();
    UserDefaultsStore* store = UserDefaultsStore::standard();
    XMLDocument* document = nullptr;
    XMLElement* node = getXMLNodeForKey(key, &document);
    if (node != nullptr) {
        if (const XMLNode* text = node->FirstChild()) {
            const Value value = convert(text->Value() != nullptr ? text->Value() : "");
            store->setValue(key, value);
            if (!flush()) {
                // Not on disk yet: the legacy file keeps the key until it is.
                delete document;
                return value;
            }
        }
    }
    deleteNode(document, node);
    return store->valueForKey(key);
}

void UserDefault::removeLegacyKey(const char* key)
{
    XMLDocument* document = nullptr;
    XMLElement* node = getXMLNodeForKey(key, &document);
    deleteNode(document, node);
}

bool UserDefault::getBoolForKey(const char* key, bool defaultValue)
{
    const Value value = readValue(key, [](const char* text) { return Value(std::strcmp(text, "true") == 0); });
    return value.getType() == Value::Type::NONE ? defaultValue : value.asBool();
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue)
{
    const Value value = readValue(key, [](const char* text) { return Value(std::atoi(text)); });
    return value.getType() == Value::Type::NONE ? defaultValue : value.asInt();
}

double UserDefault::getDoubleForKey(const char* key, double defaultValue)
{
    const Value value = readValue(key, [](const char* text) { return Value(std::atof(text)); });
    return value.getType() == Value::Type::NONE ? defaultValue : value.asDouble();
}

void UserDefault::setBoolForKey(const char* key, bool value)
{
    if (key == nullptr)
        return;
    removeLegacyKey(key);
    UserDefaultsStore::standard()->setValue(key, Value(value));
}

void UserDefault::setIntegerForKey(const char* key, int value)
{
    if (key == nullptr)
        return;
    removeLegacyKey(key);
    UserDefaultsStore::standard()->setValue(key, Value(value));
}

void UserDefault::setDoubleForKey(const char* key, double value)
{
    if (key == nullptr)
        return;
    removeLegacyKey(key);
    UserDefaultsStore::standard()->setValue(key, Value(value));
}

bool UserDefault::flush()
{
    return UserDefaultsStore::standard()->synchronize();
}

} // namespace kaze
