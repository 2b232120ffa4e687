// What the grid evaluation needs of the plotted square alone: the cells' coordinates and moduli.
//
// Invariant: a geometry's tables belong to one square and one size N; the caller owns them. The
// window's (KeptGeometry, series/grid.h) belongs to the current square (MIN, MAX and CENTRE) and
// is rebuilt only when it changed, so a change of x or M costs no modulus.
#pragma once

#include <complex>

#include "app/state.h"
#include "base/spread.h"

// A view of the tables of one view at W by H cells (W columns, H rows), [column][row] like every
// grid: column i's cells lie at i * H.
struct GridGeometry {
  int width;              // W, 1..MAX_GRID_SIZE
  int height;             // H, 1..MAX_GRID_SIZE
  const double* column;   // W coordinates, the real parts of the columns
  const double* row;      // H coordinates, the imaginary parts of the rows
  const double* modulus;  // W * H: modulus[i * H + j] = |column[i] + i row[j]|
  // The rows that mirror others (series/mirror.h), or null when none is known to: for each row,
  // the row whose values it takes, or itself; and the H rows by source (EvaluatedRows), the first
  // mirror_row_count of them taking no other's values.
  const int* row_source = nullptr;
  const int* mirror_rows = nullptr;
  int mirror_row_count = 0;
};

// Where the tables of one W by H geometry are written, owned by the caller (picture/stores.h).
struct GeometryStores {
  double* column;    // W
  double* row;       // H
  double* modulus;   // W * H
  int* row_source;   // H
  int* mirror_rows;  // H
};

// The geometry of `square` at `size` cells, built into `stores`: both axes (FillAxis), the
// mirror plan of the rows (PlanMirror) and the moduli (FillModuli, spread over columns as
// `spread` decides, as the phase "square"). The view it returns reads the stores.
// Both sides 1..MAX_GRID_SIZE.
GridGeometry BuildGeometry(const Square& square, GridSize size, const GeometryStores& stores,
                           const Spread& spread);

// The tables of a W by H view's geometry, owned by the caller, and the square they hold. With
// `keep`, the geometry built for one square stays for the next grid of the same square (the
// window's, so that a change of x or M costs no modulus); without, it is built for every grid (a
// picture's stores lend the moduli's memory to the ranking, which overwrites them).
struct KeptGeometry {
  GridSize size{0, 0};      // W by H, each 1..MAX_GRID_SIZE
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

// The moduli of columns [first, last) of g, each CellModulus, into `modulus` (W * H, the table
// g.modulus views). 0 <= first <= last <= W.
void FillModuli(const GridGeometry& g, int first, int last, double* modulus);

// FillModuli on the browser build's vectors (web/moduli_wasm.cpp), the same values; FillModuli
// hands its work to it, once it has checked the columns, where SERIES_HAVE_WASM_MODULI is defined.
void FillModuliSimd(const GridGeometry& g, int first, int last, double* modulus);

// The mirror plan of g's rows into source (H entries) and rows (H entries), for g.row_source and
// g.mirror_rows; returns the number of rows in `rows`.
int PlanMirror(const GridGeometry& g, int* source, int* rows);
