/*
 * Turns a scene component's SerializeSource, JSON or binary, into a ComponentDescription, and
 * gives the component the helpers its reading needs: a name to report it by, a checked full path
 * for a file it names, and a capped JSON file read. The JSON form is used whenever it is set. The
 * binary form is read by fixed child positions, bounded by the loader's count of records from the
 * first child. Failing steps answer a reason text, and an empty text means the description can be
 * used.
 */
#include "editor-support/components/internal/ComponentDescription.h"

#include "base/Data.h"
#include "base/FileRefusal.h"
#include "editor-support/components/SerializeSource.h"
#include "editor-support/formats/BinaryUiLoader.h"
#include "editor-support/formats/JsonAccessor.h"
#include "editor-support/formats/TextFileCap.h"
#include "platform/FileUtils.h"
#include "platform/PathInsideFolder.h"

#include <rapidjson/document.h>

#include <cstdlib>

namespace kazestudio {

const char* ComponentDescription::binaryText(int index) const
{
    // Index 0 is the first child record the source gave. For example, with binaryChildCount 7,
    // indexes 0 to 6 read texts, and 7 or -1 give null.
    return index >= 0 && index < binaryChildCount ? binaryChildren[index].getValue(loader) : nullptr;
}

std::string readComponentDescription(const SerializeSource* source, int fileDataIndex,
                                     ComponentDescription& description)
{
    if (source == nullptr)
        return "there is no description";
    if (source->json != nullptr) {
        const JsonAccessor& json = *JsonAccessor::getInstance();
        const rapidjson::Value& value = *source->json;
        // Set before any check, so a refused description still tells which form it came from.
        description.fromJson = true;
        const char* className = json.getStringValue(value, "classname", nullptr);
        if (className == nullptr)
            return "it has no \"classname\"";
        description.className = className;
        description.name = json.getStringValue(value, "name", "");
        const rapidjson::Value& fileData = json.getSubObject(value, "fileData");
        if (!json.isValid(fileData))
            return "it has no \"fileData\"";
        // path and plistFile are optional: a missing key leaves its has-flag false and its text
        // empty.
        if (const char* path = json.getStringValue(fileData, "path", nullptr)) {
            description.hasPath = true;
            description.path = path;
        }
        if (const char* plist = json.getStringValue(fileData, "plistFile", nullptr)) {
            description.hasPlist = true;
            description.plist = plist;
        }
        description.resourceType = json.getIntValue(fileData, "resourceType", -1);
        return std::string();
    }
    if (source->binary == nullptr || source->loader == nullptr)
        return "it is given in neither form";
    // The first of the component node's children: the others follow it, as far as its
    // parent's children go.
    description.loader = source->loader;
    description.binaryChildren = source->binary;
    // A record the loader does not own counts 0, so every binaryText is null and the class-name
    // check refuses it.
    description.binaryChildCount = source->loader->recordsFrom(source->binary);
    const char* className = description.binaryText(1);
    if (className == nullptr)
        return "it has no class name";
    description.className = className;
    if (const char* name = description.binaryText(2))
        description.name = name;
    // A file-data child with no records of its own counts as missing, so fields[0] below always
    // exists.
    if (fileDataIndex >= description.binaryChildCount
        || description.binaryChildren[fileDataIndex].getChildCount() == 0)
        return "it has no file data";
    const BinaryUiNode& fileData = description.binaryChildren[fileDataIndex];
    const BinaryUiNode* fields = fileData.getChildren(source->loader);
    description.hasPath = true;
    description.path = fields[0].getValue(source->loader);
    if (fileData.getChildCount() > 1) {
        description.hasPlist = true;
        description.plist = fields[1].getValue(source->loader);
    }
    if (fileData.getChildCount() > 2)
        description.resourceType = std::atoi(fields[2].getValue(source->loader));
    return std::string();
}

std::string componentReadingName(const ComponentDescription& description, const std::string& file)
{
    if (!file.empty())
        return file;
    return description.className.empty() ? std::string("a component description")
                                          : "the " + description.className + " component's description";
}

std::string componentFilePath(const std::string& name, std::string& why)
{
    // The name is checked before the empty test; only a name with no refusal is resolved through
    // the search paths.
    const std::string refusal = kaze::fileNameRefusal(name);
    if (!refusal.empty()) {
        why = refusal;
        return std::string();
    }
    return name.empty() ? std::string() : kaze::FileUtils::getInstance()->fullPathForFilename(name);
}

bool readComponentJsonFile(const std::string& fileName, rapidjson::Document& document, kaze::FileReading& reading)
{
    const kaze::Data data = kaze::FileUtils::getInstance()->readFileData(fileName, reading, MAX_TEXT_FILE_SIZE);
    if (data.isNull())
        return false;
    // refuse's answer becomes this function's; a null Data already answered false above, with
    // nothing added to the reading here.
    if (!parseJsonDocument(document, reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize())))
        return reading.refuse("it is not a JSON object or array");
    return true;
}

} // namespace kazestudio
