// The PNG as libspng writes it with its defaults (every filter tried on each row, zlib's level 6,
// Z_FILTERED), which is how earlier builds of series-render wrote their pictures: what the
// tests and benchmarks hold output/png_file.cpp's sizes and times to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "settings/settings_text.h"

// `rgb` (width * height 8-bit RGB pixels, rows from the top) with a tEXt chunk for each entry of
// `text` before the image data, into `png`. Returns "" or libspng's reason.
std::string EncodePngWithLibspng(const uint8_t* rgb, int width, int height,
                                 const std::vector<SettingText>& text, std::vector<uint8_t>& png);
