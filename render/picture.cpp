#include "render/picture.h"

#include <ctime>

#include "display/marker.h"
#include "picture/rgb_image.h"
#include "render/progress.h"

namespace {

void ClearedStageTime(const char* format, std::clock_t start) {
  ProgressClear();
  WriteStageTime(format, start);
}

}  // namespace

uint64_t PictureBytes(int N, int threads) {
  const uint64_t cells = static_cast<uint64_t>(N) * static_cast<uint64_t>(N);
  return PictureStoreBytes(N, threads) + 2 * 3 * cells;
}

void RenderPicture(const PictureRequest& request, PictureStores& stores, const Spread& spread) {
  MakePicture(request, stores, {spread, &ClearedStageTime});
}

void RenderShownFrame(const ShownFrame& shown, const PictureRequest& request, PictureStores& stores,
                      const Spread& spread) {
  PictureRequest plain = request;
  plain.marker = false;
  RenderPicture(plain, stores, spread);
  if (!request.marker) return;
  const int N = request.size;
  DrawMarkerOnRgb(PictureMarkerCells(shown.marker_x, SquareOf(request.settings), N), N, stores.rgb);
}
