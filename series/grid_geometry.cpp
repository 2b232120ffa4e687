#include "series/grid_geometry.h"

#include <complex>
#include <cstddef>

void FillAxis(AxisRange axis, int N, double* coordinates) {
  for (int i = 0; i < N; ++i) coordinates[i] = AxisCoordinate(axis, N, i);
}

void FillModuli(const GridGeometry& g, int first, int last, double* modulus) {
  const int N = g.size;
  for (int i = first; i < last; ++i) {
    double* column = modulus + static_cast<std::ptrdiff_t>(i) * N;
    for (int j = 0; j < N; ++j) column[j] = std::abs(std::complex<double>(g.column[i], g.row[j]));
  }
}

const GridGeometry& CurrentGeometry() {
  static double coordinate[GRID_SIZE];
  static double modulus[GRID_SIZE * GRID_SIZE];
  static const GridGeometry geometry = {GRID_SIZE, coordinate, coordinate, modulus};
  static AxisRange built_for;
  static bool built = false;
  const AxisRange axis = WindowAxis();
  // Bitwise comparison would also do; MIN and MAX are never NaN (the zoom keys keep them finite).
  if (!built || built_for.low != axis.low || built_for.high != axis.high) {
    FillAxis(axis, GRID_SIZE, coordinate);
    FillModuli(geometry, 0, GRID_SIZE, modulus);
    built_for = axis;
    built = true;
  }
  return geometry;
}
