/*
 * Builds armature test data as a Tree of ordered, keyed values and serialises it. writeJson walks
 * the tree into compact JSON text. csbNode maps the tree onto the csb writer's node kinds for the
 * binary form. chainArmatureXml writes matching XML straight into a stream. The constructor
 * helpers store numbers already formatted as text and booleans as "1" or "0", so the writers only
 * copy or compare strings. chainArmature and chainArmatureXml share parentOf, so both forms
 * describe the same bone chains.
 */
#include "support/ArmatureFiles.h"

#include <cstdio>
#include <sstream>

namespace armaturefiles {

namespace {

std::string numberText(double value)
{
    char buffer[64];
    // %.9g keeps nine significant digits, which is enough for any float. For example, 0.1 * 3 is
    // written as 0.3 rather than 0.30000000000000004.
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    return buffer;
}

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        // Only the quote and the backslash get a backslash in front; every other byte is copied
        // unchanged.
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

void writeJson(const Tree& tree, std::string& out)
{
    switch (tree.kind) {
    case Tree::OBJECT:
    case Tree::ARRAY: {
        const bool isObject = tree.kind == Tree::OBJECT;
        out += isObject ? '{' : '[';
        for (size_t i = 0; i < tree.children.size(); ++i) {
            if (i > 0)
                out += ',';
            if (isObject)
                out += quoted(tree.children[i].key) + ':';
            writeJson(tree.children[i], out);
        }
        out += isObject ? '}' : ']';
        break;
    }
    // A number's value is already text from numberText, so it goes out unquoted.
    case Tree::NUMBER: out += tree.value; break;
    case Tree::TEXT: out += quoted(tree.value); break;
    // Any stored value other than "1" is written as false.
    case Tree::BOOL: out += tree.value == "1" ? "true" : "false"; break;
    }
}

csb::Node csbNode(const Tree& tree)
{
    switch (tree.kind) {
    case Tree::OBJECT: {
        std::vector<csb::Node> members;
        for (const Tree& child : tree.children)
            members.push_back(csbNode(child));
        // Objects of one member list share a kind; the key names it well enough.
        std::string kind = "K";
        for (const Tree& child : tree.children)
            kind += "_" + child.key;
        return csb::object(tree.key, kind, members);
    }
    case Tree::ARRAY: {
        std::vector<csb::Node> elements;
        for (const Tree& child : tree.children)
            elements.push_back(csbNode(child));
        return csb::array(tree.key, elements);
    }
    case Tree::NUMBER: return csb::number(tree.key, tree.value);
    case Tree::TEXT: return csb::text(tree.key, tree.value);
    case Tree::BOOL: return csb::flag(tree.key, tree.value == "1");
    }
    // This is reached only for a kind outside the enum, which becomes a null node under the same
    // key.
    return csb::null(tree.key);
}

} // namespace

Tree object(const std::string& key, std::vector<Tree> members)
{
    // Array elements and top-level objects pass an empty key. A container's value string stays
    // empty, because only its children carry data.
    return {Tree::OBJECT, key, "", std::move(members)};
}

Tree array(const std::string& key, std::vector<Tree> elements)
{
    return {Tree::ARRAY, key, "", std::move(elements)};
}

Tree number(const std::string& key, double value)
{
    return {Tree::NUMBER, key, numberText(value), {}};
}

Tree text(const std::string& key, const std::string& value)
{
    return {Tree::TEXT, key, value, {}};
}

Tree boolean(const std::string& key, bool value)
{
    return {Tree::BOOL, key, value ? "1" : "0", {}};
}

std::string toJson(const Tree& tree)
{
    std::string out;
    writeJson(tree, out);
    return out;
}

std::vector<unsigned char> toCsb(const Tree& tree)
{
    return csb::write(csbNode(tree));
}

std::string toCsbText(const Tree& tree)
{
    const std::vector<unsigned char> bytes = toCsb(tree);
    return std::string(bytes.begin(), bytes.end());
}

Tree armature(const std::string& name, double version, std::vector<Tree> bones)
{
    return object("", {text("__type", "ArmatureData"), number("version", version), text("name", name),
                       array("bone_data", std::move(bones))});
}

Tree spriteDisplay(const std::string& name, std::vector<Tree> skin)
{
    return object("", {text("name", name), number("displayType", 0), array("skin_data", {object("", std::move(skin))})});
}

namespace {

std::string parentOf(int bone)
{
    // Bones whose index is a multiple of 5 are roots with an empty parent; every other bone hangs
    // from the bone before it. For example, with 7 bones, b1 to b4 chain from b0, b5 is a new
    // root, and b6 hangs from b5.
    return bone % 5 == 0 ? std::string() : "b" + std::to_string(bone - 1);
}

} // namespace

Tree chainArmature(const std::string& name, int bones, int frames)
{
    std::vector<Tree> boneData;
    std::vector<Tree> tracks;
    // Keyframes are 10 apart (fi = 0, 10, 20, ...), so the movement lasts frames * 10. With 3
    // frames, the duration is 30.
    const int duration = frames * 10;
    for (int i = 0; i < bones; ++i) {
        const std::string bone = "b" + std::to_string(i);
        // A root's x is its index and a child's x is 20. z is the bone index. The display names
        // cycle through part0.png to part7.png.
        boneData.push_back(object("", {text("name", bone), text("parent", parentOf(i)), number("x", i % 5 == 0 ? i : 20),
                                       number("y", 0), number("z", i),
                                       array("display_data", {spriteDisplay("part" + std::to_string(i % 8) + ".png",
                                                                            {number("x", 0), number("y", 0)})})}));
        std::vector<Tree> keyframes;
        // Per keyframe f, kX and kY grow by 0.1, x equals f, and twE cycles through 0, 1 and 2.
        for (int f = 0; f < frames; ++f)
            keyframes.push_back(object("", {number("fi", f * 10), number("dI", 0), number("kX", 0.1 * f),
                                            number("kY", 0.1 * f), number("x", f), number("twE", f % 3)}));
        tracks.push_back(object("", {text("name", bone), number("dl", 0), array("frame_data", std::move(keyframes))}));
    }
    // dr and drTW both equal the full duration, and lp is true, so the single movement "walk"
    // loops.
    Tree movement = object("", {text("name", "walk"), number("dr", duration), number("to", 6), number("drTW", duration),
                                boolean("lp", true), number("twE", 0), array("mov_bone_data", std::move(tracks))});
    // texture_data is written as an empty array.
    return object("", {number("content_scale", 1),
                       array("armature_data", {armature(name, 0.3, std::move(boneData))}),
                       array("animation_data", {object("", {text("name", name), array("mov_data", {movement})})}),
                       array("texture_data", {})});
}

std::string chainArmatureXml(const std::string& name, int bones, int frames)
{
    std::ostringstream out;
    // Root bones get no parent attribute, because parentOf returns an empty string for them.
    out << "<skeleton version=\"2.0\">\n<armatures><armature name=\"" << name << "\">\n";
    for (int i = 0; i < bones; ++i) {
        out << "<b name=\"b" << i << "\"";
        if (!parentOf(i).empty())
            out << " parent=\"" << parentOf(i) << "\"";
        out << " z=\"" << i << "\"><d name=\"part" << i % 8 << ".png\"/></b>\n";
    }
    out << "</armature></armatures>\n<animations><animation name=\"" << name << "\">\n";
    // The movement attributes mirror the JSON duration, but twE here is written as the text "NaN".
    out << "<mov name=\"walk\" dr=\"" << frames * 10 << "\" to=\"6\" drTW=\"" << frames * 10 << "\" lp=\"1\" twE=\"NaN\">\n";
    for (int i = 0; i < bones; ++i) {
        out << "<b name=\"b" << i << "\" sc=\"1\" dl=\"0\">";
        for (int f = 0; f < frames; ++f)
            out << "<f kaze_x=\"" << f << "\" kaze_y=\"0\" kX=\"" << 5 * f << "\" kY=\"" << 5 * f
                << "\" cX=\"1\" cY=\"1\" dr=\"10\" dI=\"0\" z=\"" << i << "\"/>";
        out << "</b>\n";
    }
    out << "</mov></animation></animations>\n<TextureAtlas>";
    // Eight SubTexture entries, part0 to part7, match the i % 8 display names of the bones. Each
    // is 4 x 4 with kaze_pX and kaze_pY of 2.
    for (int i = 0; i < 8; ++i)
        out << "<SubTexture name=\"part" << i << "\" kaze_pX=\"2\" kaze_pY=\"2\" width=\"4\" height=\"4\"/>";
    out << "</TextureAtlas>\n</skeleton>\n";
    return out.str();
}

} // namespace armaturefiles
