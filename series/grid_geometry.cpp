/*
 * A square becomes two coordinate axes, then a plan of mirrored rows, then a table of moduli; the
 * last two read the axes, so that order matters. The window's version keeps its tables in static
 * storage and goes through the same build only when an edge of its square differs from the one
 * last built.
 */
#include "series/grid_geometry.h"

#include <cstddef>

#include "app/check.h"
#include "series/mirror.h"

void FillAxis(AxisRange axis, int N, double* coordinates) {
  for (int i = 0; i < N; ++i) coordinates[i] = AxisCoordinate(axis, N, i);
}

void FillModuli(const GridGeometry& g, int first, int last, double* modulus) {
  const int N = g.size;
  SERIES_CHECK(0 <= first && first <= last && last <= N);
#ifdef SERIES_HAVE_WASM_MODULI
  FillModuliSimd(g, first, last, modulus);
#else
  for (int i = first; i < last; ++i) {
    double* column = modulus + static_cast<std::ptrdiff_t>(i) * N;
    for (int j = 0; j < N; ++j) column[j] = CellModulus(g.column[i], g.row[j]);
  }
#endif
}

GridGeometry BuildGeometry(const Square& square, int N, const GeometryStores& stores,
                           const Spread& spread) {
  SERIES_CHECK(1 <= N && N <= MAX_GRID_SIZE);
  FillAxis(square.column, N, stores.column);
  FillAxis(square.row, N, stores.row);
  GridGeometry geometry = {
      N, stores.column, stores.row, stores.modulus, stores.row_source, stores.mirror_rows, 0};
  // The count starts at 0 above because the plan itself reads the row axis through the geometry;
  // it is filled in before the view is returned.
  geometry.mirror_row_count = PlanMirror(geometry, stores.row_source, stores.mirror_rows);
  auto moduli = [&geometry, &stores](int first, int last) {
    FillModuli(geometry, first, last, stores.modulus);
  };
  SpreadLoop(spread, "square", N, moduli);
  return geometry;
}

int PlanMirror(const GridGeometry& g, int* source, int* rows) {
  // Rows at -1, 0, 1 give source 0, 1, 0 and rows 0, 1, 2, and the result is 2: only the last row
  // copies.
  PairMirroredRows(g.row, g.size, source);
  return EvaluatedRows(source, g.size, rows);
}

namespace {

bool SameSquare(const Square& a, const Square& b) {
  return a.column.low == b.column.low && a.column.high == b.column.high && a.row.low == b.row.low &&
         a.row.high == b.row.high;
}

}  // namespace

const GridGeometry& CurrentGeometry() {
  static double column[GRID_SIZE];
  static double row[GRID_SIZE];
  static double modulus[GRID_SIZE * GRID_SIZE];
  static int source[GRID_SIZE];
  static int rows[GRID_SIZE];
  static GridGeometry geometry;
  static Square built_for;
  static bool built = false;
  const Square square = WindowSquare();
  // Bitwise comparison would also do; the square's edges are never NaN (the start options and the
  // zoom keys keep them finite, or at worst infinite).
  if (!built || !SameSquare(built_for, square)) {
    // The rebuild overwrites the same static tables, so a reference or view kept from an earlier
    // call then shows the new square.
    geometry = BuildGeometry(square, GRID_SIZE, {column, row, modulus, source, rows}, ONE_THREAD);
    built_for = square;
    built = true;
  }
  return geometry;
}
