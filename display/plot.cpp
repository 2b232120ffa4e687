#include "display/plot.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/check.h"
#include "display/help_overlay.h"
#include "display/info_panel.h"
#include "picture/marker.h"

static_assert(sizeof(Color) == sizeof(SDL_Color), "Color must be laid out as SDL_Color");
static_assert(offsetof(Color, r) == offsetof(SDL_Color, r));
static_assert(offsetof(Color, g) == offsetof(SDL_Color, g));
static_assert(offsetof(Color, b) == offsetof(SDL_Color, b));
static_assert(offsetof(Color, a) == offsetof(SDL_Color, unused));

void SetPixel(SDL_Surface* surface, int x, int y, const Color& c) {
  if (x < 0 || y < 0 || x >= GRID_SIZE || y >= GRID_SIZE) return;
  if (x >= surface->w || y >= surface->h || surface->format->BytesPerPixel != 4) return;
  const Uint32 pixel = SDL_MapRGB(surface->format, c.r, c.g, c.b);
  Uint8* row =
      static_cast<Uint8*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
  reinterpret_cast<Uint32*>(row)[x] = pixel;
}

namespace {

// The plot as the surface's pixel values, rows from the top, and what they were made from: the
// image changes only when it is recomputed, so most frames copy rows instead of mapping 160,000
// colours. Same pixels as mapping each through SDL_MapRGB every frame.
struct MappedPlot {
  Uint32 pixels[GRID_SIZE][GRID_SIZE];
  Color source[GRID_SIZE][GRID_SIZE];
  SDL_PixelFormat format;
  bool valid;
};

bool SameFormat(const SDL_PixelFormat& x, const SDL_PixelFormat& y) {
  return x.BitsPerPixel == y.BitsPerPixel && x.Rmask == y.Rmask && x.Gmask == y.Gmask &&
         x.Bmask == y.Bmask && x.Amask == y.Amask && x.Rloss == y.Rloss && x.Gloss == y.Gloss &&
         x.Bloss == y.Bloss && x.palette == nullptr && y.palette == nullptr;
}

const MappedPlot& MapPlot(SDL_Surface* screen) {
  static MappedPlot plot;
  if (plot.valid && SameFormat(plot.format, *screen->format) &&
      std::memcmp(plot.source, data, sizeof data) == 0) {
    return plot;
  }
  std::memcpy(plot.source, data, sizeof data);
  plot.format = *screen->format;
  plot.valid = true;
  // Neighbouring cells mostly share a colour, so the last mapping is kept at hand.
  Color last = data[0][0];
  Uint32 last_pixel = SDL_MapRGB(screen->format, last.r, last.g, last.b);
  for (int i = 0; i < GRID_SIZE; ++i) {
    for (int j = 0; j < GRID_SIZE; ++j) {
      const Color& c = data[i][j];
      if (c.r != last.r || c.g != last.g || c.b != last.b) {
        last = c;
        last_pixel = SDL_MapRGB(screen->format, c.r, c.g, c.b);
      }
      plot.pixels[j][i] = last_pixel;
    }
  }
  return plot;
}

}  // namespace

void DrawGrid(SDL_Surface* screen) {
  const bool must_lock = SDL_MUSTLOCK(screen);
  if (must_lock && SDL_LockSurface(screen) < 0) return;
  if (screen->format->BytesPerPixel == 4 && screen->w >= GRID_SIZE && screen->h >= GRID_SIZE) {
    const MappedPlot& plot = MapPlot(screen);
    for (int y = 0; y < GRID_SIZE; ++y) {
      std::memcpy(
          static_cast<Uint8*>(screen->pixels) + static_cast<std::ptrdiff_t>(y) * screen->pitch,
          plot.pixels[y], sizeof plot.pixels[y]);
    }
  } else {
    for (int i = 0; i < GRID_SIZE; ++i) {
      for (int j = 0; j < GRID_SIZE; ++j) SetPixel(screen, i, j, data[i][j]);
    }
  }
  DrawMarker(POLYNOM_K, [screen](int x, int y, const Color& c) { SetPixel(screen, x, y, c); });
  if (must_lock) SDL_UnlockSurface(screen);
}

void FillPanel(SDL_Surface* screen) {
  const Uint32 background = SDL_MapRGB(screen->format, bg_color.r, bg_color.g, bg_color.b);
  // Reaches past the right edge; the fill is clipped to the window.
  SDL_Rect panel = {static_cast<Sint16>(PLOT_SIZE.width), 0, static_cast<Uint16>(screen->w),
                    static_cast<Uint16>(screen->h)};
  SDL_FillRect(screen, &panel, background);
}

void DrawScreen(SDL_Surface* screen) {
  FillPanel(screen);
  DrawGrid(screen);
  DrawInfo(screen);
  SDL_Flip(screen);
}

