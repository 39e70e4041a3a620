#include "editor-support/components/ComAttribute.h"

#include "base/FileRefusal.h"
#include "base/ObjectFactory.h"
#include "editor-support/components/internal/ComponentDescription.h"
#include "editor-support/formats/JsonAccessor.h"
#include "platform/FileUtils.h"

#include <rapidjson/document.h>

namespace kazestudio {

namespace {

const kaze::ObjectFactory::TypeEntry g_comAttributeEntry("ComAttribute", &ComAttribute::createInstance);

constexpr const char* kReaderName = "ComAttribute";

// Reads the whole file and parses it into the document; false, refusing the reading, when it
// does not parse.
bool parseAttributeFile(rapidjson::Document& document, const std::string& fullPath, kaze::FileReading& reading)
{
    kaze::FileUtils* files = kaze::FileUtils::getInstance();
    const std::string text = files->getStringFromFile(fullPath);
    if (parseJsonDocument(document, text.data(), text.size()))
        return true;
    return reading.refuse(text.empty() ? files->whyUnreadable(fullPath) : std::string("it is not a JSON object or array"));
}

} // namespace

ComAttribute* ComAttribute::create()
{
    auto* component = new ComAttribute();
    if (!component->init()) {
        delete component;
        return nullptr;
    }
    component->autorelease();
    return component;
}

kaze::Ref* ComAttribute::createInstance()
{
    return create();
}

ComAttribute::ComAttribute()
    : _document(std::make_unique<rapidjson::Document>())
{
    _name = "KZComAttribute";
}

ComAttribute::~ComAttribute() = default;

bool ComAttribute::serialize(void* source)
{
    ComponentDescription description;
    std::string why = readComponentDescription(static_cast<const SerializeSource*>(source), 3, description);
    if (why.empty() && !description.hasPath)
        why = "its file data has no path";
    kaze::FileReading reading(kReaderName, componentReadingName(description, description.path));
    if (!why.empty())
        return reading.refuse(why);
    if (description.resourceType != 0)
        return reading.refuse("its resource type is " + std::to_string(description.resourceType) + ", not 0 (a file)");
    setName(description.name.empty() ? description.className : description.name);
    const std::string fullPath = componentFilePath(description, description.path, why);
    if (fullPath.empty())
        return why.empty() ? reading.refuse("it names no file") : reading.refuseSaid(why);
    return parseAttributeFile(*_document, fullPath, reading);
}

bool ComAttribute::parse(const std::string& fullPath)
{
    kaze::FileReading reading(kReaderName, fullPath);
    return parseAttributeFile(*_document, fullPath, reading);
}

} // namespace kazestudio
