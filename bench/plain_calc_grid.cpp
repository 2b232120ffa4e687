// The recomputation by the straightforward forms (cell by cell, a comparison sort, nine
// comparisons a cell), with the same timing lines, for a build of the window whose own lines
// measure them beside the program's: script/measure_window.py runs both.
#include <ctime>

#include "base/timing.h"
#include "oracle/oracle.h"
#include "series/grid.h"
#include "series/polynomial.h"

void CalcGrid() {
  static double values[GRID_SIZE][GRID_SIZE];
  const std::clock_t start = std::clock();
  CalcPolynomial(POLYNOM_K, POLYNOM_M);
  OracleEvaluateGrid(values);
  WriteStageTime("Calc grid: %lf\n", start);
  const std::clock_t gradient_start = std::clock();
  OracleMakeGradient(values, data, BORDER_IS_ON);
  WriteStageTime("Calc gradient: %lf\n", gradient_start);
}
