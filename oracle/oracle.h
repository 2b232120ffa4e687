// The straightforward forms of the grid evaluation, the ranking and colouring, and the border
// pass: cell by cell, a comparison sort, nine comparisons a cell. The program's fast forms must
// give bitwise the same results; the tests and benchmarks compare against these.
#pragma once

#include <complex>

#include "app/state.h"

// z itself when |z| <= R; otherwise its mirror image in the circle of radius R, z * R^2 / |z|^2.
// The factor is (R*R) / (|z|*|z|), except where |z|*|z| overflows or underflows to 0: there it is
// (R/|z|) * (R/|z|), which keeps the mirror point instead of the origin or NaN. The grid kernels
// reflect to the same bits with the moduli of the square's geometry.
std::complex<double> ReflectIntoDisc(std::complex<double> z, double R);

// Re P over the grid from the current settings, p_values and POLYNOM_R, cell by cell.
void OracleEvaluateGrid(double values[GRID_SIZE][GRID_SIZE]);

// Ranking by std::sort on (value, column, row), then the ramp, bands and (with border_on) the
// border pass; no timing line.
void OracleMakeGradient(const double values[GRID_SIZE][GRID_SIZE],
                        Color image[GRID_SIZE][GRID_SIZE], bool border_on);

// Marks with up to nine colour comparisons per cell, then darkens.
void OracleDarkenBorders(Color image[GRID_SIZE][GRID_SIZE]);
