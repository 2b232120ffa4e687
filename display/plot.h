// Composing each frame: the panel background, the plot image, the marker, the panel text.
//
// Invariant: drawing reads the program state and changes none of it; the surface is locked only
// around the direct pixel writes, and no fill or blit runs while it is locked.
#pragma once

#include <SDL.h>

#include "app/state.h"
#include "base/spread.h"
#include "picture/info_text.h"

// Draws the whole window and flips it: panel background (columns 400 to the right edge), plot and
// marker (DrawGrid), panel text (DrawInfo), SDL_Flip. Results of the fill and flip are ignored.
void DrawScreen(SDL_Surface* screen);

// A box drawn over explorer mode's plot: the cells from (column0, row0) to (column1, row1), corners
// included and in any order, each within the plot; nothing when `shown` is false.
struct PlotBox {
  bool shown = false;
  int column0 = 0;
  int row0 = 0;
  int column1 = 0;
  int row1 = 0;
};

// Explorer mode's plot: its W by H `image` ([column][row], the image of recomputation
// `generation`) with its rows by the surface's pitch, the marker on top (MarkerCells on
// WindowSquare()) and the box's outline over them (its edge cells in fg_color, the ring inside
// them in bg_color, so that it shows on every colour map), within a lock when the surface needs
// one. The image is mapped to the surface's pixels, its columns spread as `spread` decides, only
// when the generation, the size or the pixel format changed; a size change claims that memory
// once, nothing else allocates. Nothing is drawn on a surface smaller than the plot or of another
// depth than 32 bits.
void DrawExplorerPlot(SDL_Surface* screen, const Color* image, GridSize size, long generation,
                      const Spread& spread, const PlotBox& box);

// What explorer mode's screen shows besides the plot: the panel's readout, with `help` the overlay
// of the keys and gestures, and the box.
struct ExplorerShown {
  const Readout* readout;  // not null
  bool help = false;
  PlotBox box{};
};

// Explorer mode's whole window, flipped: the panel's background, DrawExplorerPlot with the box,
// the panel's text beside it with the readout (DrawExplorerInfo), with shown.help the help over
// the plot (DrawHelpOverlay), SDL_Flip.
void DrawExplorerScreen(SDL_Surface* screen, const Color* image, GridSize size, long generation,
                        const Spread& spread, const ExplorerShown& shown);

// Fills the panel's background: columns PLOT_SIZE.width (400) to the right edge, all rows, in
// bg_color.
void FillPanel(SDL_Surface* screen);

// Copies `data` into columns 0..399, rows 0..399, then the marker on top, within a lock when the
// surface needs one. A failed lock skips both for this frame. On a surface smaller than the plot
// only what fits is drawn, and nothing on one of another depth than 32 bits.
void DrawGrid(SDL_Surface* screen);

// Writes colour c at column x, row y of a 32-bit surface, rows addressed by the surface's pitch.
// Writes nothing unless 0 <= x <= 399 and 0 <= y <= 399 (the plot's bounds) and the cell lies on
// the surface, nor on a surface of another depth.
void SetPixel(SDL_Surface* surface, int x, int y, const Color& c);
