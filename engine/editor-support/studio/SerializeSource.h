#pragma once

#include <rapidjson/fwd.h>

namespace kazestudio {

class BinaryUiLoader;
struct BinaryUiNode;

// The description a scene reader hands a scene component's serialize (as its untyped pointer):
// the component's JSON object, or the first child record of its node in a binary file with that
// file's loader. When the JSON description is set the binary one is not read. In the binary form
// the children stand by position: 1 the class name, 2 the name, then the file data (3 for
// ComAttribute, 4 for ComAudio and ComRender) with its path (0), plist (1) and resource type (2).
struct SerializeSource
{
    const rapidjson::Value* json = nullptr;
    const BinaryUiNode* binary = nullptr;
    const BinaryUiLoader* loader = nullptr;
};

} // namespace kazestudio
