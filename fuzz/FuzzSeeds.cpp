// Writes the seed corpus of the fuzz targets into <dir>/<kind>/: every sample image into its
// reader's folder and into image/ (the whole entry point reads them all), and a few small
// samples for the other targets.
#include "2d/ParticleTestFiles.h"
#include "CsbWriter.h"
#include "support/ArmatureFiles.h"
#include "platform/PropertyList.h"
#include "support/BinaryPlistWriter.h"
#include "support/ImageFiles.h"
#include "support/TMXFiles.h"
#include "support/TestFiles.h"

#include <zlib.h>

#include <filesystem>
#include <iostream>
#include <limits>

namespace {

// Compresses text at the best level. Window bits 15 give a zlib-wrapped stream and 31 (15 plus 16)
// a gzip-wrapped one, which the inflate seeds below use.
std::string deflated(const std::string& text, int windowBits)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // The buffer is deflateBound plus 32 spare bytes, so one Z_FINISH call can hold the whole
    // stream. It is then trimmed to total_out.
    std::string out(deflateBound(&stream, text.size()) + 32, '\0');
    // zlib's next_in field is not const-qualified, so the text's buffer is cast to fit it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

} // namespace

// Takes exactly one argument, the root folder. Any other count prints the usage line and returns
// 2.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: fuzz_seeds <directory>\n";
        return 2;
    }
    const std::filesystem::path root = argv[1];
    // The kind's folder is created on every write, so any kind name can be used without setting it
    // up first.
    const auto write = [&root](const std::string& kind, const std::string& name, const std::string& bytes) {
        std::filesystem::create_directories(root / kind);
        kaze::test::writeFileBytes(root / kind / name, bytes);
    };
    // Each sample image goes to its own reader's folder and also to image/, so the
    // whole-entry-point target sees every format.
    for (const kaze::imagefiles::SampleFile& sample : kaze::imagefiles::sampleFiles()) {
        const std::string bytes(sample.bytes.begin(), sample.bytes.end());
        write(sample.kind, sample.name, bytes);
        write("image", sample.name, bytes);
    }

    // The nested dictionary holds a list of an integer, a real and text with a CR LF line break.
    kaze::ValueMap nested;
    nested["list"] = kaze::Value(kaze::ValueVector{kaze::Value(1), kaze::Value(0.5), kaze::Value("a\r\nb")});
    kaze::ValueMap dict;
    dict["level"] = kaze::Value(3);
    dict["sound"] = kaze::Value(true);
    // Keys made of a space and a form feed, with values holding markup characters and control
    // bytes, test escaping in the serializer and the readers.
    dict[" "] = kaze::Value("<&>");
    dict["\f"] = kaze::Value("\v\x01");
    dict["nested"] = kaze::Value(nested);
    // This one serialized text is reused for the XML, SAX, zlib, gzip and container seeds.
    const std::string plist = kaze::PropertyList::serialize(dict);
    write("plist", "settings.plist", plist);
    // A handwritten plist whose root is an array, with a real and a date element, in place of a
    // dictionary.
    write("plist", "array.plist", "<plist><array><string>x</string><real>0.25</real><date>2024</date></array></plist>");
    write("sax", "settings.plist", plist);
    // Binary ones: the same settings, with wide references; and every kind of object once,
    // shared text, a 16-byte integer and a count past four bits among them.
    write("bplist", "settings", kaze::test::BinaryPlistWriter::write(kaze::Value(dict)));
    kaze::test::BinaryPlistWriter wide;
    write("bplist", "wide", wide.finish(wide.add(kaze::Value(dict)), 2, 4));
    kaze::test::BinaryPlistWriter kinds;
    // The shared string is added once and its index reused. The dictionary refers to it as key and
    // value, and the array refers to it seven times.
    const size_t shared = kinds.addString("shared");
    std::vector<size_t> elements = {kinds.addBool(true), kinds.addInteger(-7), kinds.addUnsigned(~uint64_t{0}),
                                    kinds.addFloat(0.5f), kinds.addDouble(-2.25), kinds.addDate(1.0),
                                    kinds.addData("\x01\x02"), kinds.addUtf16(u"\u5186\U0001F600"), shared,
                                    kinds.addDict({{shared, shared}}), kinds.addArray({})};
    // The first list has 11 elements, and six more shared references bring the array to 17, past
    // what four bits can count.
    for (size_t i = 0; i < 6; ++i)
        elements.push_back(shared);
    write("bplist", "kinds", kinds.finish(kinds.addArray(elements)));
    // A 4-byte real that is not a number, which reads back equal to itself.
    kaze::test::BinaryPlistWriter notANumber;
    const size_t nanKey = notANumber.addString("a");
    // A float NaN stored as a dictionary value, under a one-letter key.
    const size_t nan = notANumber.addFloat(std::numeric_limits<float>::quiet_NaN());
    write("bplist", "float-nan", notANumber.finish(notANumber.addDict({{nanKey, nan}})));
    // A format 2 sheet with a rotated frame, an offset and a source size, all given as brace
    // strings.
    write("spritesheet", "format2.plist",
          "<plist><dict><key>frames</key><dict><key>a.png</key><dict><key>frame</key><string>{{0,0},{4,2}}</string>"
          "<key>rotated</key><true/><key>offset</key><string>{1,-1}</string><key>sourceSize</key><string>{6,4}</string>"
          "</dict></dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>");
    // A format 3 sheet with a sprite size, a texture rectangle, an unrotated flag and an alias
    // list.
    write("spritesheet", "format3.plist",
          "<plist><dict><key>frames</key><dict><key>b.png</key><dict><key>spriteSize</key><string>{3,4}</string>"
          "<key>textureRect</key><string>{{1,2},{9,9}}</string><key>textureRotated</key><false/>"
          "<key>aliases</key><array><string>hero</string></array></dict></dict>"
          "<key>metadata</key><dict><key>format</key><integer>3</integer></dict></dict></plist>");
    // A sheet with no metadata dictionary at all, whose frame uses plain number keys and a
    // negative originalWidth.
    write("spritesheet", "format0.plist",
          "<plist><dict><key>frames</key><dict><key>c</key><dict><key>x</key><real>1</real><key>width</key><real>2</real>"
          "<key>originalWidth</key><integer>-4</integer></dict></dict></dict></plist>");
    // XML with both quote styles, a comment, a self-closing element, an entity and a CDATA
    // section.
    write("sax", "attributes.xml", "<?xml version=\"1.0\"?><map w=\"2\" h='3'><!-- c --><tile id=\"1\"/>t&amp;<![CDATA[x]]></map>");
    // Base64 with a newline and a space among the symbols, ending in two padding marks.
    write("base64", "text", "SGVs\nbG8s IHdvcmxkIQ==");
    // Six symbols with no padding, so the final group is incomplete.
    write("base64", "unpadded", "QUJDRA");
    write("inflate", "zlib", deflated(plist, 15));
    write("inflate", "gzip", deflated(plist, 31));
    // The container body is the same zlib stream as the zlib seed.
    const std::string body = deflated(plist, 15);
    const size_t length = plist.size();
    // Twelve fixed header bytes come first, and then the uncompressed length is appended.
    std::string container = {'K', 'Z', 'Z', '!', 0, 0, 0, 2, 0, 0, 0, 0};
    // The length is written as four bytes, most significant first. A length of 300, for example,
    // gives bytes 0, 0, 1 and 44.
    for (int shift = 24; shift >= 0; shift -= 8)
        container += static_cast<char>(length >> shift);
    write("kzz", "container", container + body);
    write("utf", "mixed", "\x40h\xc3\xa9\xe5\x86\x86\xf0\x9f\x98\x80 \xef\xbb\xbf");
    // The length 9 is given explicitly because the bytes contain zeros that would otherwise end
    // the string. The literal is split so that the hex escape before it cannot swallow the letter
    // a.
    write("utf", "utf16", std::string("\x10\xff\xfe" "a\0\x3d\xd8\x00\xde", 9));
    // Braces with a negative number, an exponent and a long fraction.
    write("braces", "rect", "{{1.5,-2},{3.25e2,4.123456789}}");
    // A hexadecimal float and a number with a leading dot.
    write("braces", "point", "{0x1p3, .5}");
    // A text font with one page, two chars, and one kerning pair whose two ids are exactly those
    // two chars.
    write("fnt_text", "font.fnt",
          "info face=\"A\" size=32 padding=1,2,3,4 spacing=1,1\n"
          "common lineHeight=37 base=29 scaleW=128 scaleH=64 pages=1\n"
          "page id=0 file=\"a.png\"\nchars count=2\n"
          "char id=65 x=64 y=32 width=20 height=24 xoffset=-1 yoffset=5 xadvance=19 page=0 chnl=15\n"
          "char id=86 x=0 y=0 width=18 height=24 xoffset=0 yoffset=5 xadvance=18 page=0 chnl=15\n"
          "kernings count=1\nkerning first=65 second=86 amount=-3\n");
    // Blocks after the header: common (line height 37), pages, one char, one kerning pair.
    std::string blocks = std::string("\x02\x0f\0\0\0\x25\0", 7) + std::string(13, '\0');
    // Each block is given its length explicitly because the bytes contain zeros. The counts 11, 25
    // and 15 cover every byte of their literals.
    blocks += std::string("\x03\x06\0\0\0a.png\0", 11);
    blocks += std::string("\x04\x14\0\0\0A\0\0\0\x40\0\x20\0\x14\0\x18\0\xff\xff\x05\0\x13\0\0\x0f", 25);
    blocks += std::string("\x05\x0a\0\0\0A\0\0\0V\0\0\0\xfd\xff", 15);
    // The seed holds only the blocks, because the binary target puts its own header in front of
    // every input.
    write("fnt_binary", "blocks", blocks);
    // Both item sizes are positive, which the charmap target requires of any map that reads
    // successfully.
    kaze::ValueMap charMap;
    charMap["version"] = kaze::Value(1);
    charMap["textureFilename"] = kaze::Value("digits.png");
    charMap["itemWidth"] = kaze::Value(32);
    charMap["itemHeight"] = kaze::Value(48);
    charMap["firstChar"] = kaze::Value(48);
    write("charmap", "digits.plist", kaze::PropertyList::serialize(charMap));

    // Particle files in both emitter modes, one with an embedded gzip PNG.
    kaze::ValueMap gravity;
    // Both emitters start from the same four values of 20, set here in the gravity dictionary.
    for (const char* key : {"maxParticles", "particleLifespan", "speed", "startParticleSize"})
        gravity[key] = kaze::Value(20);
    gravity["emitterType"] = kaze::Value(0);
    gravity["gravityy"] = kaze::Value(-9.5);
    gravity["duration"] = kaze::Value(-1);
    // The radius file copies the gravity dictionary and then changes the emitter type. It adds
    // radius keys, including a negative minimum, a rotation and a name.
    kaze::ValueMap radius = gravity;
    radius["emitterType"] = kaze::Value(1);
    radius["maxRadius"] = kaze::Value(40);
    radius["minRadius"] = kaze::Value(-1);
    radius["rotatePerSecond"] = kaze::Value(90);
    radius["configName"] = kaze::Value("ring");
    // The embedded texture is a generated PNG, compressed with gzip and then encoded as base64
    // text.
    radius["textureImageData"] = kaze::Value(kaze::test::base64OfBytes(kaze::imagefiles::gzip(kaze::test::solidPng(2, 200, 100, 0))));
    write("particle", "gravity.plist", kaze::PropertyList::serialize(gravity));
    write("particle", "radius.plist", kaze::PropertyList::serialize(radius));

    namespace tmx = kaze::tmxfiles;
    // Six gids, one for each cell of the 3 by 2 layers each map below declares.
    const std::vector<uint32_t> gids = {1, 0, 2, 0x80000003u, 0x60000004u, 5};
    std::string layers;
    // One layer per encoding, five in all, each encoding the same gids with the same opacity and
    // offset attributes.
    for (tmx::Encoding encoding : {tmx::Encoding::Base64, tmx::Encoding::Gzip, tmx::Encoding::Zlib, tmx::Encoding::Xml,
                                   tmx::Encoding::Csv})
        layers += tmx::layer(tmx::encodingName(encoding), 3, 2, tmx::data(gids, encoding), "opacity=\"0.5\" x=\"1\"");
    // An inline tileset with one tile that carries a property block.
    const std::string tileset = tmx::tileset(1, "tiles", 16, 16, "tiles.png", 64, 48, 1, 2,
                                             "  <tile id=\"1\"><properties><property name=\"p\" value=\"1\"/>"
                                             "</properties></tile>\n");
    // An object group with its own property: one named, sized object with a polygon, and one bare
    // object with a polyline.
    const std::string objects = " <objectgroup name=\"g\" x=\"1\" y=\"1\">\n  <properties><property name=\"a\" value=\"b\"/>"
                                "</properties>\n  <object name=\"o\" x=\"3\" y=\"4\" width=\"5\" height=\"6\">"
                                "<polygon points=\"0,0 4,5 -2,3\"/></object>\n  <object x=\"1\" y=\"1\">"
                                "<polyline points=\"1,1 2,2\"/></object>\n </objectgroup>\n";
    // Only the orthogonal map gets the object group. The isometric map uses a larger tile width.
    write("tmx", "orthogonal.tmx", tmx::map("orthogonal", 3, 2, 16, 16, tileset + layers + objects));
    write("tmx", "isometric.tmx", tmx::map("isometric", 3, 2, 32, 16, tileset + layers));
    // The hexagonal map names an external tileset file instead of inlining one.
    write("tmx", "hexagonal.tmx", tmx::map("hexagonal", 3, 2, 16, 16,
                                           " <tileset firstgid=\"1\" source=\"tiles.tsx\"/>\n" + layers));

    // Binary editor files from the project's writer, raw and compressed: a layout with a widget
    // tree and a timeline, and a bare array.
    const csb::Node options = csb::object("options", "ButtonOptions",
                                          {csb::text("name", "start"), csb::number("x", "12.5"), csb::flag("visible", true),
                                           csb::flag("flipX", false), csb::null("customProperty"),
                                           csb::object("normalData", "ResourceData",
                                                       {csb::text("path", "ui/start.png"), csb::text("plist", "null"),
                                                        csb::number("resourceType", "0")})});
    // The same button appears twice under the panel's children.
    const csb::Node button = csb::object("", "WidgetNode",
                                         {csb::text("classname", "Button"), options, csb::array("children", {})});
    const csb::Node layout = csb::object(
        "", "CSParseBinary",
        {csb::text("version", "1.2.0.0"), csb::number("designWidth", "480"), csb::number("designHeight", "320"),
         csb::array("textures", {csb::text("", "ui/sheet.plist")}),
         csb::object("widgetTree", "WidgetNode",
                     {csb::text("classname", "Panel"), csb::object("options", "PanelOptions", {csb::flag("clipAble", true)}),
                      csb::array("children", {button, button})}),
         csb::object("animation", "Animation",
                     {csb::array("actionlist", {csb::object("", "ActionObject",
                                                            {csb::text("name", "Animation0"), csb::flag("loop", false),
                                                             csb::number("unittime", "0.1")})})})});
    // A file whose root is an array, holding a nested empty array.
    const csb::Node list = csb::array("", {csb::text("a", "1"), csb::number("b", "2"), csb::array("", {})});
    // Both the layout and the bare array are written raw and compressed, giving four files.
    for (const bool compressed : {false, true}) {
        const char* form = compressed ? "compressed" : "raw";
        const std::vector<unsigned char> file = csb::write(layout, compressed);
        write("csb", std::string("layout-") + form + ".csb", std::string(file.begin(), file.end()));
        const std::vector<unsigned char> bare = csb::write(list, compressed);
        write("csb", std::string("array-") + form + ".csb", std::string(bare.begin(), bare.end()));
    }

    // UI layouts from the same writer, as JSON and binary files (raw and compressed): every widget
    // class with its own keys and the common ones, and a timeline of every kind of frame; the
    // timeline also alone, and an older layout of the classes it knew.
    {
        using csb::flag;
        using csb::number;
        using csb::text;
        // Builds a resource object with a path, an empty plist file and resource type 0.
        const auto resource = [](const std::string& key, const std::string& path) {
            return csb::object(key, "ResourceData",
                               {text("path", path), text("plistFile", ""), number("resourceType", "0")});
        };
        // Puts the common keys first, so every widget carries a name, position, action tag and
        // size ahead of its own options. The options object is keyed by the class name plus
        // "Options".
        const auto widget = [](const std::string& className, std::vector<csb::Node> options,
                               std::vector<csb::Node> children) {
            options.insert(options.begin(), {text("name", className), number("x", "4"), number("y", "6"),
                                             number("actiontag", "1"), number("width", "20"), number("height", "10")});
            return csb::object("", "WidgetNode",
                               {text("classname", className), csb::object("options", className + "Options", options),
                                csb::array("children", std::move(children))});
        };
        // Nine leaf widgets, each with keys of its own class, among them a colour value of 300
        // above the byte range.
        const std::vector<csb::Node> leaves = {
            widget("Button", {flag("scale9Enable", true), resource("normalData", "b.png"), text("text", "go"),
                              number("textColorR", "300"), number("capInsetsWidth", "2")}, {}),
            widget("CheckBox", {resource("backGroundBoxData", "c.png")}, {}),
            widget("ImageView", {resource("fileNameData", "i.png"), flag("scale9Enable", true),
                                 number("scale9Width", "8")}, {}),
            widget("LoadingBar", {resource("textureData", "l.png"), number("percent", "40"), number("direction", "1")}, {}),
            widget("Slider", {resource("barFileNameData", "s.png"), number("percent", "30"), number("length", "50")}, {}),
            widget("Text", {text("text", "hi"), number("fontSize", "12"), number("areaWidth", "30")}, {}),
            widget("TextAtlas", {resource("charMapFileData", "d.png"), text("stringValue", "12"),
                                 number("itemWidth", "4"), number("itemHeight", "8"), text("startCharMap", "0")}, {}),
            widget("TextBMFont", {resource("fileNameData", "f.fnt"), text("text", "A")}, {}),
            widget("TextField", {text("placeHolder", "?"), flag("maxLengthEnable", true), number("maxLength", "3")}, {}),
        };
        const csb::Node parameter = csb::object("layoutParameter", "LayoutParameter",
                                                {number("type", "1"), number("gravity", "2"), number("marginLeft", "3")});
        // A Layout holding a ScrollView with every leaf, a ListView with a button that carries a
        // layout parameter, and a PageView with two empty layouts.
        const csb::Node tree = widget(
            "Layout", {number("colorType", "1"), number("bgColorR", "200"), flag("clipAble", true)},
            {widget("ScrollView", {number("innerWidth", "300"), number("direction", "1")}, leaves),
             widget("ListView", {number("gravity", "2")}, {widget("Button", {parameter}, {})}),
             widget("PageView", {}, {widget("Layout", {}, {}), widget("Layout", {}, {})})});
        // Puts the frame index, tween type and a two-number tween parameter list ahead of each
        // frame's own keys.
        const auto frame = [](int index, int tween, std::vector<csb::Node> keys) {
            keys.insert(keys.begin(), {number("frameid", std::to_string(index)), number("tweenType", std::to_string(tween)),
                                       csb::array("tweenParameter", {number("", "0.1"), number("", "0.9")})});
            return csb::object("", "ActionFrame", std::move(keys));
        };
        // One looping action with a single node tagged 1, the tag every widget carries. It has
        // frames at 0, 10 and 20, the last with a negative tween type.
        const csb::Node animation = csb::object(
            "animation", "Animation",
            {csb::array("actionlist",
                        {csb::object("", "ActionObject",
                                     {text("name", "move"), flag("loop", true), number("unittime", "0.1"),
                                      csb::array("actionnodelist",
                                                 {csb::object("", "ActionNode",
                                                              {number("ActionTag", "1"),
                                                               csb::array("actionframelist",
                                                                          {frame(0, 0, {number("positionx", "0"), number("positiony", "0"),
                                                                                        number("opacity", "0")}),
                                                                           frame(10, 5, {number("scalex", "2"), number("scaley", "2"),
                                                                                         number("rotation", "90")}),
                                                                           frame(20, -1, {number("colorb", "9"), number("colorg", "8"),
                                                                                          number("colorr", "7")})})})})})})});
        // The children are ordered version, designWidth, designHeight, tree and animation, which
        // gives the tree index 3.
        csb::Node layoutFile = csb::object("", "CSParseBinary",
                                           {text("version", "1.2.0.0"), number("designWidth", "320"),
                                            number("designHeight", "480"), tree, animation});
        // The tree from widget has an empty key, so it is renamed to sit under widgetTree in the
        // file.
        layoutFile.children[3].key = "widgetTree";
        write("layout_json", "layout.json", csb::writeJson(layoutFile));
        // The timeline is written alone, as JSON here and as raw and compressed binary in the
        // loop.
        write("timeline", "timeline.json", csb::writeJson(animation));
        for (const bool compressed : {false, true}) {
            const char* form = compressed ? "compressed" : "raw";
            const std::vector<unsigned char> layoutBytes = csb::write(layoutFile, compressed);
            write("layout_csb", std::string("layout-") + form + ".csb", std::string(layoutBytes.begin(), layoutBytes.end()));
            const std::vector<unsigned char> timelineBytes = csb::write(animation, compressed);
            write("timeline", std::string("timeline-") + form + ".csb",
                  std::string(timelineBytes.begin(), timelineBytes.end()));
        }
        // An older layout with Panel, LabelAtlas and DragPanel, whose images are plain path
        // strings rather than resource objects.
        write("layout_json", "panel.json",
              R"({"widgetTree": {"classname": "Panel", "options": {"width": 50, "height": 50, "bgColorR": 9,)"
              R"( "useMergedTexture": false, "backGroundImage": "bg.png"}, "children": [{"classname": "Button",)"
              R"( "options": {"normal": "n.png", "scale9Enable": true, "fontSize": 9}}, {"classname": "LabelAtlas",)"
              R"( "options": {"stringValue": "1", "charMapFile": "m.png", "itemWidth": 4, "itemHeight": 8,)"
              R"( "startCharMap": "0"}}, {"classname": "DragPanel", "options": {"innerWidth": 90}}]}})");
    }

    // JSON editor files: a layout and an armature-like document, and an array.
    write("json", "layout.json",
          R"({"version": "1.2.0.0", "designWidth": 480, "designHeight": 320, "textures": ["ui/sheet.plist", null],)"
          R"( "widgetTree": {"classname": "Panel", "options": {"name": "root", "x": 1.5, "tag": 3, "visible": true,)"
          R"( "backGroundImageData": {"path": "bg.png", "resourceType": 0}}, "children": [{"classname": "Button",)"
          R"( "options": {"flipX": false, "opacity": 255}, "children": []}]}, "animation": {"actionlist": []}})");
    // An armature-like document with a bone whose colour r is 4294967295, past a signed 32-bit
    // integer, and an exponent-form cX.
    write("json", "armature.json",
          R"({"content_scale": 0.5, "armature_data": [{"name": "hero", "bone_data": [{"name": "arm", "x": -3,)"
          R"( "cX": 1e2, "color": {"a": 255, "r": 4294967295}}]}], "config_file_path": ["hero0.plist"]})");
    // A root array holding one of each JSON value kind, including an empty array and an empty
    // object.
    write("json", "array.json", R"([0, -1, 2.5, "text", true, false, null, [], {}])");

    // Armature data files: a small armature of chained bones in every form, and a file of an older
    // data version (durations, unwrapped skews, colour lists) with every kind of display, easing
    // parameters, contours and sprite sheets.
    namespace af = armaturefiles;
    // The chained armature is written in all three forms. The XML comes from its own helper with
    // the same name and counts.
    const af::Tree chain = af::chainArmature("chain", 7, 3);
    write("armature_xml", "chain.xml", af::chainArmatureXml("chain", 7, 3));
    write("armature_json", "chain.json", af::toJson(chain));
    write("armature_csb", "chain.csb", af::toCsbText(chain));
    // An armature of an older shape, covering sprite, armature and particle displays and a frame
    // event with a tween easing list. It also has an untweened frame, a texture with a contour,
    // and a config file path.
    const af::Tree old = af::object("", {
        af::number("content_scale", 0.5),
        af::array("armature_data", {af::armature("old", 0.25, {af::object("", {
            af::text("name", "b"), af::text("parent", "a"), af::number("x", 3),
            af::array("display_data", {af::spriteDisplay("s.png", {af::number("x", 1), af::number("kX", 0.5)}),
                                       af::object("", {af::text("name", "kid"), af::number("displayType", 1)}),
                                       af::object("", {af::text("name", "p"), af::number("displayType", 2), af::text("plist", "fx/p.plist")})})})})}),
        af::array("animation_data", {af::object("", {af::text("name", "old"), af::array("mov_data", {af::object("", {
            af::text("name", "m"), af::number("dr", 9), af::number("sc", 2), af::boolean("lp", false), af::number("twE", 3),
            af::array("mov_bone_data", {af::object("", {af::text("name", "b"), af::number("dl", 0.5), af::array("frame_data", {
                af::object("", {af::number("dr", 4), af::number("kX", 3), af::text("evt", "hit"),
                                af::array("twEP", {af::number("", 0.1), af::number("", 0.9)})}),
                af::object("", {af::number("dr", 5), af::number("kX", -3), af::boolean("tweenFrame", false)})})})})})})})}),
        af::array("texture_data", {af::object("", {af::text("name", "s"), af::number("width", 4), af::number("pX", 0.5),
            af::array("contour_data", {af::object("", {af::array("vertex", {af::object("", {af::number("x", 1), af::number("y", 2)})})})})})}),
        af::array("config_file_path", {af::text("", "sheets/hero.png")}),
    });
    // The older armature is written only as JSON and binary; its XML counterpart is handwritten at
    // the end.
    write("armature_json", "old.json", af::toJson(old));
    write("armature_csb", "old.csb", af::toCsbText(old));
    // Scene component descriptions, one of each kind the components make, naming the files the
    // target writes (attribute.json, hero.json and .csb, ui.json and .csb) or files that are not
    // there; as JSON objects and as binary nodes (children by position: 1 the class, 2 the name,
    // 3 or 4 the file data, 5 the loop flag, 6 the movement).
    {
        // fileDataIndex is the position of the file data among the binary node's children.
        struct Component
        {
            const char* name;
            const char* className;
            const char* path;
            const char* plist;
            int resourceType;
            int fileDataIndex;
        };
        // Every entry except attribute puts its file data at position 4. The paths refer either to
        // files the component target writes or to files that do not exist.
        const Component components[] = {
            {"attribute", "ComAttribute", "attribute.json", "", 0, 3},
            {"music", "KZBackgroundAudio", "music.ogg", "", 0, 4},
            {"effect", "KZComAudio", "hit.wav", "", 0, 4},
            {"sprite", "KZSprite", "s.png", "", 0, 4},
            {"frame", "KZSprite", "s.png", "sheet.plist", 1, 4},
            {"map", "KZTMXTiledMap", "map.tmx", "", 0, 4},
            {"particles", "KZParticleSystemQuad", "p.plist", "", 0, 4},
            {"armature", "KZArmature", "hero.json", "", 0, 4},
            {"armature-csb", "KZArmature", "hero.csb", "", 0, 4},
            {"layout", "GUIComponent", "ui.json", "", 0, 4},
            {"layout-csb", "GUIComponent", "ui.csb", "", 0, 4},
        };
        for (const Component& c : components) {
            // The same file data node is used by both the JSON and the binary description.
            const af::Tree fileData = af::object("fileData", {af::text("path", c.path), af::text("plistFile", c.plist),
                                                              af::number("resourceType", c.resourceType)});
            // The JSON form names its keys, so it needs neither a type child nor filler.
            write("component_json", std::string(c.name) + ".json",
                  af::toJson(af::object("", {af::text("classname", c.className), af::text("name", c.name), fileData,
                                             af::number("loop", 1), af::text("selectedactionname", "walk")})));
            // Positions 0 to 2 hold the type, the class and the name.
            std::vector<af::Tree> children = {af::text("__type", "Component"), af::text("classname", c.className),
                                              af::text("name", c.name)};
            // An empty filler child takes position 3, pushing the file data to 4 and the loop flag
            // and action name after it. For the attribute entry, these sit one place earlier.
            if (c.fileDataIndex == 4)
                children.push_back(af::text("spare", ""));
            children.push_back(fileData);
            children.push_back(af::number("loop", 1));
            children.push_back(af::text("selectedactionname", "walk"));
            write("component_csb", std::string(c.name) + ".csb", af::toCsbText(af::object("", children)));
        }
    }

    // A handwritten older XML armature with parent and z attributes and an armature display. It
    // has colour transforms, skews of plus and minus 170, a NaN easing value and an untweened
    // frame, plus a texture contour.
    write("armature_xml", "old.xml",
          R"(<skeleton version="1.0"><armatures><armature name="old"><b name="a"/><b name="b" parent="a" z="1">)"
          R"(<d name="s.png"/><d name="kid" isArmature="1"/></b></armature></armatures><animations><animation name="old">)"
          R"(<mov name="m" dr="9" to="2" lp="1" twE="2"><b name="a"><f x="5" kX="10" dr="4"/><f dr="5"/></b>)"
          R"(<b name="b" sc="1" dl="0.5"><f x="1" y="2" kX="170" kY="-170" dr="4" bd="3" evt="hit" mov="run">)"
          R"(<colorTransform aM="100" a="0" r="10" rM="50"/></f><f kX="-170" dr="5" twE="NaN" tweenFrame="false"/></b></mov>)"
          R"(</animation></animations><TextureAtlas><SubTexture name="s" pX="2" pY="2" width="4" height="4">)"
          R"(<con><con_vt x="1" y="2"/><con_vt x="3" y="4"/></con></SubTexture></TextureAtlas></skeleton>)");
    return 0;
}
