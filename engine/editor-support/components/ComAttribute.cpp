/*
 * Reads an attribute file named by a component description into a JSON document that the component
 * owns. serialize checks the description, opens a FileReading named after it, resolves the path
 * and hands it to readComponentJsonFile, which parses into _document. parse does the same from a
 * path given directly. The factory entry below is built at static initialisation, so the type can
 * be made by name.
 */
#include "editor-support/components/ComAttribute.h"

#include "base/FileRefusal.h"
#include "base/ObjectFactory.h"
#include "editor-support/components/internal/ComponentDescription.h"

#include <rapidjson/document.h>

namespace kazestudio {

namespace {

// Built at static initialisation, this entry lets the object factory make the component by name
// through createInstance.
const kaze::ObjectFactory::TypeEntry g_comAttributeEntry("ComAttribute", &ComAttribute::createInstance);

// serialize and parse both read under this name, so their refusals read alike in the log.
constexpr const char* kReaderName = "ComAttribute";

} // namespace

ComAttribute* ComAttribute::create()
{
    auto* component = new ComAttribute();
    // A failed init deletes the object at once; on success the caller gets an autoreleased object
    // and must retain it to keep it.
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
    // The reading is opened before any refusal, so every reason below is said under the
    // component's name and path.
    kaze::FileReading reading(kReaderName, componentReadingName(description, description.path));
    if (!why.empty())
        return reading.refuse(why);
    if (description.resourceType != 0)
        return reading.refuse("its resource type is " + std::to_string(description.resourceType) + ", not 0 (a file)");
    setName(description.name.empty() ? description.className : description.name);
    const std::string fullPath = componentFilePath(description.path, why);
    // componentFilePath may have set a reason while resolving; an empty path with no reason gets
    // the generic one.
    if (fullPath.empty())
        return reading.refuse(why.empty() ? std::string("it names no file") : why);
    return readComponentJsonFile(fullPath, *_document, reading);
}

bool ComAttribute::parse(const std::string& fullPath)
{
    kaze::FileReading reading(kReaderName, fullPath);
    return readComponentJsonFile(fullPath, *_document, reading);
}

} // namespace kazestudio
