// What the grid evaluation needs of the plotted square alone: the cells' coordinates and moduli.
//
// Invariant: the geometry returned by CurrentGeometry() belongs to the current MIN and MAX; it is
// rebuilt only when either changed, so a change of x or M costs no modulus.
#pragma once

#include "app/state.h"

struct GridGeometry {
  double low;                            // MIN when built
  double high;                           // MAX when built
  double coordinate[GRID_SIZE];          // pixel2x of each index, on either axis
  double modulus[GRID_SIZE][GRID_SIZE];  // |coordinate[i] + i coordinate[j]|, [column][row]
};

// The geometry of the current square, built on the first call and after MIN or MAX changed.
// Coordinates come from pixel2x and moduli from the standard library's complex modulus, exactly
// as a cell-by-cell evaluation takes them.
const GridGeometry& CurrentGeometry();
