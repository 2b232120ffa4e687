// Evaluation of the truncated series over the plot grid, and the recomputation of the picture.
//
// Invariant: cell [i][j] of a value grid is Re P at re = pixel2x(i), im = pixel2x(j), after the
// optional reflection into the disc of radius POLYNOM_R; P = p_0 + p_1 z + ... + p_{M-1} z^{M-1}.
#pragma once

#include "app/state.h"

// Fills `values` with Re P over the grid for the current POLYNOM_M, MIN, MAX, POLYNOM_R and
// IS_ANALYTICAL_CONTINUATION, reading p_values[0..M-1] as they stand. Overflow is stored as it
// comes, as infinities or NaN. Requires 1 <= POLYNOM_M <= MAX_TERMS.
void EvaluateGrid(double values[GRID_SIZE][GRID_SIZE]);

// The one recomputation of the picture: CalcPolynomial for POLYNOM_K and POLYNOM_M, the grid into
// its own static value grid, "Calc grid: %lf\n" (the coefficients' time included), then
// MakeGradient into `data` with BORDER_IS_ON. Requires 1 <= POLYNOM_M <= MAX_TERMS.
void CalcGrid();
