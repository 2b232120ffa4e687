/*
 * Converts the plot from its column-by-column store to RGB bytes in rows, optionally with the
 * marker on top. ImageToRgb hands ranges of rows to the spread, and every range writes only its
 * own rows of the output, so ranges can run side by side.
 */
#include "picture/rgb_image.h"

#include <algorithm>

#include "app/state.h"
#include "picture/marker.h"

namespace {

void Put(uint8_t* rgb, int W, int x, int y, const Color& c) {
  // The index is formed in size_t so that large pictures do not overflow an int; with W = 400,
  // pixel (2, 1) starts at byte 1206.
  uint8_t* p = rgb + 3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(W) +
                          static_cast<std::size_t>(x));
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
}

// Rows taken together: the image is stored by columns, so a block of rows reads each column's
// stretch of them as one cache line or two.
constexpr int kRowBlock = 16;

}  // namespace

void ImageRowsToRgb(const Color* image, GridSize size, int first, int last, uint8_t* rgb) {
  const int W = size.width;
  const std::size_t H = static_cast<std::size_t>(size.height);
  for (int y0 = first; y0 < last; y0 += kRowBlock) {
    // The last block is cut at `last`: rows 0 to 40 go as 0-16, 16-32 and 32-40.
    const int y1 = std::min(last, y0 + kRowBlock);
    for (int x = 0; x < W; ++x) {
      const Color* column = image + static_cast<std::size_t>(x) * H;
      for (int y = y0; y < y1; ++y) Put(rgb, W, x, y, column[y]);
    }
  }
}

void ImageToRgb(const Color* image, GridSize size, uint8_t* rgb, const Spread& spread) {
  auto rows = [image, size, rgb](int first, int last) {
    ImageRowsToRgb(image, size, first, last, rgb);
  };
  SpreadLoop(spread, "image", size.height, rows);
}

// Put checks no bounds, so `cells` must already be clipped to this `size`, as MarkerCells does.
void DrawMarkerOnRgb(const CellRect& cells, GridSize size, uint8_t* rgb) {
  const int W = size.width;
  DrawMarkerCells(cells, [rgb, W](int x, int y, const Color& c) { Put(rgb, W, x, y, c); });
}

void PlotToRgb(bool marker, uint8_t* rgb) {
  const GridSize size{GRID_SIZE, GRID_SIZE};
  ImageToRgb(&data[0][0], size, rgb, ONE_THREAD);
  if (marker) DrawMarkerOnRgb(MarkerCells(POLYNOM_K, WindowSquare(), size), size, rgb);
}
