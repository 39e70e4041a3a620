#include "editor-support/components/ComAttribute.h"

#include "base/ObjectFactory.h"
#include "editor-support/components/internal/ComponentDescription.h"
#include "editor-support/formats/JsonAccessor.h"
#include "platform/FileUtils.h"

#include <rapidjson/document.h>

namespace kazestudio {

namespace {

const kaze::ObjectFactory::TypeEntry g_comAttributeEntry("ComAttribute", &ComAttribute::createInstance);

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
    if (!readComponentDescription(static_cast<const SerializeSource*>(source), 3, description)
        || !description.hasPath)
        return false;
    if (description.resourceType != 0)
        return false;
    setName(description.name.empty() ? description.className : description.name);
    const std::string fullPath = componentFilePath(description, description.path);
    return !fullPath.empty() && parse(fullPath);
}

bool ComAttribute::parse(const std::string& fullPath)
{
    const std::string text = kaze::FileUtils::getInstance()->getStringFromFile(fullPath);
    return parseJsonDocument(*_document, text.data(), text.size());
}

} // namespace kazestudio
