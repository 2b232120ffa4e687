// Writing the plot as a PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/spread.h"
#include "settings/settings_text.h"

// Encodes `rgb` (width * height 8-bit RGB pixels, rows from the top) as the PNG that WritePng
// writes, into `png` in memory, for a caller that writes it itself: the header, a tEXt chunk for
// each entry of `text` (keywords of 1 to 79 printable Latin-1 characters with no space at either
// end or beside another, values of printable Latin-1 characters) in order, then the image data,
// its rows unfiltered and compressed by zlib in bands of about a MiB, the bands spread as
// `spread` decides (progress phase "png", counting bands). The same picture and text give the
// same bytes on any spread. Returns "" on success, otherwise the reason.
std::string EncodePng(const uint8_t* rgb, int width, int height,
                      const std::vector<SettingText>& text, std::vector<uint8_t>& png,
                      const Spread& spread = ONE_THREAD);

// Encodes as EncodePng does and writes the file to standard output for "-", otherwise to what
// `path` names as WriteOutput does (output/output_file.h): a regular file or a new name replaced
// whole, a character device or FIFO written in place, anything else refused. Returns "" on
// success, otherwise the reason (the system's words).
std::string WritePng(const std::string& path, const uint8_t* rgb, int width, int height,
                     const std::vector<SettingText>& text, const Spread& spread = ONE_THREAD);