namespace {

// Explorer mode's plot as the surface's pixel values, rows from the top, for the image of one
// recomputation and one pixel format: most frames copy rows instead of mapping every cell.
struct MappedExplorerPlot {
  std::vector<Uint32> pixels;  // W * H; its memory is claimed when the size changes
  GridSize size{0, 0};
  long generation = -1;
  SDL_PixelFormat format{};
};

const MappedExplorerPlot& MapExplorerPlot(SDL_Surface* screen, const Color* image, GridSize size,
                                          long generation, const Spread& spread) {
  static MappedExplorerPlot plot;
  if (plot.generation == generation && plot.size == size &&
      SameFormat(plot.format, *screen->format)) {
    return plot;
  }
  const std::size_t cells =
      static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
  if (plot.pixels.size() != cells) plot.pixels.assign(cells, 0);
  plot.size = size;
  plot.generation = generation;
  plot.format = *screen->format;
  SDL_PixelFormat* format = screen->format;
  Uint32* pixels = plot.pixels.data();
  auto columns = [image, size, format, pixels](int first, int last) {
    for (int i = first; i < last; ++i) {
      const Color* column =
          image + static_cast<std::size_t>(i) * static_cast<std::size_t>(size.height);
      // Neighbouring cells mostly share a colour, so the last mapping is kept at hand.
      Color last_colour = column[0];
      Uint32 last_pixel = SDL_MapRGB(format, last_colour.r, last_colour.g, last_colour.b);
      for (int j = 0; j < size.height; ++j) {
        const Color& c = column[j];
        if (c.r != last_colour.r || c.g != last_colour.g || c.b != last_colour.b) {
          last_colour = c;
          last_pixel = SDL_MapRGB(format, c.r, c.g, c.b);
        }
        pixels[static_cast<std::size_t>(j) * static_cast<std::size_t>(size.width) +
               static_cast<std::size_t>(i)] = last_pixel;
      }
    }
  };
  SpreadLoop(spread, "draw", size.width, columns);
  return plot;
}

// The cells of the rectangle from (c0, r0) to (c1, r1), c0 <= c1 and r0 <= r1, along its edges,
// each written once, in `pixel`.
void DrawRectangle(SDL_Surface* screen, int c0, int r0, int c1, int r1, Uint32 pixel) {
  const auto set = [screen, pixel](int x, int y) {
    Uint8* row =
        static_cast<Uint8*>(screen->pixels) + static_cast<std::ptrdiff_t>(y) * screen->pitch;
    reinterpret_cast<Uint32*>(row)[x] = pixel;
  };
  for (int x = c0; x <= c1; ++x) {
    set(x, r0);
    if (r1 > r0) set(x, r1);
  }
  for (int y = r0 + 1; y < r1; ++y) {
    set(c0, y);
    if (c1 > c0) set(c1, y);
  }
}

// The box within the plot of `size`, which the surface holds.
void DrawBox(SDL_Surface* screen, const PlotBox& box, GridSize size) {
  const auto column = [size](int v) { return std::clamp(v, 0, size.width - 1); };
  const auto row = [size](int v) { return std::clamp(v, 0, size.height - 1); };
  const int c0 = column(std::min(box.column0, box.column1));
  const int c1 = column(std::max(box.column0, box.column1));
  const int r0 = row(std::min(box.row0, box.row1));
  const int r1 = row(std::max(box.row0, box.row1));
  DrawRectangle(screen, c0, r0, c1, r1,
                SDL_MapRGB(screen->format, fg_color.r, fg_color.g, fg_color.b));
  if (c1 - c0 < 2 || r1 - r0 < 2) return;
  DrawRectangle(screen, c0 + 1, r0 + 1, c1 - 1, r1 - 1,
                SDL_MapRGB(screen->format, bg_color.r, bg_color.g, bg_color.b));
}

}  // namespace

void DrawExplorerPlot(SDL_Surface* screen, const Color* image, GridSize size, long generation,
                      const Spread& spread, const PlotBox& box) {
  const bool must_lock = SDL_MUSTLOCK(screen);
  if (!must_lock || SDL_LockSurface(screen) == 0) {
    if (screen->format->BytesPerPixel == 4 && screen->w >= size.width && screen->h >= size.height) {
      const MappedExplorerPlot& plot = MapExplorerPlot(screen, image, size, generation, spread);
      const std::size_t row_bytes = static_cast<std::size_t>(size.width) * sizeof(Uint32);
      for (int y = 0; y < size.height; ++y) {
        std::memcpy(
            static_cast<Uint8*>(screen->pixels) + static_cast<std::ptrdiff_t>(y) * screen->pitch,
            plot.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width),
            row_bytes);
      }
      const Uint32 marker = SDL_MapRGB(screen->format, bg_color.r, bg_color.g, bg_color.b);
      DrawMarkerCells(MarkerCells(POLYNOM_K, WindowSquare(), size),
                      [screen, marker](int x, int y, const Color&) {
                        Uint8* row = static_cast<Uint8*>(screen->pixels) +
                                     static_cast<std::ptrdiff_t>(y) * screen->pitch;
                        reinterpret_cast<Uint32*>(row)[x] = marker;
                      });
      if (box.shown) DrawBox(screen, box, size);
    }
    if (must_lock) SDL_UnlockSurface(screen);
  }
}

void DrawExplorerScreen(SDL_Surface* screen, const Color* image, GridSize size, long generation,
                        const Spread& spread, const ExplorerShown& shown) {
  SERIES_CHECK(shown.readout != nullptr);
  FillPanel(screen);
  DrawExplorerPlot(screen, image, size, generation, spread, shown.box);
  DrawExplorerInfo(screen, *shown.readout);
  // Over the plot's pixels only, which the next frame writes whole again; last, so that the page
  // draws it within the frame that its panel's first line begins.
  if (shown.help) DrawHelpOverlay(screen, size);
  SDL_Flip(screen);
}
