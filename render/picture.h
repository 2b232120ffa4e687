// The renderer's pictures: the memory one takes, and the picture made with the progress bar
// kept out of the timing lines.
#pragma once

#include <cstdint>

#include "app/replay.h"
#include "app/spread.h"
#include "picture/picture.h"

// The bytes an N by N picture made on `threads` threads needs from claiming its stores to writing
// its PNG: exactly what ClaimPictureStores takes and, for the PNG, twice the RGB image (the
// encoder's output buffer and its copy).
uint64_t PictureBytes(int N, int threads);

// MakePicture with the loops spread as `spread` decides and the progress bar cleared before each
// timing line. Requires stores claimed for request.size.
void RenderPicture(const PictureRequest& request, PictureStores& stores, const Spread& spread);

// The picture of `shown` as the window showed it: RenderPicture of request (whose settings are
// shown.picture) without the marker, and with request.marker the marker at shown.marker_x on top.
void RenderShownFrame(const ShownFrame& shown, const PictureRequest& request, PictureStores& stores,
                      const Spread& spread);
