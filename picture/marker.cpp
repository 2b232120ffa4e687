#include "picture/marker.h"

#include <algorithm>
#include <cstdint>

#include "app/state.h"
#include "base/check.h"

int MarkerHalfWidth(int N) {
  // round(3 N / 400) in integers, halves away from zero: 3 at the window's 400.
  return (3 * N + GRID_SIZE / 2) / GRID_SIZE;
}

CellRect MarkerCells(std::complex<double> x, const Square& square, GridSize size) {
  const int W = size.width;
  const int H = size.height;
  SERIES_CHECK(1 <= W && W <= MAX_GRID_SIZE && 1 <= H && H <= MAX_GRID_SIZE);
  const int64_t cx = AxisIndex(square.column, W, x.real());
  const int64_t cy = AxisIndex(square.row, H, -x.imag());
  const int64_t half = MarkerHalfWidth(W < H ? W : H);
  const int64_t last_column = W - 1;
  const int64_t last_row = H - 1;
  // Clipping first keeps every bound within the picture (or one past), so they fit an int.
  return {static_cast<int>(std::clamp<int64_t>(cx - half, 0, last_column + 1)),
          static_cast<int>(std::clamp<int64_t>(cy - half, 0, last_row + 1)),
          static_cast<int>(std::clamp<int64_t>(cx + half, -1, last_column)),
          static_cast<int>(std::clamp<int64_t>(cy + half, -1, last_row))};
}

std::complex<double> ParameterAtCell(const Square& square, GridSize size, int column, int row) {
  return {CellCentre(square.column, size.width, column), -CellCentre(square.row, size.height, row)};
}
