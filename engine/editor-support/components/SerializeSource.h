#pragma once

#include <rapidjson/fwd.h>

namespace kazestudio {

class BinaryUiLoader;
struct BinaryUiNode;

// The description a scene reader hands a scene component's serialize (as its untyped pointer):
// the component's JSON object, or, in a binary file, the first of the component node's child
// records (componentNode->getChildren(loader)) with that file's loader. When the JSON
// description is set the binary one is not read. In the binary form the node's children stand by
// position, counted from that first one: 1 the class name, 2 the name, then the file data (3 for
// ComAttribute, 4 for ComAudio and ComRender) with its path (0), plist (1) and resource type (2),
// 5 ComAudio's loop flag and 6 ComRender's movement. A child past the node's last counts as
// missing.
struct SerializeSource
{
    const rapidjson::Value* json = nullptr;
    const BinaryUiNode* binary = nullptr;
    const BinaryUiLoader* loader = nullptr;
};

} // namespace kazestudio
