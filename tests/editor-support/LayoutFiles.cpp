/*
 * Builds test layouts as csb Node trees and loads them in each of three serialized forms through
 * the studio loaders. widget, resource and layout assemble nodes with the keys the loader reads.
 * load turns a tree into JSON text through json, write and quote, or into csb bytes, compressed or
 * not, and hands the result to the matching loader.
 */
#include "editor-support/LayoutFiles.h"

#include "editor-support/studio/internal/LayoutLoading.h"

#include <cstdio>

namespace layoutfiles {

const std::vector<Form>& allForms()
{
    // Tests that loop over allForms run in this order: JSON, binary, then compressed binary.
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

namespace {

void quote(const std::string& text, std::string& out)
{
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

void write(const Node& node, std::string& out)
{
    switch (node.type) {
    case csb::OBJECT_TYPE:
    case csb::ARRAY_TYPE: {
        // Objects and arrays share one loop; only objects write each child's quoted key and a
        // colon.
        const bool object = node.type == csb::OBJECT_TYPE;
        out += object ? '{' : '[';
        for (size_t i = 0; i < node.children.size(); ++i) {
            if (i)
                out += ',';
            if (object) {
                quote(node.children[i].key, out);
                out += ':';
            }
            write(node.children[i], out);
        }
        out += object ? '}' : ']';
        break;
    }
    case csb::STRING_TYPE: quote(node.text, out); break;
    // Numbers are kept as text and copied verbatim, so resourceType 1 is written as the digits 1.
    case csb::NUMBER_TYPE: out += node.text; break;
    case csb::TRUE_TYPE: out += "true"; break;
    case csb::FALSE_TYPE: out += "false"; break;
    // Any other node type is written as null.
    default: out += "null"; break;
    }
}

} // namespace

std::string json(const Node& root)
{
    std::string out;
    write(root, out);
    return out;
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
    // Renaming the key lets any widget tree become the layout's widgetTree member.
    tree.key = "widgetTree";
    std::vector<Node> members = {csb::text("version", version), std::move(tree)};
    for (Node& member : extra)
        members.push_back(std::move(member));
    return csb::object("", "layout", std::move(members));
}

kaze::ui::Widget* load(const Node& root, Form form, const std::string& fileName)
{
    if (form == Form::JSON) {
        const std::string text = json(root);
        return kazestudio::loadLayoutFromJsonText(text.data(), text.size(), fileName);
    }
    // The second argument selects compression.
    const std::vector<unsigned char> bytes = csb::write(root, form == Form::BINARY_COMPRESSED);
    return kazestudio::loadLayoutFromBinaryData(bytes.data(), bytes.size(), fileName, fileName);
}

} // namespace layoutfiles
