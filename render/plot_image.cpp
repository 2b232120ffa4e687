/*
 * Copies the column-first grid `data` into row-first RGB bytes; grid and marker both write through
 * Put, the marker last so that it covers the plot.
 */
#include "render/plot_image.h"

#include "app/state.h"
#include "display/marker.h"

namespace {

void Put(uint8_t* rgb, int x, int y, const Color& c) {
  uint8_t* p = rgb + 3 * static_cast<std::size_t>(y * GRID_SIZE + x);
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
}

}  // namespace

void PlotToRgb(bool marker, uint8_t* rgb) {
  for (int x = 0; x < GRID_SIZE; ++x) {
    for (int y = 0; y < GRID_SIZE; ++y) Put(rgb, x, y, data[x][y]);
  }
  if (marker) DrawMarker(POLYNOM_K, [rgb](int x, int y, const Color& c) { Put(rgb, x, y, c); });
}
