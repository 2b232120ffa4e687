// The plot as a screen image, without a window: what DrawGrid puts in the window's left 400 by
// 400 pixels, and the renderer's pictures of any size, as 8-bit RGB rows from the top, each row
// from the left.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/state.h"
#include "base/spread.h"
#include "picture/marker.h"

constexpr std::size_t PLOT_RGB_SIZE = std::size_t{GRID_SIZE} * GRID_SIZE * 3;

// Rows [first, last) of a W by H image ([column][row]) into `rgb` (3 * W * H bytes), pixel
// (x, y) at byte 3 * (y * W + x).
void ImageRowsToRgb(const Color* image, GridSize size, int first, int last, uint8_t* rgb);

// Every row of a W by H image into `rgb`, the rows spread as `spread` decides (phase "image").
void ImageToRgb(const Color* image, GridSize size, uint8_t* rgb, const Spread& spread);

// The marker's cells in bg_color on top of a W by H RGB image.
void DrawMarkerOnRgb(const CellRect& cells, GridSize size, uint8_t* rgb);

// Writes `data` into `rgb` (PLOT_RGB_SIZE bytes), pixel (x, y) at byte 3 * (y * GRID_SIZE + x),
// and with `marker` the parameter marker in bg_color on top, exactly as the window shows it.
void PlotToRgb(bool marker, uint8_t* rgb);
