#pragma once

#include <rapidjson/fwd.h>

#include <string>

namespace kaze {
class FileReading;
} // namespace kaze

namespace kazestudio {

class BinaryUiLoader;
struct BinaryUiNode;
struct SerializeSource;

// A scene component's description as its serialize reads it, from either form.
struct ComponentDescription
{
    bool fromJson = false;
    std::string className;
    // Empty when the description names none.
    std::string name;
    bool hasPath = false;
    std::string path;
    bool hasPlist = false;
    std::string plist;
    // -1 when the description gives none.
    int resourceType = -1;
    // The binary form's records, the component node's children, for the texts a component
    // reads by position: from the first child to the last.
    const BinaryUiNode* binaryChildren = nullptr;
    int binaryChildCount = 0;
    const BinaryUiLoader* loader = nullptr;

    // The text of the binary form's child `index`, or null when there is none.
    const char* binaryText(int index) const;
};

// Reads the class name, the name and the file data (child `fileDataIndex` of the binary form).
// Why the description cannot be used: it has no class name or no file data, or neither form is
// given; empty when it can.
std::string readComponentDescription(const SerializeSource* source, int fileDataIndex,
                                     ComponentDescription& description);

// What a component's reading of its description is named by: `file` (a file the description
// names, as named or resolved) when it is not empty, else the description itself ("the KZSprite
// component's description", "a component description" without a class name).
std::string componentReadingName(const ComponentDescription& description, const std::string& file);

// The full path of the file `name` that a description names: inside the scene's folder (no
// absolute name, no way out through ".."), then through the search paths. A name that leads out
// gives empty, with `why` set to the reason, which the component's reading says; empty for an
// empty name, `why` left alone.
std::string componentFilePath(const std::string& name, std::string& why);

// Reads the JSON file whole, up to MAX_TEXT_FILE_SIZE, and parses it into `document`; false,
// refusing the reading with the reason (a missing or unreadable file, one past the cap, one that
// is no JSON object or array), when it cannot.
bool readComponentJsonFile(const std::string& fileName, rapidjson::Document& document, kaze::FileReading& reading);

} // namespace kazestudio
