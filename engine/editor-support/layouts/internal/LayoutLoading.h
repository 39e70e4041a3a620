#pragma once

#include <cstddef>
#include <string>

namespace kaze::ui {
class Widget;
}

namespace kazestudio {

// The layout loads of GUIReader once the file's bytes are in, for the fuzz targets and the
// benchmark, which hand the bytes over without a file. Each is one load (internal/LayoutLoad.h)
// of the file named `fileName`, whose folder is the JSON form's `fileName`'s as given, the binary
// form's that of the file's `fullPath`; a file they cannot show is refused as GUIReader's loads
// by file refuse it, and so is a call from a thread other than the main one or a load nested too
// deep or inside a load of the same file (LayoutLoad::mayStart: that file is `fileName` for the
// JSON form, `fullPath` for the binary one).
kaze::ui::Widget* loadLayoutFromJsonText(const char* text, size_t length, const std::string& fileName);
kaze::ui::Widget* loadLayoutFromBinaryData(const unsigned char* bytes, size_t size, const std::string& fileName,
                                           const std::string& fullPath);

} // namespace kazestudio
