#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>

namespace kaze::test {

// The rows and columns of an RGBA bitmap that hold any ink (alpha above 0), inclusive.
struct InkBox
{
    int left = INT_MAX;
    int top = INT_MAX;
    int right = -1;
    int bottom = -1;

    bool empty() const { return right < 0; }
    float centreX() const { return (left + right + 1) / 2.0f; }
};

inline InkBox inkOf(const unsigned char* rgba, int width, int height)
{
    InkBox box;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3] != 0) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

} // namespace kaze::test
