// Writing the plot as a PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "settings/settings_text.h"

// Encodes `rgb` (width * height 8-bit RGB pixels, rows from the top) as a PNG, with a tEXt chunk
// for each entry of `text` (keywords of 1 to 79 printable Latin-1 characters, values without
// control characters) before the image data, and writes it to standard output for "-", otherwise
// to what `path` names as WriteOutput does (render/output_file.h): a regular file or a new name
// replaced whole, a character device or FIFO written in place, anything else refused. Returns "" on
// success, otherwise the reason (the system's words). `rows_done`, unless null, is called with the
// number of rows encoded after each row.
std::string WritePng(const std::string& path, const uint8_t* rgb, int width, int height,
                     const std::vector<SettingText>& text, void (*rows_done)(int64_t) = nullptr);

// The PNG that WritePng writes, into `png` in memory, for a caller that writes it itself. Returns
// "" or libspng's reason.
std::string EncodePng(const uint8_t* rgb, int width, int height,
                      const std::vector<SettingText>& text, std::vector<uint8_t>& png);
