#include "series/grid_geometry.h"

#include <complex>

namespace {

void Build(GridGeometry& g) {
  g.low = MIN;
  g.high = MAX;
  for (int i = 0; i < GRID_SIZE; ++i) g.coordinate[i] = pixel2x(i);
  for (int i = 0; i < GRID_SIZE; ++i) {
    for (int j = 0; j < GRID_SIZE; ++j) {
      g.modulus[i][j] = std::abs(std::complex<double>(g.coordinate[i], g.coordinate[j]));
    }
  }
}

}  // namespace

const GridGeometry& CurrentGeometry() {
  static GridGeometry geometry;
  static bool built = false;
  // Bitwise comparison would also do; MIN and MAX are never NaN (the zoom keys keep them finite).
  if (!built || geometry.low != MIN || geometry.high != MAX) {
    Build(geometry);
    built = true;
  }
  return geometry;
}
