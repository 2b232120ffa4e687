/*
 * Draws a whole frame in order: panel, plot with the marker over it, info, then the flip that
 * shows it.
 */
#include "oracle/oracle_display.h"

#include "app/state.h"
#include "display/info_panel.h"
#include "display/plot.h"
#include "picture/marker.h"

namespace {

void OracleDrawGrid(SDL_Surface* screen) {
  const bool must_lock = SDL_MUSTLOCK(screen);
  // If locking fails, the plot and marker are skipped but the frame goes on.
  if (must_lock && SDL_LockSurface(screen) < 0) return;
  for (int i = 0; i < GRID_SIZE; ++i) {
    for (int j = 0; j < GRID_SIZE; ++j) SetPixel(screen, i, j, data[i][j]);
  }
  DrawMarker(POLYNOM_K, [screen](int x, int y, const Color& c) { SetPixel(screen, x, y, c); });
  if (must_lock) SDL_UnlockSurface(screen);
}

}  // namespace

void OracleDrawScreen(SDL_Surface* screen) {
  FillPanel(screen);
  OracleDrawGrid(screen);
  DrawInfo(screen);
  SDL_Flip(screen);
}
