// What one picture is: the settings of its view, its size and whether it shows the marker.
#pragma once

#include "app/state.h"
#include "colouring/palette.h"

// Made without arguments, the window's picture at start (without the marker, which the window
// draws on top of its image).
struct PictureRequest {
  Settings settings = START_SETTINGS;  // x, M, bands, levels, border, reflection, half-size,
                                       // centre, part; the velocity is only kept in a PNG's chunks
  GridSize size{};                     // W by H, each MIN_GRID_SIZE..MAX_GRID_SIZE
  bool marker = false;
  Palette palette = Palette::kWindow;  // the colour map of the ranks; the plain window's is its own

  bool operator==(const PictureRequest&) const = default;
};

// Whether `r` keeps the bounds that its text and its command line are read back with: M, the
// levels, the half-size and the size within theirs.
inline bool RequestWithinBounds(const PictureRequest& r) {
  const Settings& s = r.settings;
  return 1 <= s.M && s.M <= MAX_TERMS && s.levels >= 2 && HalfSizeInBounds(s.half_size) &&
         GridSizeInBounds(r.size);
}
