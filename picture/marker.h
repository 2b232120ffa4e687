// Where the parameter marker stands on the plot.
#pragma once

#include <complex>

#include "app/state.h"

// A rectangle of plot cells, bounds inclusive; empty when x0 > x1 or y0 > y1.
struct CellRect {
  int x0, y0, x1, y1;
};

// The marker's half-width on a picture whose shorter side has N cells: round(3 N / 400), 3 for the
// window's plot.
int MarkerHalfWidth(int N);

// The cells of the marker for parameter x on a W by H picture of `square`, clipped to the
// picture (0..W-1 and 0..H-1): a square of side 2 * MarkerHalfWidth(min(W, H)) + 1 centred on the
// column where the column coordinate is Re x and the row where the row coordinate is -Im x, each
// by AxisIndex. The row comes from the negated imaginary part while rows grow with it, so off the
// real axis the marker stands at the mirror image of x. The bounds are formed in 64 bits: a centre
// of INT32_MIN (x far away) gives an empty rectangle, never an overflow.
CellRect MarkerCells(std::complex<double> x, const Square& square, GridSize size);

// The parameter whose marker stands centred on cell (column, row) of a W by H picture of
// `square`: the centre of that cell, its column coordinate as Re x and its row coordinate negated
// as Im x (the marker's own rule read backwards). The cell's centre, half a cell in from its low
// edge, maps back to the cell itself through AxisIndex wherever a cell is wider than the rounding
// of its coordinates. Any column and row, also off the picture.
std::complex<double> ParameterAtCell(const Square& square, GridSize size, int column, int row);

// Draws `cells` through `put`, called as put(column, row, bg_color) for each cell, column by
// column: the one drawing of the marker, for the window, the images and the straightforward
// frame alike.
template <class Put>
void DrawMarkerCells(const CellRect& cells, Put put) {
  for (int column = cells.x0; column <= cells.x1; ++column) {
    for (int row = cells.y0; row <= cells.y1; ++row) put(column, row, bg_color);
  }
}

// The window's 7 by 7 marker for parameter x, clipped to the plot: DrawMarkerCells of MarkerCells
// on WindowSquare() at GRID_SIZE, so with the centre 0 centred on column x2pixel(Re x) and row
// x2pixel(-Im x).
template <class Put>
void DrawMarker(std::complex<double> x, Put put) {
  DrawMarkerCells(MarkerCells(x, WindowSquare(), GridSize{}), put);
}
