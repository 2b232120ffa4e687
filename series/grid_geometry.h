// What the grid evaluation needs of the plotted square alone: the cells' coordinates and moduli.
//
// Invariant: a geometry's tables belong to one square and one size N; the caller owns them. The
// window's (KeptGeometry, series/grid.h) belongs to the current square (MIN, MAX and CENTRE) and
// is rebuilt only when it changed, so a change of x or M costs no modulus.
#pragma once

#include <complex>

#include "app/state.h"
#include "base/spread.h"

// A view of the tables of one square at N by N cells, [column][row] like every grid.
struct GridGeometry {
  int size;               // N, 1..MAX_GRID_SIZE
  const double* column;   // N coordinates, the real parts of the columns
  const double* row;      // N coordinates, the imaginary parts of the rows (may be `column`)
  const double* modulus;  // N * N: modulus[i * N + j] = |column[i] + i row[j]|
  // The rows that mirror others (series/mirror.h), or null when none is known to: for each row,
  // the row whose values it takes, or itself; and the N rows by source (EvaluatedRows), the first
  // mirror_row_count of them taking no other's values.
  const int* row_source = nullptr;
  const int* mirror_rows = nullptr;
  int mirror_row_count = 0;
};

// Where the tables of one N by N geometry are written, owned by the caller (picture/stores.h).
struct GeometryStores {
  double* column;    // N
  double* row;       // N
  double* modulus;   // N * N
  int* row_source;   // N
  int* mirror_rows;  // N
};

// The geometry of `square` at N by N cells, built into `stores`: both axes (FillAxis), the
// mirror plan of the rows (PlanMirror) and the moduli (FillModuli, spread over columns as
// `spread` decides, as the phase "square"). The view it returns reads the stores.
// 1 <= N <= MAX_GRID_SIZE.
GridGeometry BuildGeometry(const Square& square, int N, const GeometryStores& stores,
                           const Spread& spread);

// The tables of an N by N square's geometry, owned by the caller, and the square they hold. With
// `keep`, the geometry built for one square stays for the next grid of the same square (the
// window's, so that a change of x or M costs no modulus); without, it is built for every grid (a
// picture's stores lend the moduli's memory to the ranking, which overwrites them).
struct KeptGeometry {
  int size = 0;             // N, 1..MAX_GRID_SIZE
  GeometryStores tables{};  // the square's axes, moduli and mirror plan
  bool keep = false;        // the geometry is kept while the square stays
  bool kept = false;        // `built` is the geometry of `built_for`, in the tables
  Square built_for{};       // with `kept`
  GridGeometry built{};     // the view of the tables, once built
};

// The geometry of `square` in `geometry`'s tables: the one kept, when it was built for the same
// square, else BuildGeometry (spread as `spread` decides), kept when geometry.keep.
const GridGeometry& StoredGeometry(const Square& square, KeptGeometry& geometry,
                                   const Spread& spread);

// coordinates[i] = AxisCoordinate(axis, N, i) for i in 0..N-1.
void FillAxis(AxisRange axis, int N, double* coordinates);

// The modulus of the cell at (re, im): the standard library's complex modulus, exactly as a
// cell-by-cell evaluation takes it.
inline double CellModulus(double re, double im) {
  return std::abs(std::complex<double>(re, im));
}

// The moduli of columns [first, last) of g, each CellModulus, into `modulus` (N * N, the table
// g.modulus views). 0 <= first <= last <= N.
void FillModuli(const GridGeometry& g, int first, int last, double* modulus);

// FillModuli on the browser build's vectors (web/moduli_wasm.cpp), the same values; FillModuli
// hands its work to it, once it has checked the columns, where SERIES_HAVE_WASM_MODULI is defined.
void FillModuliSimd(const GridGeometry& g, int first, int last, double* modulus);

// The mirror plan of g's rows into source (N entries) and rows (N entries), for g.row_source and
// g.mirror_rows; returns the number of rows in `rows`.
int PlanMirror(const GridGeometry& g, int* source, int* rows);
