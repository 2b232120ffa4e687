// Reading the settings back out of a PNG: the file, the PNG library's decoding of all of it, and
// its text chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "settings/png_chunks.h"
#include "settings/settings_text.h"

// Bounds on what is read, so that no file can make the reading take unbounded memory or time.
// The whole file: kMostPngBytes (settings/png_chunks.h).
constexpr uint32_t kMostPngSide = 16384;  // width and height, in pixels

// Checks the PNG in `bytes` chunk by chunk, from its signature to the end of IEND (every checksum,
// and no NUL in a tEXt chunk's text), then decodes it with libspng, every chunk and every row (so
// that a damaged file is refused as a whole, wherever the damage is), and collects its text chunks
// (tEXt, zTXt and iTXt; keyword and text) in the order of the file. Any fault ends the reading.
// Returns "" and fills `text`, or the reason ("not a PNG", "a PNG cut short", "a damaged PNG: the
// 'tEXt' 'terms' chunk at byte 75 has the checksum 0x... where its contents give 0x...", "a
// damaged PNG: " and libspng's words).
std::string ReadPngText(const uint8_t* bytes, std::size_t size, std::vector<SettingText>& text);

// Reads the file `path` ("-" for standard input; at most kMostPngBytes) and the picture settings
// in its chunks (ReadSettingsText). A block device is refused before it is read ("Is a block
// device"), and input whose first eight bytes are not a PNG signature right after them ("not a
// PNG"); a non-blocking standard input is waited on. Returns "" and fills `out`, or the reason.
std::string ReadPngSettings(const std::string& path, PictureRequest& out);

// ReadPngText and ReadSettingsText over bytes in memory.
std::string ReadPngSettingsFromBytes(const uint8_t* bytes, std::size_t size, PictureRequest& out);
