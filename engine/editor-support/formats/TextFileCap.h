#pragma once

#include <cstddef>

namespace kazestudio {

// The most bytes an editor file in a text form may hold (JSON layouts, armature data in XML or
// JSON, scene component descriptions): such a reader parses the whole file into a document of up
// to fifteen times its size before it reads a node of it, so a larger file is refused before it
// is read, as the binary container refuses a body past its 128 MiB. The editor writes these files
// in kilobytes; a scene of several hundred widgets or an armature of a few hundred bones is well
// under a megabyte.
constexpr size_t MAX_TEXT_FILE_SIZE = size_t(16) << 20;

} // namespace kazestudio
