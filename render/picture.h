// The renderer's pictures: the memory one takes, and the picture made with the progress bar
// kept out of the timing lines.
#pragma once

#include <cstdint>
#include <string>

#include "base/spread.h"
#include "picture/picture.h"
#include "session/replay.h"

// The bytes an N by N picture made on `threads` threads needs from claiming its stores to writing
// its PNG: exactly what ClaimPictureStores takes and, for the PNG, twice the RGB image (the
// encoder's output buffer and its copy).
uint64_t PictureBytes(GridSize size, int threads);

// How the pictures of this process write their timing lines from now on: with `shown`, each
// after the progress bar is cleared and begun by `label` ("frame 12: ") in one write, so that
// lines of several worker processes on one pipe stay whole; otherwise not at all. Shown, without
// a label, until this is called.
void SetTimingLines(bool shown, const std::string& label);

// MakePicture with the loops spread as `spread` decides and the timing lines as SetTimingLines
// last decided. Requires stores claimed for request.size.
void RenderPicture(const PictureRequest& request, PictureStores& stores, const Spread& spread);

// The picture of `shown` as the window showed it: RenderPicture of request (whose settings are
// shown.picture) without the marker, and with request.marker the marker at shown.marker_x on top.
void RenderShownFrame(const ShownFrame& shown, const PictureRequest& request, PictureStores& stores,
                      const Spread& spread);
