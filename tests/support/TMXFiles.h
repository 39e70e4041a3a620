/*
 * Builds TMX map documents as strings in memory. gidBytes packs tile ids, deflated optionally
 * compresses them, base64 encodes them, and data wraps the result in a data element. layer wraps a
 * data element, tileset describes an image, and map joins the tileset and layer strings a caller
 * concatenates into its body. Nothing is parsed or written to disk.
 */
#pragma once

// TMX tile maps written on the spot: layers in every encoding the editor writes, tilesets,
// object groups. Shared by the tile-map tests, the tile-map benchmark and the fuzzers' seeds.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kaze::tmxfiles {

// Base64, Gzip and Zlib all give a base64 payload; only the last two compress it first. Xml and
// Csv give the ids as text.
enum class Encoding
{
    Base64,
    Gzip,
    Zlib,
    Xml,
    Csv,
};

// Returns "?" only for a value outside the enumerators.
inline const char* encodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Base64: return "base64";
    case Encoding::Gzip: return "gzip";
    case Encoding::Zlib: return "zlib";
    case Encoding::Xml: return "xml";
    case Encoding::Csv: return "csv";
    }
    return "?";
}

inline std::string base64(const std::string& bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Takes whole groups of three bytes, each giving 24 bits split into four 6-bit indices. The
    // uint8_t casts keep bytes above 127 from sign-extending.
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t n = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
        out += alphabet[n >> 18];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += alphabet[n & 63];
    }
    // One leftover byte yields two characters plus "==". For one gid (4 bytes) the loop writes 4
    // characters and this branch 4 more, 8 in all.
    if (i + 1 == bytes.size()) {
        const uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
        out += alphabet[n >> 18];
        out += alphabet[(n >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const uint32_t n = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += alphabet[n >> 18];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

// windowBits 15 gives a zlib stream, 31 a gzip one.
inline std::string deflated(const std::string& bytes, int windowBits)
{
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // Sized from deflateBound plus slack so a single Z_FINISH call can write the whole stream.
    std::string out(deflateBound(&stream, bytes.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    // Cuts the buffer to the bytes deflate actually produced.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// The gids as the file's payload holds them: 32-bit little-endian, row by row.
inline std::string gidBytes(const std::vector<uint32_t>& gids)
{
    std::string bytes;
    for (uint32_t gid : gids) {
        // Lowest byte first, so gid 258 becomes the bytes 2, 1, 0, 0.
        for (int shift = 0; shift < 32; shift += 8)
            bytes += char((gid >> shift) & 0xFF);
    }
    return bytes;
}

// A "data" element holding the gids.
inline std::string data(const std::vector<uint32_t>& gids, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Base64:
        // The newline and spaces around the payload match the indentation that layer gives the
        // element.
        return "<data encoding=\"base64\">\n   " + base64(gidBytes(gids)) + "\n  </data>";
    case Encoding::Gzip:
        return "<data encoding=\"base64\" compression=\"gzip\">\n   " + base64(deflated(gidBytes(gids), 31)) + "\n  </data>";
    case Encoding::Zlib:
        return "<data encoding=\"base64\" compression=\"zlib\">\n   " + base64(deflated(gidBytes(gids), 15)) + "\n  </data>";
    // Plain XML has no encoding attribute, only one tile element per gid.
    case Encoding::Xml: {
        std::string out = "<data>\n";
        for (uint32_t gid : gids)
            out += "   <tile gid=\"" + std::to_string(gid) + "\"/>\n";
        return out + "  </data>";
    }
    case Encoding::Csv: {
        std::string out = "<data encoding=\"csv\">\n";
        // All ids go on one line with no row breaks: {1, 2, 3} gives "1,2,3".
        for (size_t i = 0; i < gids.size(); ++i)
            out += (i ? "," : "") + std::to_string(gids[i]);
        return out + "\n  </data>";
    }
    }
    // Reached only for a value outside the enumerators.
    return std::string();
}

// `dataElement` is expected to come from data. `extraAttributes` is inserted verbatim, with a
// leading space only when it is not empty.
inline std::string layer(const std::string& name, int width, int height, const std::string& dataElement,
                         const std::string& extraAttributes = "")
{
    return " <layer name=\"" + name + "\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height)
           + "\"" + (extraAttributes.empty() ? "" : " " + extraAttributes) + ">\n  " + dataElement + "\n </layer>\n";
}

// `body` is inserted verbatim after the image element and before the closing tag. spacing and
// margin are always written, 0 by default.
inline std::string tileset(int firstGid, const std::string& name, int tileWidth, int tileHeight, const std::string& image,
                           int imageWidth, int imageHeight, int spacing = 0, int margin = 0, const std::string& body = "")
{
    return " <tileset firstgid=\"" + std::to_string(firstGid) + "\" name=\"" + name + "\" tilewidth=\""
           + std::to_string(tileWidth) + "\" tileheight=\"" + std::to_string(tileHeight) + "\" spacing=\""
           + std::to_string(spacing) + "\" margin=\"" + std::to_string(margin) + "\">\n  <image source=\"" + image
           + "\" width=\"" + std::to_string(imageWidth) + "\" height=\"" + std::to_string(imageHeight) + "\"/>\n" + body
           + " </tileset>\n";
}

// `body` is the caller's concatenation of tileset and layer strings. Width and height are counts
// of tiles; tileWidth and tileHeight are one tile's size.
inline std::string map(const std::string& orientation, int width, int height, int tileWidth, int tileHeight,
                       const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.0\" orientation=\"" + orientation
           + "\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" tilewidth=\""
           + std::to_string(tileWidth) + "\" tileheight=\"" + std::to_string(tileHeight) + "\">\n" + body + "</map>\n";
}

} // namespace kaze::tmxfiles
