#include "series/grid.h"

#include <ctime>

#include "app/timing.h"
#include "colouring/gradient.h"
#include "series/grid_geometry.h"
#include "series/horner.h"
#include "series/polynomial.h"

void EvaluateGrid(double values[GRID_SIZE][GRID_SIZE]) {
  const HornerJob job = {&CurrentGeometry(), p_values, POLYNOM_M, IS_ANALYTICAL_CONTINUATION,
                         POLYNOM_R};
#if SERIES_HAVE_SIMD
  EvaluateGridSimd(job, values);
#else
  EvaluateGridPortable(job, values);
#endif
}

void CalcGrid() {
  static double values[GRID_SIZE][GRID_SIZE];
  const std::clock_t start = std::clock();
  CalcPolynomial(POLYNOM_K, POLYNOM_M);
  EvaluateGrid(values);
  WriteStageTime("Calc grid: %lf\n", start);
  MakeGradient(values, data, BORDER_IS_ON);
}
