/*
 * Reads the current GL framebuffer as RGBA bytes and writes them to a PNG file with libpng.
 * readFramebufferPixels turns GL's bottom-up rows into top-down rows of width*4 bytes, the layout
 * writePNG expects. saveFramebufferToPNG chains the two steps.
 */
#include "platform/Screenshot.h"

#include <GLES2/gl2.h>
#include <png.h>

#include <cstdio>
#include <cstring>

namespace kaze {

std::vector<uint8_t> readFramebufferPixels(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    const size_t stride = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> bottomUp(stride * static_cast<size_t>(height));
    // Packing of 1 keeps rows exactly width*4 bytes apart, matching stride, whatever alignment was
    // set before. The setting stays in effect afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> topDown(bottomUp.size());
    // GL returns the bottom row first. With height 3, output row 0 takes GL row 2 and output row 2
    // takes GL row 0.
    for (int row = 0; row < height; ++row)
        std::memcpy(&topDown[static_cast<size_t>(row) * stride],
                    &bottomUp[static_cast<size_t>(height - 1 - row) * stride], stride);
    return topDown;
}

bool writePNG(const std::string& path, const uint8_t* rgba, int width, int height)
{
    if (rgba == nullptr || width <= 0 || height <= 0)
        return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool written = false;
    // libpng jumps back here on an error, so setjmp answers nonzero and written stays false.
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                     8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        const size_t stride = static_cast<size_t>(width) * 4;
        for (int row = 0; row < height; ++row)
            png_write_row(png, rgba + static_cast<size_t>(row) * stride);
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    const bool closed = std::fclose(file) == 0;
    // A failed write or close deletes the file, so no truncated PNG is left behind.
    if (!written || !closed)
        std::remove(path.c_str());
    return written && closed;
}

bool saveFramebufferToPNG(const std::string& path, int width, int height)
{
    const std::vector<uint8_t> pixels = readFramebufferPixels(width, height);
    // An empty result means the size was not positive, and then nothing is written.
    return !pixels.empty() && writePNG(path, pixels.data(), width, height);
}

} // namespace kaze
