#include "oracle/oracle_display.h"

#include "app/state.h"
#include "display/info_panel.h"
#include "display/marker.h"
#include "display/plot.h"

namespace {

void OracleDrawGrid(SDL_Surface* screen) {
  const bool must_lock = SDL_MUSTLOCK(screen);
  if (must_lock && SDL_LockSurface(screen) < 0) return;
  for (int i = 0; i < GRID_SIZE; ++i) {
    for (int j = 0; j < GRID_SIZE; ++j) SetPixel(screen, i, j, data[i][j]);
  }
  const CellRect marker = MarkerCells(POLYNOM_K);
  for (int x = marker.x0; x <= marker.x1; ++x) {
    for (int y = marker.y0; y <= marker.y1; ++y) SetPixel(screen, x, y, bg_color);
  }
  if (must_lock) SDL_UnlockSurface(screen);
}

}  // namespace

void OracleDrawScreen(SDL_Surface* screen) {
  FillPanel(screen);
  OracleDrawGrid(screen);
  DrawInfo(screen);
  SDL_Flip(screen);
}
