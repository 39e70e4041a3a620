#pragma once

#include <string>

namespace kazestudio {

// What a reader knows about the file it is reading.
struct DataReadContext
{
    // The path the file was asked for by: its records are registered under it.
    std::string filename;
    // The path up to and including its last '/' ("" without one): the folder that the file
    // names of sprite sheets and particle files are taken inside.
    std::string basePath;
    // Factor on positions (JSON and binary: the file's "content_scale").
    float contentScale = 1.0f;
    // XML: the root element's "version", the version of the tool that wrote the file.
    float toolVersion = 0.0f;
    // JSON and binary: the "version" of the armature read last from this file.
    float dataVersion = 0.1f;
};

} // namespace kazestudio
