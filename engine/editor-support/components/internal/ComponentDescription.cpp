#include "editor-support/components/internal/ComponentDescription.h"

#include "editor-support/components/SerializeSource.h"
#include "editor-support/formats/BinaryUiLoader.h"
#include "editor-support/formats/JsonAccessor.h"
#include "platform/FileUtils.h"
#include "platform/PathInsideFolder.h"

#include <rapidjson/document.h>

#include <cstdlib>

namespace kazestudio {

const char* ComponentDescription::binaryText(int index) const
{
    return index >= 0 && index < binaryChildCount ? binaryChildren[index].getValue(loader) : nullptr;
}

bool readComponentDescription(const SerializeSource* source, int fileDataIndex, ComponentDescription& description)
{
    if (source == nullptr)
        return false;
    if (source->json != nullptr) {
        const JsonAccessor& json = *JsonAccessor::getInstance();
        const rapidjson::Value& value = *source->json;
        description.fromJson = true;
        const char* className = json.getStringValue(value, "classname", nullptr);
        if (className == nullptr)
            return false;
        description.className = className;
        description.name = json.getStringValue(value, "name", "");
        const rapidjson::Value& fileData = json.getSubObject(value, "fileData");
        if (!json.isValid(fileData))
            return false;
        if (const char* path = json.getStringValue(fileData, "path", nullptr)) {
            description.hasPath = true;
            description.path = path;
        }
        if (const char* plist = json.getStringValue(fileData, "plistFile", nullptr)) {
            description.hasPlist = true;
            description.plist = plist;
        }
        description.resourceType = json.getIntValue(fileData, "resourceType", -1);
        return true;
    }
    if (source->binary == nullptr || source->loader == nullptr)
        return false;
    // The first of the component node's children: the others follow it, as far as its
    // parent's children go.
    description.loader = source->loader;
    description.binaryChildren = source->binary;
    description.binaryChildCount = source->loader->recordsFrom(source->binary);
    const char* className = description.binaryText(1);
    if (className == nullptr)
        return false;
    description.className = className;
    if (const char* name = description.binaryText(2))
        description.name = name;
    if (fileDataIndex >= description.binaryChildCount)
        return false;
    const BinaryUiNode& fileData = description.binaryChildren[fileDataIndex];
    if (fileData.getChildCount() == 0)
        return false;
    const BinaryUiNode* fields = fileData.getChildren(source->loader);
    description.hasPath = true;
    description.path = fields[0].getValue(source->loader);
    if (fileData.getChildCount() > 1) {
        description.hasPlist = true;
        description.plist = fields[1].getValue(source->loader);
    }
    if (fileData.getChildCount() > 2)
        description.resourceType = std::atoi(fields[2].getValue(source->loader));
    return true;
}

std::string componentFilePath(const ComponentDescription& description, const std::string& name)
{
    const std::string inside = kaze::pathInsideFolder("", name, "the " + description.className + " component's description");
    return inside.empty() ? std::string() : kaze::FileUtils::getInstance()->fullPathForFilename(inside);
}

} // namespace kazestudio
