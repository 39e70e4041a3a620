#pragma once

#include <cstddef>
#include <string>

namespace kaze::ui {
class Widget;
}

namespace kazestudio {

// The layout loads of GUIReader once the file's bytes are in, for the fuzz targets and the
// benchmark, which hand the bytes over without a file. They set GUIReader's file path and file
// name as the loads by file do: the JSON form from `fileName` as given, the binary form from
// the file's `fullPath`.
kaze::ui::Widget* loadLayoutFromJsonText(const char* text, size_t length, const std::string& fileName);
kaze::ui::Widget* loadLayoutFromBinaryData(const unsigned char* bytes, size_t size, const std::string& fileName,
                                           const std::string& fullPath);

} // namespace kazestudio
