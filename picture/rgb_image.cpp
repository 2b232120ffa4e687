#include "picture/rgb_image.h"

#include <algorithm>

#include "app/state.h"
#include "picture/marker.h"

namespace {

void Put(uint8_t* rgb, int N, int x, int y, const Color& c) {
  uint8_t* p = rgb + 3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(N) +
                          static_cast<std::size_t>(x));
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
}

// Rows taken together: the image is stored by columns, so a block of rows reads each column's
// stretch of them as one cache line or two.
constexpr int kRowBlock = 16;

}  // namespace

void ImageRowsToRgb(const Color* image, int N, int first, int last, uint8_t* rgb) {
  for (int y0 = first; y0 < last; y0 += kRowBlock) {
    const int y1 = std::min(last, y0 + kRowBlock);
    for (int x = 0; x < N; ++x) {
      const Color* column = image + static_cast<std::size_t>(x) * static_cast<std::size_t>(N);
      for (int y = y0; y < y1; ++y) Put(rgb, N, x, y, column[y]);
    }
  }
}

void ImageToRgb(const Color* image, int N, uint8_t* rgb, const Spread& spread) {
  auto rows = [image, N, rgb](int first, int last) { ImageRowsToRgb(image, N, first, last, rgb); };
  SpreadLoop(spread, "image", N, rows);
}

void DrawMarkerOnRgb(const CellRect& cells, int N, uint8_t* rgb) {
  DrawMarkerCells(cells, [rgb, N](int x, int y, const Color& c) { Put(rgb, N, x, y, c); });
}

void PlotToRgb(bool marker, uint8_t* rgb) {
  ImageToRgb(&data[0][0], GRID_SIZE, rgb, ONE_THREAD);
  if (marker) DrawMarkerOnRgb(MarkerCells(POLYNOM_K, WindowSquare(), GRID_SIZE), GRID_SIZE, rgb);
}
