/*
 * Builds csb node trees that stand for layout files and reads them back through the in-memory
 * layout loaders, without writing the layout to a file. widget, resource and layout put members in
 * a fixed order: layout puts version first, then the tree renamed widgetTree, then any extras.
 * load turns the root into JSON text or binary bytes, compressed or not by form, and passes that
 * buffer to the matching loader.
 */
#include "editor-support/layouts/LayoutFiles.h"

#include "editor-support/layouts/internal/LayoutLoading.h"

namespace layoutfiles {

const std::vector<Form>& allForms()
{
    // A function-local static, built on the first call and shared by every caller after it, in the
    // order JSON, raw binary, compressed binary.
    static const std::vector<Form> forms = {Form::JSON, Form::BINARY, Form::BINARY_COMPRESSED};
    return forms;
}

const char* name(Form form)
{
    switch (form) {
    case Form::JSON: return "JSON";
    case Form::BINARY: return "binary";
    case Form::BINARY_COMPRESSED: return "compressed binary";
    }
    // Reached only for a value outside the three enumerators.
    return "?";
}

Node widget(const std::string& className, std::vector<Node> options, std::vector<Node> children)
{
    return csb::object("", "widget",
                       {csb::text("classname", className), csb::object("options", "options", std::move(options)),
                        csb::array("children", std::move(children))});
}

Node resource(const std::string& key, const std::string& path, int type)
{
    return csb::object(key, key,
                       {csb::text("path", path), csb::text("plistFile", ""), csb::number("resourceType", std::to_string(type))});
}

Node layout(Node tree, std::vector<Node> extra, const std::string& version)
{
    // The key the caller gave the tree is replaced, so any widget node becomes the root's
    // widgetTree member.
    tree.key = "widgetTree";
    std::vector<Node> members = {csb::text("version", version), std::move(tree)};
    for (Node& member : extra)
        members.push_back(std::move(member));
    return csb::object("", "layout", std::move(members));
}

kaze::ui::Widget* load(const Node& root, Form form, const std::string& fileName)
{
    if (form == Form::JSON) {
        const std::string text = csb::writeJson(root);
        return kazestudio::loadLayoutFromJsonText(text.data(), text.size(), fileName);
    }
    // The bool chooses compression, so BINARY and BINARY_COMPRESSED differ only here; fileName is
    // passed as both name arguments.
    const std::vector<unsigned char> bytes = csb::write(root, form == Form::BINARY_COMPRESSED);
    return kazestudio::loadLayoutFromBinaryData(bytes.data(), bytes.size(), fileName, fileName);
}

} // namespace layoutfiles
