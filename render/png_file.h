// Writing the plot as a PNG, so that no partial file ever stands under the requested name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Encodes `rgb` (width * height 8-bit RGB pixels, rows from the top) as a PNG and writes it to
// `path`, or to standard output for "-". A file is written to a temporary name in the same folder,
// given the mode a new file would get (0666 less the umask), and renamed over `path`, replacing
// any file of that name. Returns "" on success, otherwise the reason (the system's words),
// after removing the temporary file.
std::string WritePng(const std::string& path, const uint8_t* rgb, int width, int height);
