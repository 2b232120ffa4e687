// The straightforward forms of the grid evaluation, the ranking and colouring, and the border
// pass: cell by cell, a comparison sort, nine comparisons a cell. The program's fast forms must
// give bitwise the same results; the tests and benchmarks compare against these.
#pragma once

#include "app/state.h"

// Re P over the grid from the current settings, p_values and POLYNOM_R, cell by cell.
void OracleEvaluateGrid(double values[GRID_SIZE][GRID_SIZE]);

// Ranking by std::sort on (value, column, row), then the ramp, bands and (with border_on) the
// border pass; no timing line.
void OracleMakeGradient(const double values[GRID_SIZE][GRID_SIZE],
                        Color image[GRID_SIZE][GRID_SIZE], bool border_on);

// Marks with up to nine colour comparisons per cell, then darkens.
void OracleDarkenBorders(Color image[GRID_SIZE][GRID_SIZE]);
