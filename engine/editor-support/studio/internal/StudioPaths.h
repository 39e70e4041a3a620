#pragma once

#include <string>

namespace kazestudio {

// LOCAL STAND-IN, to be replaced by the engine's shared helper for file names read from data
// files (it keeps TMXMapInfo::pathInsideMap's rule, which this repeats): `name` joined to
// `folder` (empty, or ending in '/'), or the empty text when the name is empty, absolute, or
// climbs out of the folder through "..". Every file name that an armature file or a component
// description names goes through here.
std::string pathInsideFolder(const std::string& folder, const std::string& name);

} // namespace kazestudio
