/*
 * Draws one frame pixel by pixel: the side panel's background, the grid with its marker on top,
 * the panel's text, and then the flip that shows them.
 */
#include "oracle/oracle_display.h"

#include "app/marker.h"
#include "app/state.h"
#include "display/info_panel.h"
#include "display/plot.h"

namespace {

void OracleDrawGrid(SDL_Surface* screen) {
  const bool must_lock = SDL_MUSTLOCK(screen);
  // A surface that cannot be locked leaves the grid undrawn, while the panel and the flip still go
  // ahead.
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
  const Uint32 background = SDL_MapRGB(screen->format, bg_color.r, bg_color.g, bg_color.b);
  SDL_Rect panel = {static_cast<Sint16>(GRID_SIZE), 0, static_cast<Uint16>(screen->w),
                    static_cast<Uint16>(screen->h)};
  SDL_FillRect(screen, &panel, background);
  // The grid's lock is released on return, before DrawInfo draws on the same surface.
  OracleDrawGrid(screen);
  DrawInfo(screen);
  SDL_Flip(screen);
}
