#include "picture/marker.h"

#include <algorithm>
#include <cstdint>

#include "app/state.h"
#include "base/check.h"

int MarkerHalfWidth(int N) {
  // round(3 N / 400) in integers, halves away from zero: 3 at the window's 400.
  return (3 * N + GRID_SIZE / 2) / GRID_SIZE;
}

CellRect MarkerCells(std::complex<double> x, const Square& square, int N) {
  SERIES_CHECK(1 <= N && N <= MAX_GRID_SIZE);
  const int64_t cx = AxisIndex(square.column, N, x.real());
  const int64_t cy = AxisIndex(square.row, N, -x.imag());
  const int64_t half = MarkerHalfWidth(N);
  const int64_t last = N - 1;
  // Clipping first keeps every bound within 0..N-1 (or one past), so they fit an int.
  return {static_cast<int>(std::clamp<int64_t>(cx - half, 0, last + 1)),
          static_cast<int>(std::clamp<int64_t>(cy - half, 0, last + 1)),
          static_cast<int>(std::clamp<int64_t>(cx + half, -1, last)),
          static_cast<int>(std::clamp<int64_t>(cy + half, -1, last))};
}

std::complex<double> ParameterAtCell(const Square& square, int N, int column, int row) {
  return {CellCentre(square.column, N, column), -CellCentre(square.row, N, row)};
}
