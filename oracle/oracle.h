// The straightforward forms of the grid evaluation, the ranking and colouring, and the border
// pass: cell by cell, a comparison sort, nine comparisons a cell, at any size. The program's fast
// forms must give bitwise the same results; the tests and benchmarks compare against these.
#pragma once

#include <complex>

#include "app/state.h"
#include "colouring/gradient.h"
#include "series/part.h"

// z itself when |z| <= R; otherwise its mirror image in the circle of radius R, z * R^2 / |z|^2.
// The factor is (R*R) / (|z|*|z|), except where |z|*|z| overflows or underflows to 0: there it is
// (R/|z|) * (R/|z|), which keeps the mirror point instead of the origin or NaN. The grid kernels
// reflect to the same bits with the moduli of the square's geometry.
std::complex<double> ReflectIntoDisc(std::complex<double> z, double R);

// A picture's grid: W by H cells of `square`, P with M terms p_0 .. p_{M-1}.
struct OracleJob {
  Square square;
  GridSize size;
  const std::complex<double>* p;
  int M;
  bool reflect;
  double R;
  Part part;
};

// The job's part of P at every cell into values (W * H, [column][row]), cell by cell, each
// coordinate formed on its own by AxisCoordinate.
void OracleEvaluate(const OracleJob& job, double* values);

// Ranking by std::sort on (value, column, row), then the ramp, bands and (with c.border) the
// border pass, over W by H cells.
void OracleColour(const double* values, GridSize size, const Colouring& c, Color* image);

// Marks with up to nine colour comparisons per cell, then darkens, over W by H cells.
void OracleDarken(Color* image, GridSize size);

// The window's forms: its settings (its square and part), p_values and POLYNOM_R at GRID_SIZE.
void OracleEvaluateGrid(double values[GRID_SIZE][GRID_SIZE]);
void OracleMakeGradient(const double values[GRID_SIZE][GRID_SIZE],
                        Color image[GRID_SIZE][GRID_SIZE], bool border_on);
void OracleDarkenBorders(Color image[GRID_SIZE][GRID_SIZE]);
