#include "display/marker.h"

#include <algorithm>
#include <cstdint>

#include "app/state.h"

CellRect MarkerCells(std::complex<double> x) {
  const int64_t cx = x2pixel(x.real());
  const int64_t cy = x2pixel(-x.imag());
  const int64_t last = GRID_SIZE - 1;
  // Clipping first keeps every bound within 0..399 (or one past), so they fit an int.
  return {static_cast<int>(std::clamp<int64_t>(cx - 3, 0, last + 1)),
          static_cast<int>(std::clamp<int64_t>(cy - 3, 0, last + 1)),
          static_cast<int>(std::clamp<int64_t>(cx + 3, -1, last)),
          static_cast<int>(std::clamp<int64_t>(cy + 3, -1, last))};
}
