#pragma once

#include <string>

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
// False when the description has no class name or no file data, or neither form is given.
bool readComponentDescription(const SerializeSource* source, int fileDataIndex, ComponentDescription& description);

// The full path of the file `name` that `description` names: inside the scene's folder (no
// absolute name, no way out through ".."; empty after a log line naming the component
// otherwise, see pathInsideFolder), then through the search paths.
std::string componentFilePath(const ComponentDescription& description, const std::string& name);

} // namespace kazestudio
