/*
 * Builds the tables that a grid's evaluation reads: axis coordinates, the pairing of mirrored rows
 * and each cell's modulus. The axes are filled first because the pairing and the moduli are
 * computed from them; only the moduli, the one table of W * H entries, are spread over columns.
 * StoredGeometry stands in front and skips the build when the kept square matches.
 */
#include "series/grid_geometry.h"

#include <cstddef>

#include "base/check.h"
#include "series/mirror.h"

void FillAxis(AxisRange axis, int N, double* coordinates) {
  for (int i = 0; i < N; ++i) coordinates[i] = AxisCoordinate(axis, N, i);
}

void FillModuli(const GridGeometry& g, int first, int last, double* modulus) {
  SERIES_CHECK(0 <= first && first <= last && last <= g.width);
#ifdef SERIES_HAVE_WASM_MODULI
  FillModuliSimd(g, first, last, modulus);
#else
  const int H = g.height;
  for (int i = first; i < last; ++i) {
    double* column = modulus + static_cast<std::ptrdiff_t>(i) * H;
    for (int j = 0; j < H; ++j) column[j] = CellModulus(g.column[i], g.row[j]);
  }
#endif
}

GridGeometry BuildGeometry(const Square& square, GridSize size, const GeometryStores& stores,
                           const Spread& spread) {
  const int W = size.width;
  const int H = size.height;
  SERIES_CHECK(1 <= W && W <= MAX_GRID_SIZE && 1 <= H && H <= MAX_GRID_SIZE);
  FillAxis(square.column, W, stores.column);
  FillAxis(square.row, H, stores.row);
  GridGeometry geometry = {
      W, H, stores.column, stores.row, stores.modulus, stores.row_source, stores.mirror_rows, 0};
  geometry.mirror_row_count = PlanMirror(geometry, stores.row_source, stores.mirror_rows);
  auto moduli = [&geometry, &stores](int first, int last) {
    FillModuli(geometry, first, last, stores.modulus);
  };
  SpreadLoop(spread, "square", W, moduli);
  return geometry;
}

int PlanMirror(const GridGeometry& g, int* source, int* rows) {
  PairMirroredRows(g.row, g.height, source);
  // If `source` comes out as {0, 1, 0}, rows 0 and 1 lead the list, row 2 follows, and the result
  // is 2.
  return EvaluatedRows(source, g.height, rows);
}

namespace {

// Exact equality, so the smallest move of an edge forces a rebuild. The size is not compared: it
// must stay the same while a geometry is kept.
bool SameSquare(const Square& a, const Square& b) {
  return a.column.low == b.column.low && a.column.high == b.column.high && a.row.low == b.row.low &&
         a.row.high == b.row.high;
}

}  // namespace

const GridGeometry& StoredGeometry(const Square& square, KeptGeometry& geometry,
                                   const Spread& spread) {
  // Bitwise comparison would also do; the square's edges are never NaN (the start options and the
  // zoom keys keep them finite, or at worst infinite).
  if (!geometry.kept || !SameSquare(geometry.built_for, square)) {
    geometry.built = BuildGeometry(square, geometry.size, geometry.tables, spread);
    geometry.built_for = square;
    // Without `keep` this stays false, so the next call builds again even for the same square.
    geometry.kept = geometry.keep;
  }
  return geometry.built;
}
