#pragma once

// What the particle tests write into their particle files: embedded images are base64 text of
// compressed image files.
#include "support/ImageFiles.h"

#include <cstdint>
#include <string>

namespace kaze::test {

inline std::string base64OfBytes(const imagefiles::Bytes& bytes)
{
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t n = (uint32_t{bytes[i]} << 16) | (i + 1 < bytes.size() ? uint32_t{bytes[i + 1]} << 8 : 0)
                           | (i + 2 < bytes.size() ? uint32_t{bytes[i + 2]} : 0);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[n & 63] : '=';
    }
    return out;
}

// A side x side PNG of one opaque colour.
inline imagefiles::Bytes solidPng(int side, uint8_t r, uint8_t g, uint8_t b)
{
    imagefiles::Bytes rows;
    for (int i = 0; i < side * side; ++i)
        rows.insert(rows.end(), {r, g, b, 255});
    return imagefiles::encodePng(side, side, rows, imagefiles::PngOptions());
}

} // namespace kaze::test
