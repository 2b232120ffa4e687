// The frames a film's re-run keeps (--skip-existing): those whose file a run before it wrote whole.
#pragma once

#include <string>

#include "picture/request.h"

// Whether `path` holds the frame of `request` whole: a PNG of at most kMostPngBytes whose every
// chunk's checksum holds up to its IEND, and whose settings chunks are the text of `request`
// (SettingsText) to the letter, in order, the radius's chunk beside them. The image data are not
// decoded: a frame whose checksums hold was written whole, as the renderer writes a frame under
// its name only once it is complete.
bool IsKeptFrame(const std::string& path, const PictureRequest& request);
