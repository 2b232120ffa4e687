// Where the parameter marker stands on the plot.
#pragma once

#include <complex>

#include "app/state.h"

// A rectangle of plot cells, bounds inclusive; empty when x0 > x1 or y0 > y1.
struct CellRect {
  int x0, y0, x1, y1;
};

// The cells of the 7 by 7 marker for parameter x, clipped to the plot (0..399 on both axes):
// centred on column x2pixel(Re x) and row x2pixel(-Im x). The row comes from the negated
// imaginary part while plot rows grow with it, so off the real axis the marker stands at the
// mirror image of x. The bounds are formed in 64 bits: a centre of INT32_MIN (x far away) gives
// an empty rectangle, never an overflow.
CellRect MarkerCells(std::complex<double> x);

// Draws the marker for parameter x through `put`, called as put(column, row, bg_color) for each
// cell of MarkerCells(x), column by column: the one drawing of it, for the window, the image and
// the straightforward frame alike.
template <class Put>
void DrawMarker(std::complex<double> x, Put put) {
  const CellRect cells = MarkerCells(x);
  for (int column = cells.x0; column <= cells.x1; ++column) {
    for (int row = cells.y0; row <= cells.y1; ++row) put(column, row, bg_color);
  }
}
