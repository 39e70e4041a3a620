#pragma once

// Layout files for the layout readers' tests: one tree, described with the binary writer's
// nodes, written as JSON or as a binary file (raw or compressed), and read without a file.

#include "CsbWriter.h"
#include "math/Rect.h"
#include "math/Size.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kaze::ui {
class Widget;
}

namespace layoutfiles {

using csb::Node;

enum class Form
{
    JSON,
    BINARY,
    BINARY_COMPRESSED,
};
// The three forms, for tests that read one tree in each.
const std::vector<Form>& allForms();
const char* name(Form form);

// A widget node: "classname", "options" with these members and "children".
Node widget(const std::string& className, std::vector<Node> options, std::vector<Node> children = {});
// A resource object of the options ("path", "plistFile", "resourceType", in the editor's order).
Node resource(const std::string& key, const std::string& path, int type = 0);
// A layout file's root: "version", design size 0 x 0 unless `extra` says otherwise, the tree,
// then the extra members (such as "animation").
Node layout(Node tree, std::vector<Node> extra = {}, const std::string& version = "1.2.0.0");

// The root widget read from the tree in that form as the file `fileName` (its folder is the
// one the layout's files are looked for in); null when the reader gives none.
kaze::ui::Widget* load(const Node& root, Form form, const std::string& fileName = "ui/main.json");

// Whether two sizes are equal, saying both when they are not.
inline ::testing::AssertionResult sameSize(const kaze::Size& actual, const kaze::Size& expected)
{
    if (actual.equals(expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "size " << actual.width << " x " << actual.height << ", expected "
                                         << expected.width << " x " << expected.height;
}

// Whether two rectangles (cap insets) are equal, saying both when they are not.
inline ::testing::AssertionResult sameRect(const kaze::Rect& actual, const kaze::Rect& expected)
{
    if (actual.equals(expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rect (" << actual.origin.x << ", " << actual.origin.y << ", "
                                         << actual.size.width << " x " << actual.size.height << "), expected ("
                                         << expected.origin.x << ", " << expected.origin.y << ", "
                                         << expected.size.width << " x " << expected.size.height << ")";
}

} // namespace layoutfiles
