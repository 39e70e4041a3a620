#pragma once

namespace kaze {

// The character cells of the statistics labels as PNG bytes: 12 x 32 pixel cells in one row,
// from '.' onwards in ASCII order (tools/stats-image/build.py writes them).
extern const unsigned char kStatsImagePng[];
extern const unsigned long kStatsImagePngSize;

} // namespace kaze
