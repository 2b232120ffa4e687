// What the grid evaluation needs of the plotted square alone: the cells' coordinates and moduli.
//
// Invariant: a geometry's tables belong to one square and one size N; the caller owns them. The
// window's, from CurrentGeometry(), belongs to the current MIN and MAX and is rebuilt only when
// either changed, so a change of x or M costs no modulus.
#pragma once

#include "app/state.h"

// A view of the tables of one square at N by N cells, [column][row] like every grid.
struct GridGeometry {
  int size;               // N, 1..MAX_GRID_SIZE
  const double* column;   // N coordinates, the real parts of the columns
  const double* row;      // N coordinates, the imaginary parts of the rows (may be `column`)
  const double* modulus;  // N * N: modulus[i * N + j] = |column[i] + i row[j]|
};

// coordinates[i] = AxisCoordinate(axis, N, i) for i in 0..N-1.
void FillAxis(AxisRange axis, int N, double* coordinates);

// The moduli of columns [first, last) of g, by the standard library's complex modulus, exactly as
// a cell-by-cell evaluation takes them, into `modulus` (N * N, the table g.modulus views).
void FillModuli(const GridGeometry& g, int first, int last, double* modulus);

// The geometry of the window's square at GRID_SIZE, in static tables (one coordinate table for
// both axes), built on the first call and after MIN or MAX changed.
const GridGeometry& CurrentGeometry();
