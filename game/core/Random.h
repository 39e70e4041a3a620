#pragma once

#include <cstdlib>

// The game's random draws: the C library's rand() scaled into [0, 1), drawn fresh for each use
// (the app shell seeds the generator once at launch).
inline float randomUnit()
{
    return static_cast<float>(std::rand()) * (1.0f / 2147483648.0f);
}
