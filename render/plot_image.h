// The plot as a screen image, without a window: what DrawGrid puts in the window's left 400 by
// 400 pixels, as 8-bit RGB rows from the top, each row from the left.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/state.h"

constexpr std::size_t PLOT_RGB_SIZE = std::size_t{GRID_SIZE} * GRID_SIZE * 3;

// Writes `data` into `rgb` (PLOT_RGB_SIZE bytes), pixel (x, y) at byte 3 * (y * GRID_SIZE + x),
// and with `marker` the parameter marker in bg_color on top, exactly as the window shows it.
void PlotToRgb(bool marker, uint8_t* rgb);
