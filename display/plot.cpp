#include "display/plot.h"

#include <cstddef>
#include <cstdint>

#include "app/marker.h"
#include "display/info_panel.h"

static_assert(sizeof(Color) == sizeof(SDL_Color), "Color must be laid out as SDL_Color");
static_assert(offsetof(Color, r) == offsetof(SDL_Color, r));
static_assert(offsetof(Color, g) == offsetof(SDL_Color, g));
static_assert(offsetof(Color, b) == offsetof(SDL_Color, b));
static_assert(offsetof(Color, a) == offsetof(SDL_Color, unused));

void SetPixel(SDL_Surface* surface, int x, int y, const Color& c) {
  if (x < 0 || y < 0 || x >= GRID_SIZE || y >= GRID_SIZE) return;
  const Uint32 pixel = SDL_MapRGB(surface->format, c.r, c.g, c.b);
  Uint8* row = static_cast<Uint8*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
  reinterpret_cast<Uint32*>(row)[x] = pixel;
}

void DrawGrid(SDL_Surface* screen) {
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

void DrawScreen(SDL_Surface* screen) {
  const Uint32 background = SDL_MapRGB(screen->format, bg_color.r, bg_color.g, bg_color.b);
  SDL_Rect panel = {static_cast<Sint16>(GRID_SIZE), 0, static_cast<Uint16>(screen->w),
                    static_cast<Uint16>(screen->h)};
  SDL_FillRect(screen, &panel, background);
  DrawGrid(screen);
  DrawInfo(screen);
  SDL_Flip(screen);
}
