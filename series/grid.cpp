#include "series/grid.h"

#include <ctime>

#include "app/timing.h"
#include "colouring/gradient.h"
#include "series/grid_geometry.h"
#include "series/polynomial.h"

void EvaluateColumns(const HornerJob& job, int first, int last, double* values) {
#if SERIES_HAVE_SIMD
  EvaluateColumnsSimd(job, first, last, values);
#else
  EvaluateColumnsPortable(job, first, last, values);
#endif
}

void EvaluateAllColumns(const HornerJob& job, double* values, const Spread& spread) {
  auto body = [&job, values](int first, int last) { EvaluateColumns(job, first, last, values); };
  SpreadLoop(spread, "grid", job.geometry->size, body);
}

HornerJob WindowJob() {
  return {&CurrentGeometry(), p_values, POLYNOM_M, IS_ANALYTICAL_CONTINUATION, POLYNOM_R};
}

void EvaluateGrid(double values[GRID_SIZE][GRID_SIZE]) {
  EvaluateColumns(WindowJob(), 0, GRID_SIZE, &values[0][0]);
}

void CalcGrid() {
  static double values[GRID_SIZE][GRID_SIZE];
  const std::clock_t start = std::clock();
  CalcPolynomial(POLYNOM_K, POLYNOM_M);
  EvaluateGrid(values);
  WriteStageTime("Calc grid: %lf\n", start);
  MakeGradient(values, data, BORDER_IS_ON);
}
