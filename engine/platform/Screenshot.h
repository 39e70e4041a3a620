#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kaze {

// Reads width x height RGBA pixels from the lower-left corner of the bound framebuffer and
// returns them with the top row first (the order image files use). Call it before presenting:
// a window system may discard the back buffer when it is swapped.
std::vector<uint8_t> readFramebufferPixels(int width, int height);

// Writes 8-bit RGBA pixels, top row first, as a PNG file. False when the file cannot be written.
bool writePNG(const std::string& path, const uint8_t* rgba, int width, int height);

// Reads the bound framebuffer and writes it as a PNG file.
bool saveFramebufferToPNG(const std::string& path, int width, int height);

} // namespace kaze
